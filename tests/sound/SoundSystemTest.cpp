// The sound system and its modules on a real device (SDL's disk driver), with the log read
// back from memory to check every message.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "io/InputMemory.h"
#include "log/Logger.h"
#include "platform/audio/AudioLibrary.h"
#include "platform/audio/SoundFiles.h"
#include "sound/MusicModule.h"
#include "sound/SoundSystem.h"
#include "sound/StreamModule.h"
#include "TestSystem.h"

using soundfiles::Bytes;

namespace {

// Passed on where a test opens the device itself, and to AudibleSeconds(), which needs the rate of
// the recorded samples to turn them into seconds.
constexpr int kRate = 44100;

// The tests work on the one shared sound system and the one shared logger, so whatever a test
// leaves open would reach the next. SetUp starts an empty log, TearDown frees the device, and a
// test calls Init itself when it needs one. Modules held in a test body are already destroyed when
// TearDown runs.
class SoundSystem : public testing::Test {
protected:
    void SetUp() override
    {
        std::memset(m_log, 0, sizeof m_log);
        // The logger is offered 8191 of the 8192 bytes. The last one stays zero, so Log() can read
        // the buffer as a C string even when the log is full.
        CLogger::Instance().OpenMemory(m_log, sizeof m_log - 1);
    }

    void TearDown() override
    {
        // Freed while the log is still open, and before m_disk is destroyed, since members go
        // after TearDown. The result is ignored because false just means that no device was open.
        Sound().Free();
        CLogger::Instance().Close();
    }

    static CSoundSystem& Sound() { return CSoundSystem::Instance(); }
    std::string Log() const { return m_log; }
    void ClearLog()
    {
        // Opening again puts the next message at the front of the buffer, where Log() starts to
        // read. Zeroing alone would leave the write position behind a zero byte and Log() would
        // look empty.
        CLogger::Instance().OpenMemory(m_log, sizeof m_log - 1);
        std::memset(m_log, 0, sizeof m_log);
    }

    // LoadSound over a memory stream of the bytes; the module owns its own copy.
    static std::unique_ptr<CSoundModule> Load(const Bytes& file, const std::string& extension)
    {
        CInputMemory input;
        // The result of Open is not checked, so that an empty file still reaches LoadSound, whose
        // own message is what a test looks for.
        input.Open(file.data(), static_cast<int>(file.size()));
        // LoadSound hands over a raw pointer that the caller must delete. A null from a failed
        // load becomes an empty unique_ptr, which the tests check as a bool.
        return std::unique_ptr<CSoundModule>(Sound().LoadSound(&input, extension));
    }

    static void WaitWhilePlaying(CSoundModule& module, double seconds)
    {
        // The limit keeps a sound that never ends from hanging the run. Running into it is no
        // failure here, so callers check IsStopped() afterwards.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (module.IsPlaying() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    // Called after Sound().Free(), when nothing more is being played into the recording.
    double AudibleSeconds() const { return soundfiles::AudibleSeconds(m_disk.Samples(), kRate); }

    soundfiles::DiskAudio m_disk;
    char m_log[8192];
};

// One line each: the prefix that ShowError writes, once.
const char* const kLoadPrefix = "\nERROR - CSoundSystem::LoadSound(): ";

TEST_F(SoundSystem, LoadSoundBeforeInitGivesNullAndNoMessage)
{
    // The fixture does not call Init, so each of these calls meets a system without a device. They
    // have to fail quietly: the log stays empty.
    EXPECT_FALSE(Sound().IsInitialised());
    EXPECT_FALSE(Load(soundfiles::TinyMod(), "mod"));
    EXPECT_FALSE(Sound().SetVolume(100));
    EXPECT_FALSE(Sound().Free());
    EXPECT_EQ("", Log());
}

TEST_F(SoundSystem, ExtensionsPickTheModuleKindWithoutRegardToCase)
{
    ASSERT_TRUE(Sound().Init(nullptr));
    const Bytes mod = soundfiles::TinyMod();
    const Bytes wav = soundfiles::EncodedSine("wav", 0.5, 440);
    const Bytes mp3 = soundfiles::EncodedSine("mp3", 0.5, 440);
    const Bytes ogg = soundfiles::EncodedSine("ogg", 0.5, 440);
    const Bytes mp2 = soundfiles::EncodedSine("mp2", 0.5, 440);
    const Bytes wma = soundfiles::EncodedSine("wma", 0.5, 440);
    struct Case {
        const Bytes* file;
        const char* extension;
        bool music;
    };
    // The extension decides between the two module classes, while the library finds the actual
    // format in the bytes. That is why one MOD file also loads as s3m, Xm and it, and why a WAV
    // loads as raw.
    const Case cases[] = {
        {&mod, "mod", true}, {&mod, "MOD", true}, {&mod, "s3m", true}, {&mod, "Xm", true}, {&mod, "it", true},
        {&wav, "wav", false}, {&wav, "raw", false}, {&mp3, "Mp3", false}, {&mp3, "MP3", false},
        {&mp2, "mp2", false}, {&ogg, "ogg", false}, {&wma, "wma", false}, {&wma, "asf", false},
    };
    for (const Case& c : cases) {
        // The module lives for one pass of the loop and takes itself off the list when destroyed,
        // which the empty GetModules() at the end relies on.
        auto module = Load(*c.file, c.extension);
        ASSERT_TRUE(module) << c.extension << Log();
        EXPECT_EQ(c.music, dynamic_cast<CMusicModule*>(module.get()) != nullptr) << c.extension;
        EXPECT_EQ(!c.music, dynamic_cast<CStreamModule*>(module.get()) != nullptr) << c.extension;
        EXPECT_TRUE(module->IsValid());
    }
    // MIDI needs a soundfont to be played, so these two are left out on a machine without one. The
    // temporary unique_ptr keeps the module alive until its cast has been tested.
    if (soundfiles::HaveSoundfont()) {
        EXPECT_TRUE(dynamic_cast<CMusicModule*>(Load(soundfiles::TinyMidi(), "mid").get()));
        EXPECT_TRUE(dynamic_cast<CMusicModule*>(Load(soundfiles::TinyRmid(), "RMI").get()));
    }
    EXPECT_EQ("", Log());
    EXPECT_TRUE(Sound().GetModules().empty());
}

TEST_F(SoundSystem, WhatCannotBeLoadedIsReportedAndLeavesNothingBehind)
{
    ASSERT_TRUE(Sound().Init(nullptr));
    const Bytes mod = soundfiles::TinyMod();
    const Bytes wav = soundfiles::EncodedSine("wav", 0.5, 440);
    const Bytes mp3 = soundfiles::EncodedSine("mp3", 0.5, 440);
    Bytes corrupt = mod;
    // The tag follows a 20-byte title, 31 sample headers of 30 bytes, two single bytes and 128
    // orders: 20 + 930 + 2 + 128 = 1080.
    std::memcpy(&corrupt[1080], "XXXX", 4); // the format tag
    // The RIFF size leaves out its own eight-byte header: 64 - 8 = 56. The length is therefore
    // right, and the load fails over the contents rather than over a short file.
    Bytes segment = {'R', 'I', 'F', 'F', 56, 0, 0, 0, 'D', 'M', 'S', 'G'};
    segment.resize(64);
    struct Case {
        Bytes file;
        const char* extension;
        std::string message;
    };
    // The message shows how far each load came: an extension without a module kind, a stream that
    // gives no data, or the library refusing the bytes. Sound files under the wrong kind of
    // extension, such as a WAV as mod or a MOD as mp3, fail as damaged ones do. The raw case is a
    // WAV without its 44-byte header, which leaves nothing to tell the format by.
    const Case cases[] = {
        {mod, "", "Unknown format ()"},
        {mod, "txt", "Unknown format (txt)"},
        {mod, "mod.", "Unknown format (mod.)"},
        {Bytes{}, "mod", "pInput->ReadRawData() failed"},
        {soundfiles::Truncated(mod, 700), "mod", "BASS_MusicLoad() failed"},
        {corrupt, "mod", "BASS_MusicLoad() failed"},
        {segment, "sgt", "BASS_MusicLoad() failed"},
        {soundfiles::Truncated(soundfiles::TinyMidi(), 20), "mid", "BASS_MusicLoad() failed"},
        {wav, "mod", "BASS_MusicLoad() failed"},
        {Bytes(wav.begin() + 44, wav.end()), "raw", "BASS_StreamCreateFile() failed"},
        {soundfiles::Truncated(wav, 30), "wav", "BASS_StreamCreateFile() failed"},
        {soundfiles::Truncated(mp3, 90), "mp3", "BASS_StreamCreateFile() failed"},
        {mod, "mp3", "BASS_StreamCreateFile() failed"},
    };
    for (const Case& c : cases) {
        // Cleared on every pass, so the exact comparison below also proves that a failure writes
        // one message and no second one.
        ClearLog();
        EXPECT_FALSE(Load(c.file, c.extension)) << c.message;
        EXPECT_EQ(kLoadPrefix + c.message, Log());
    }
    EXPECT_TRUE(Sound().GetModules().empty());
}

TEST_F(SoundSystem, WithoutADeviceSoundsPlaySilentlyAfterAWarning)
{
    // Set before Init, because SDL reads the variable when it starts its audio.
    SetTestEnvironment("SDL_AUDIODRIVER", "no-such-driver");
    ASSERT_TRUE(Sound().Init(nullptr));
    EXPECT_TRUE(Sound().IsInitialised());
    EXPECT_EQ("\nWARNING - CSoundSystem::Init(): no audio device could be opened, playing without sound.", Log());
    auto stream = Load(soundfiles::EncodedSine("wav", 0.3, 440), "wav");
    ASSERT_TRUE(stream);
    ASSERT_TRUE(stream->Play());
    // Ten seconds is a generous limit for a 0.3 second sound. Time has to pass for a silent sound
    // too, or a program waiting for its end would wait forever.
    WaitWhilePlaying(*stream, 10.0);
    float fPosition = 0, fLength = 0;
    EXPECT_TRUE(stream->IsStopped());
    ASSERT_TRUE(stream->GetPlayPos(&fPosition) && stream->GetPlayLength(&fLength));
    EXPECT_FLOAT_EQ(fLength, fPosition);
    EXPECT_TRUE(Sound().SetVolume(50));
}

TEST_F(SoundSystem, InitFailsWithItsMessageWhenNoDeviceOpensAtAll)
{
    // The device is already taken (a plugin opened it through the library itself): neither
    // the real device nor the silent one opens.
    ASSERT_TRUE(BASS_Init(-1, kRate, 0, nullptr));
    EXPECT_FALSE(Sound().Init(nullptr));
    EXPECT_FALSE(Sound().IsInitialised());
    EXPECT_EQ("\nERROR - CSoundSystem::Init(): BASS_Init() failed.", Log());
    EXPECT_FALSE(Load(soundfiles::TinyMod(), "mod"));
    // The test opened this device through the library, not through Sound(), so it has to close it
    // too, or later tests could not open theirs.
    BASS_Free();
}

TEST_F(SoundSystem, InitTwiceReleasesTheFirstDeviceAndFreeSaysWhetherOneWasOpen)
{
    ASSERT_TRUE(Sound().Init(nullptr));
    auto stream = Load(soundfiles::EncodedSine("wav", 0.5, 440), "wav");
    ASSERT_TRUE(stream);
    float seconds = -1;
    // Proves that the position can be read on the first device, so the failure after the second
    // Init comes from the change of device alone.
    EXPECT_TRUE(stream->GetPlayPos(&seconds));
    ASSERT_TRUE(Sound().Init(nullptr));
    // The first device went with its channels: the library can no longer tell the position.
    EXPECT_TRUE(stream->IsValid());
    EXPECT_FALSE(stream->GetPlayPos(&seconds));
    // A sound loaded on the new device is not reached through the old handle.
    auto second = Load(soundfiles::EncodedSine("wav", 0.5, 440), "wav");
    ASSERT_TRUE(second && second->Play());
    EXPECT_FALSE(stream->Play());
    // Free reports the library's word on the old handle, and still lets the file go.
    EXPECT_FALSE(stream->Free());
    EXPECT_FALSE(stream->IsValid());
    // The failed Free has still taken the old module off the list, and the new one plays on
    // undisturbed.
    EXPECT_EQ(std::vector<CSoundModule*>{second.get()}, Sound().GetModules());
    EXPECT_TRUE(second->IsPlaying());
    // The module in second outlives the device here; its destructor runs only when the test body
    // ends.
    EXPECT_TRUE(Sound().Free());
    EXPECT_FALSE(Sound().Free());
}

TEST_F(SoundSystem, MasterVolumeIsSentOnTheLibraryScale)
{
    ASSERT_TRUE(Sound().Init(nullptr));
    // Percent times 2.55, rounded to the nearest step: 50 gives 127.5 and so 128, 49.6 gives
    // 126.48 and so 126. Cutting off the fraction would give 127 for the first.
    const std::pair<float, DWORD> cases[] = {{100.0f, 255}, {50.0f, 128}, {0.0f, 0}, {49.6f, 126}};
    for (const auto& [percent, level] : cases) {
        EXPECT_TRUE(Sound().SetVolume(percent));
        EXPECT_EQ(level, BASS_GetVolume()) << percent;
    }
    // Above 100 percent the call is refused; it is not lowered to the maximum.
    EXPECT_FALSE(Sound().SetVolume(101.0f));
}

TEST_F(SoundSystem, ModulesListThemselvesUntilFreedOrDeleted)
{
    ASSERT_TRUE(Sound().Init(nullptr));
    const Bytes mod = soundfiles::TinyMod();
    auto first = Load(mod, "mod");
    auto second = Load(soundfiles::EncodedSine("wav", 0.5, 440), "wav");
    auto third = Load(mod, "xm");
    ASSERT_TRUE(first && second && third);
    // The list keeps the order of loading, and taking out the middle one leaves the others in
    // place.
    EXPECT_EQ((std::vector<CSoundModule*>{first.get(), second.get(), third.get()}), Sound().GetModules());
    second.reset();
    EXPECT_EQ((std::vector<CSoundModule*>{first.get(), third.get()}), Sound().GetModules());
    EXPECT_TRUE(first->Free());
    // A second Free fails because the first has already let go of everything. RemoveModule
    // likewise returns false for a module that is no longer listed.
    EXPECT_FALSE(first->Free());
    EXPECT_EQ((std::vector<CSoundModule*>{third.get()}), Sound().GetModules());
    EXPECT_FALSE(Sound().RemoveModule(first.get()));
    first.reset(); // a freed module's destructor does nothing more
    EXPECT_EQ(1u, Sound().GetModules().size());
}

TEST_F(SoundSystem, StreamModulePlaysSeeksAndTellsItsPosition)
{
    ASSERT_TRUE(Sound().Init(nullptr));
    auto stream = Load(soundfiles::EncodedSine("mp3", 2.0, 440), "mp3");
    ASSERT_TRUE(stream);
    EXPECT_EQ("Generic stream", stream->GetName());
    float seconds = -1;
    ASSERT_TRUE(stream->GetPlayLength(&seconds));
    // MP3 holds whole frames of 1152 samples, about 0.026 s at 44100 Hz, so the length may differ
    // from 2.0 by a little. The tolerance allows for about two frames.
    EXPECT_NEAR(2.0, seconds, 0.06);
    ASSERT_TRUE(stream->GetPlayPos(&seconds));
    EXPECT_EQ(0.0f, seconds);
    ASSERT_TRUE(stream->SetPlayPos(1.25f));
    ASSERT_TRUE(stream->GetPlayPos(&seconds));
    EXPECT_FLOAT_EQ(1.25f, seconds);
    // A position past the end is refused and must not move the sound, since the audible time
    // measured at the end counts from 1.25 s.
    EXPECT_FALSE(stream->SetPlayPos(60.0f));

    float volume = 0;
    ASSERT_TRUE(stream->GetVolume(&volume));
    EXPECT_EQ(100.0f, volume);
    ASSERT_TRUE(stream->SetVolume(49.6f));
    ASSERT_TRUE(stream->GetVolume(&volume));
    // A module keeps its volume in whole percent, so 49.6 comes back as 50. The master volume is
    // finer: there 49.6 and 50 give different levels.
    EXPECT_EQ(50.0f, volume);
    ASSERT_TRUE(stream->SetVolume(100.0f));

    EXPECT_TRUE(stream->IsStopped());
    // Pause works only on a playing sound. A paused one is neither playing nor stopped, so the two
    // queries are not opposites of each other.
    EXPECT_FALSE(stream->Pause());
    ASSERT_TRUE(stream->Play());
    EXPECT_TRUE(stream->IsPlaying());
    EXPECT_TRUE(stream->Pause());
    EXPECT_FALSE(stream->IsPlaying());
    EXPECT_FALSE(stream->IsStopped());
    EXPECT_TRUE(stream->Resume());
    // GetFFT is given no size, so the caller must provide an array large enough for what it
    // writes.
    float bins[512];
    EXPECT_TRUE(stream->GetFFT(bins));
    WaitWhilePlaying(*stream, 3.0);
    EXPECT_TRUE(stream->IsStopped());
    ASSERT_TRUE(stream->GetPlayPos(&seconds));
    float length = 0;
    stream->GetPlayLength(&length);
    EXPECT_FLOAT_EQ(length, seconds);
    // Stop may succeed or fail on a sound that has already ended. Either is accepted, as long as
    // nothing plays after a success.
    EXPECT_FALSE(stream->Stop() && stream->IsPlaying());
    // Leaves the device time to write its last buffered samples before Free closes it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(Sound().Free());
    // From 1.25 s to the end of the two-second sine.
    EXPECT_NEAR(0.75, AudibleSeconds(), 0.08);
}

TEST_F(SoundSystem, MusicModuleTellsAndMovesItsPositionInSeconds)
{
    ASSERT_TRUE(Sound().Init(nullptr));
    auto music = Load(soundfiles::TinyMod(), "mod");
    ASSERT_TRUE(music);
    EXPECT_EQ("orbelune tune", music->GetName());
    float seconds = -1;
    EXPECT_TRUE(music->GetPlayPos(&seconds));
    EXPECT_EQ(0.0f, seconds);
    // Music has no length to give; the call ends in the base class, which logs a warning. The
    // exact comparison further down shows that it is logged once and that seeking, volume and Play
    // add nothing.
    EXPECT_FALSE(music->GetPlayLength(&seconds));
    // What the main loop does at the start of every pass, here with a demo start of 0.5 s.
    EXPECT_TRUE(music->SetPlayPos(0.5f));
    EXPECT_TRUE(music->GetPlayPos(&seconds));
    EXPECT_NEAR(0.5, seconds, 0.001);
    EXPECT_TRUE(music->SetVolume(100.0f));
    EXPECT_TRUE(music->Play());
    EXPECT_EQ("\nWARNING - CSoundModule::GetPlayLength() not supported.", Log());
    EXPECT_TRUE(music->IsPlaying());
    WaitWhilePlaying(*music, 5.0);
    EXPECT_TRUE(music->IsStopped());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(Sound().Free());
    // Not from the start: at most what follows 0.5 s (a note struck before that time is not
    // struck again by the seek).
    EXPECT_LT(AudibleSeconds(), soundfiles::kTinyModSeconds - 0.4);
}

TEST_F(SoundSystem, OperationsAfterFreeFailExceptThoseAskedOfTheLibrary)
{
    ASSERT_TRUE(Sound().Init(nullptr));
    auto music = Load(soundfiles::TinyMod(), "mod");
    auto stream = Load(soundfiles::EncodedSine("wav", 0.5, 440), "wav");
    ASSERT_TRUE(music && stream);
    ASSERT_TRUE(music->Free());
    ASSERT_TRUE(stream->Free());
    // Drops earlier messages, so the SetPlayPos() warning looked for at the end must come from a
    // call on a freed module.
    ClearLog();
    for (CSoundModule* module : {music.get(), stream.get()}) {
        float value = 0;
        float bins[512];
        EXPECT_FALSE(module->IsValid());
        EXPECT_FALSE(module->IsPlaying());
        EXPECT_FALSE(module->Free());
        EXPECT_FALSE(module->GetVolume(&value));
        EXPECT_FALSE(module->SetVolume(100));
        EXPECT_FALSE(module->Play());
        EXPECT_FALSE(module->Pause());
        EXPECT_FALSE(module->Resume());
        EXPECT_FALSE(module->Stop());
        EXPECT_FALSE(module->GetPlayPos(&value));
        EXPECT_FALSE(module->GetPlayLength(&value));
        EXPECT_FALSE(module->SetPlayPos(0));
        // The library no longer knows the handle.
        EXPECT_FALSE(module->GetFFT(bins));
    }
    // The music module asks the library, which calls an unknown handle stopped.
    EXPECT_TRUE(music->IsStopped());
    EXPECT_FALSE(stream->IsStopped());
    EXPECT_EQ("", music->GetName());
    EXPECT_EQ("non initialized stream", stream->GetName());
    EXPECT_NE(std::string::npos, Log().find("CSoundModule::SetPlayPos() not supported."));
}

TEST(SoundSystemLifetime, DestructorReleasesAnOpenDevice)
{
    // These tests do without the fixture and its recording, so they choose a driver that needs no
    // hardware.
    SetTestEnvironment("SDL_AUDIODRIVER", "dummy");
    {
        CSoundSystem sound;
        ASSERT_TRUE(sound.Init(nullptr));
    }
    // The device is free again.
    ASSERT_TRUE(BASS_Init(-1, kRate, 0, nullptr));
    EXPECT_TRUE(BASS_Free());
}

TEST(SoundSystemLifetime, InstanceFollowsTheOverride)
{
    CSoundSystem& own = CSoundSystem::Instance();
    CSoundSystem host;
    CSoundSystem::SetInstanceOverride(&host);
    EXPECT_EQ(&host, &CSoundSystem::Instance());
    // Must be undone before host goes out of scope, or Instance() would refer to a destroyed
    // object. The built-in instance was only hidden, and comes back at the same address.
    CSoundSystem::SetInstanceOverride(nullptr);
    EXPECT_EQ(&own, &CSoundSystem::Instance());
}

} // namespace
