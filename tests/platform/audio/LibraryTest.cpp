// The library calls on a real SDL device: the "disk" driver writes what the mixer plays to a
// file, in real time, so these suites also show what a listener would hear.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/audio/AudioLibrary.h"
#include "platform/audio/SoundFiles.h"
#include "TestSystem.h"

using soundfiles::Bytes;

namespace {

// Drives the library's calls against SDL's disk and dummy drivers and checks return values, error
// codes and the frames written out. The DiskDevice suite owns a temporary output file, opens and
// starts the device before each test, and offers polling waits, since playback runs in real time
// on its own. A test loads bytes from memory, plays the handle, waits, then calls Finish(), which
// closes the device and hands back the samples for measuring. Finish() must come last, because the
// handles end with the device. The Device suite has no fixture, so its tests name their driver
// before each BASS_Init that depends on it.
constexpr int kRate = 44100;
// All 64 bits set is what the position call returns on failure; zero could not serve, as it is the
// valid position of a channel at its start.
constexpr QWORD kNoPosition = ~QWORD(0);

// The device writes to a fresh file; Finish() releases it and reads the frames back.
class DiskDevice : public testing::Test {
protected:
    void SetUp() override
    {
        // The driver comes from the environment that m_disk set when the fixture was constructed,
        // which gtest does before it calls SetUp.
        ASSERT_TRUE(BASS_Init(-1, kRate, 0, nullptr)) << BASS_ErrorGetCode();
        ASSERT_TRUE(BASS_Start());
    }

    void TearDown() override
    {
        // The result goes unchecked because Finish() or the test itself may have freed the device
        // already, and a second BASS_Free returns false.
        BASS_Free();
    }

    std::vector<int16_t> Finish()
    {
        // The device is closed before the file is read, so no playback is still writing to it
        // while Samples() loads it.
        EXPECT_TRUE(BASS_Free());
        return m_disk.Samples();
    }

    // Any state other than playing ends the wait, so a paused or never started channel also gives
    // true; false means only that the time ran out.
    static bool WaitUntilStopped(DWORD channel, double seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (BASS_ChannelIsActive(channel) == BASS_ACTIVE_PLAYING) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Waits until the channel has played the given time (the device may run slow on a busy
    // machine; what it plays is counted in frames all the same).
    static bool WaitUntilPlayed(DWORD channel, double seconds, double timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
        // Compares the channel's own position, not the clock. A channel that ends short of the
        // wanted time keeps the loop going until the timeout, so the time asked for must lie
        // within the sound.
        while (BASS_ChannelBytes2Seconds(channel, BASS_ChannelGetPosition(channel)) < seconds) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Waits until a looping channel's position goes back, as it does when it starts again.
    static bool WaitUntilWrapped(DWORD channel, double timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
        QWORD previous = BASS_ChannelGetPosition(channel);
        for (;;) {
            const QWORD position = BASS_ChannelGetPosition(channel);
            // Only a strictly smaller position counts as a wrap, so a position that has not moved
            // between two polls is not mistaken for one. Since previous follows each poll, the
            // wrap may come at any point of the sound.
            if (position < previous)
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            previous = position;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    static double AudibleSeconds(const std::vector<int16_t>& samples)
    {
        return soundfiles::AudibleSeconds(samples, kRate);
    }

    // Constructed before SetUp and destroyed after TearDown, so the environment is set before the
    // device opens and the folder goes only after the device has closed.
    soundfiles::DiskAudio m_disk;
};

TEST_F(DiskDevice, TrackerModulePlaysThroughOnceAndStops)
{
    Bytes mod = soundfiles::TinyMod();
    const HMUSIC music = BASS_MusicLoad(TRUE, mod.data(), 0, static_cast<DWORD>(mod.size()), 0);
    ASSERT_NE(0u, music) << BASS_ErrorGetCode();
    EXPECT_STREQ("orbelune tune", BASS_MusicGetName(music));
    EXPECT_EQ(BASS_ACTIVE_STOPPED, BASS_ChannelIsActive(music));
    ASSERT_TRUE(BASS_MusicPlay(music));
    EXPECT_EQ(BASS_ACTIVE_PLAYING, BASS_ChannelIsActive(music));
    EXPECT_TRUE(WaitUntilStopped(music, 5.0));
    EXPECT_EQ(BASS_ACTIVE_STOPPED, BASS_ChannelIsActive(music));
    // The silence written during this pause does not lengthen the result, because the audible time
    // ends at the last sample above the threshold.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    BASS_MusicFree(music);
    // The outcome of the free is read from the error code here, as it is for the stream further
    // down.
    EXPECT_EQ(BASS_OK, BASS_ErrorGetCode());
    EXPECT_NEAR(soundfiles::kTinyModSeconds, AudibleSeconds(Finish()), 0.15);
}

TEST_F(DiskDevice, MidiFilePlaysThroughTheSoundfont)
{
    if (!soundfiles::HaveSoundfont())
        GTEST_SKIP() << "no General MIDI soundfont installed (fluid-soundfont-gm)";
    Bytes midi = soundfiles::TinyMidi();
    const HMUSIC music = BASS_MusicLoad(TRUE, midi.data(), 0, static_cast<DWORD>(midi.size()), 0);
    ASSERT_NE(0u, music) << BASS_ErrorGetCode();
    ASSERT_TRUE(BASS_MusicPlay(music));
    // The note is released at 0.5 s, so waiting for 0.9 s takes in its release as well.
    EXPECT_TRUE(WaitUntilPlayed(music, 0.9, 5.0));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const double audible = AudibleSeconds(Finish());
    // The key is held for half a second. The lower bound catches a note cut short, and the upper
    // one leaves room for the instrument's fade but not for a note that never ends.
    EXPECT_GT(audible, 0.4);
    EXPECT_LT(audible, 1.0);
}

TEST_F(DiskDevice, StreamPositionsLengthAndSeeksAreInOutputBytes)
{
    Bytes wav = soundfiles::EncodedSine("wav", 2.0, 440);
    const HSTREAM stream = BASS_StreamCreateFile(TRUE, wav.data(), 0, static_cast<DWORD>(wav.size()), BASS_MP3_SETPOS);
    ASSERT_NE(0u, stream) << BASS_ErrorGetCode();
    // One output frame is two 16-bit samples, 4 bytes, so two seconds are 88200 frames or 352800
    // bytes.
    EXPECT_EQ(QWORD(2 * kRate) * 4, BASS_StreamGetLength(stream));
    EXPECT_FLOAT_EQ(2.0f, BASS_ChannelBytes2Seconds(stream, BASS_StreamGetLength(stream)));
    EXPECT_EQ(QWORD(0), BASS_ChannelGetPosition(stream));

    const QWORD halfway = BASS_ChannelSeconds2Bytes(stream, 1.5f);
    // 1.5 s is 66150 frames, and 66150 * 4 gives 264600 bytes.
    EXPECT_EQ(QWORD(1.5 * kRate) * 4, halfway);
    ASSERT_TRUE(BASS_ChannelSetPosition(stream, halfway));
    EXPECT_EQ(halfway, BASS_ChannelGetPosition(stream));
    // One frame past the end is refused. The half second heard below also shows that the refused
    // seek left the earlier position in place.
    EXPECT_FALSE(BASS_ChannelSetPosition(stream, BASS_StreamGetLength(stream) + 4));
    EXPECT_EQ(BASS_ERROR_POSITION, BASS_ErrorGetCode());

    ASSERT_TRUE(BASS_StreamPreBuf(stream));
    // FALSE asks for no restart, so playing goes on from the position set above.
    ASSERT_TRUE(BASS_StreamPlay(stream, FALSE, 0));
    EXPECT_TRUE(WaitUntilStopped(stream, 3.0));
    // A stream that has run out stays at its end instead of going back to zero.
    EXPECT_EQ(BASS_StreamGetLength(stream), BASS_ChannelGetPosition(stream));
    // Played from 1.5 s to the end.
    EXPECT_NEAR(0.5, AudibleSeconds(Finish()), 0.05);
}

TEST_F(DiskDevice, SpectrumPeaksAtTheSineFrequency)
{
    Bytes wav = soundfiles::EncodedSine("wav", 1.0, 1000);
    const HSTREAM stream = BASS_StreamCreateFile(TRUE, wav.data(), 0, static_cast<DWORD>(wav.size()), 0);
    ASSERT_NE(0u, stream);
    ASSERT_TRUE(BASS_StreamPlay(stream, FALSE, BASS_SAMPLE_LOOP));
    // 0.3 s is 13230 frames, far more than the 1024 the transform takes, so the window holds
    // nothing but the sine.
    EXPECT_TRUE(WaitUntilPlayed(stream, 0.3, 5.0));
    float bins[512];
    // The expected result is 1024 * 4 = 4096, while bins holds 512 floats or 2048 bytes, so the
    // return value must not be used as the size of the output.
    EXPECT_EQ(DWORD(1024 * 4), BASS_ChannelGetData(stream, bins, BASS_DATA_FFT1024));
    const int peak = static_cast<int>(std::max_element(bins, bins + 512) - bins);
    // Bins are 44100 / 1024, about 43.07 Hz, apart; 1000 Hz falls at 23.2, which rounds to bin 23.
    EXPECT_EQ(static_cast<int>(std::lround(1000.0 * 1024 / kRate)), peak);
    EXPECT_GT(bins[peak], 0.05f);
    // Bin 200 lies near 8600 Hz, far from the tone, so only leakage could show there.
    EXPECT_LT(bins[200], bins[peak] / 100);
    // Looping: the position starts again, and the stream still plays.
    EXPECT_TRUE(WaitUntilWrapped(stream, 10.0));
    EXPECT_EQ(BASS_ACTIVE_PLAYING, BASS_ChannelIsActive(stream));
    EXPECT_LT(BASS_ChannelGetPosition(stream), BASS_StreamGetLength(stream));
}

TEST_F(DiskDevice, ChannelStatesVolumesAndTheirErrors)
{
    Bytes wav = soundfiles::EncodedSine("wav", 1.0, 440);
    const HSTREAM stream = BASS_StreamCreateFile(TRUE, wav.data(), 0, static_cast<DWORD>(wav.size()), 0);
    ASSERT_NE(0u, stream);

    // Pausing needs a playing channel and resuming a paused one; each refusal has its own error
    // code, checked before the next call can replace it.
    EXPECT_FALSE(BASS_ChannelPause(stream));
    EXPECT_EQ(BASS_ERROR_NOPLAY, BASS_ErrorGetCode());
    ASSERT_TRUE(BASS_StreamPlay(stream, FALSE, 0));
    EXPECT_FALSE(BASS_ChannelResume(stream));
    EXPECT_EQ(BASS_ERROR_NOPAUSE, BASS_ErrorGetCode());
    EXPECT_TRUE(BASS_ChannelPause(stream));
    EXPECT_EQ(BASS_ACTIVE_PAUSED, BASS_ChannelIsActive(stream));
    EXPECT_TRUE(BASS_ChannelResume(stream));
    EXPECT_TRUE(BASS_ChannelStop(stream));
    EXPECT_EQ(BASS_ACTIVE_STOPPED, BASS_ChannelIsActive(stream));

    DWORD freq = 0, volume = 0;
    // Starts at a value the channel does not have, so the check for 0 proves that the call wrote
    // it.
    int pan = 7;
    ASSERT_TRUE(BASS_ChannelGetAttributes(stream, &freq, &volume, &pan));
    EXPECT_EQ(DWORD(kRate), freq);
    EXPECT_EQ(100u, volume);
    EXPECT_EQ(0, pan);
    // -1 for the frequency and -101 for the pan lie outside their ranges and mean "leave as it
    // is"; only the volume changes, and the pan still reads 0.
    ASSERT_TRUE(BASS_ChannelSetAttributes(stream, -1, 50, -101));
    ASSERT_TRUE(BASS_ChannelGetAttributes(stream, nullptr, &volume, &pan));
    EXPECT_EQ(50u, volume);
    EXPECT_EQ(0, pan);
    // A volume of 101 is over the limit of 100, and the call fails as a whole with an illegal
    // parameter.
    EXPECT_FALSE(BASS_ChannelSetAttributes(stream, -1, 101, -101));
    EXPECT_EQ(BASS_ERROR_ILLPARAM, BASS_ErrorGetCode());

    EXPECT_TRUE(BASS_SetVolume(128));
    EXPECT_EQ(128u, BASS_GetVolume());
    // The master volume goes to 255, unlike the global volumes below, which stop at 100; one of
    // the three out of range is enough for a refusal.
    EXPECT_FALSE(BASS_SetVolume(256));
    EXPECT_FALSE(BASS_SetGlobalVolumes(100, 101, 100));
    EXPECT_TRUE(BASS_SetGlobalVolumes(100, 100, 100));

    // A stream handle is no music handle, and a freed handle is no handle at all.
    EXPECT_FALSE(BASS_MusicPlay(stream));
    EXPECT_EQ(BASS_ERROR_HANDLE, BASS_ErrorGetCode());
    BASS_StreamFree(stream);
    EXPECT_EQ(BASS_OK, BASS_ErrorGetCode());
    BASS_StreamFree(stream);
    EXPECT_EQ(BASS_ERROR_HANDLE, BASS_ErrorGetCode());
    float bins[512];
    EXPECT_EQ(0xFFFFFFFFu, BASS_ChannelGetData(stream, bins, BASS_DATA_FFT1024));
    EXPECT_EQ(kNoPosition, BASS_ChannelGetPosition(stream));
    // A freed handle reads as stopped, just like a finished channel; only the error code tells the
    // two apart.
    EXPECT_EQ(DWORD(BASS_ACTIVE_STOPPED), BASS_ChannelIsActive(stream));
    EXPECT_EQ(BASS_ERROR_HANDLE, BASS_ErrorGetCode());
}

TEST_F(DiskDevice, LoadsFailWithTheFormatErrorAndFreeReleasesEveryChannel)
{
    // A RIFF header whose form type is DMSG, padded with zeros to 64 bytes: a well-known container
    // with content that neither loader takes.
    Bytes segment = {'R', 'I', 'F', 'F', 24, 0, 0, 0, 'D', 'M', 'S', 'G', 's', 'e', 'g', 'h', 8, 0, 0, 0};
    segment.resize(64);
    EXPECT_EQ(0u, BASS_MusicLoad(TRUE, segment.data(), 0, static_cast<DWORD>(segment.size()), 0));
    EXPECT_EQ(BASS_ERROR_FILEFORM, BASS_ErrorGetCode());
    EXPECT_EQ(0u, BASS_StreamCreateFile(TRUE, segment.data(), 0, static_cast<DWORD>(segment.size()), 0));
    EXPECT_EQ(BASS_ERROR_FILEFORM, BASS_ErrorGetCode());
    // FALSE says that the pointer is not a file image in memory; this load must give no handle
    // either, and the test fixes no error code for it.
    EXPECT_EQ(0u, BASS_MusicLoad(FALSE, segment.data(), 0, 0, 0));

    Bytes mod = soundfiles::TinyMod();
    const HMUSIC music = BASS_MusicLoad(TRUE, mod.data(), 0, static_cast<DWORD>(mod.size()), 0);
    ASSERT_NE(0u, music);
    ASSERT_TRUE(BASS_Free());
    EXPECT_EQ(kNoPosition, BASS_ChannelGetPosition(music));
    // With the device gone the error is the missing initialisation, not the bad handle.
    EXPECT_EQ(BASS_ERROR_INIT, BASS_ErrorGetCode());
    EXPECT_FALSE(BASS_Free());
    EXPECT_FALSE(BASS_Start());
}

TEST(Device, InitTwiceSaysAlreadyAndNoDriverFailsCleanly)
{
    SetTestEnvironment("SDL_AUDIODRIVER", "dummy");
    ASSERT_TRUE(BASS_Init(-1, kRate, 0, nullptr));
    // The refused second call leaves the first device open, as the successful BASS_Free below
    // shows.
    EXPECT_FALSE(BASS_Init(-1, kRate, 0, nullptr));
    EXPECT_EQ(BASS_ERROR_ALREADY, BASS_ErrorGetCode());
    ASSERT_TRUE(BASS_Free());

    SetTestEnvironment("SDL_AUDIODRIVER", "no-such-driver");
    EXPECT_FALSE(BASS_Init(-1, kRate, 0, nullptr));
    EXPECT_EQ(BASS_ERROR_DRIVER, BASS_ErrorGetCode());
    // A failed BASS_Init leaves nothing to free, so the library reports that it is not
    // initialised.
    EXPECT_FALSE(BASS_Free());
    EXPECT_EQ(BASS_ERROR_INIT, BASS_ErrorGetCode());

    SetTestEnvironment("SDL_AUDIODRIVER", "dummy");
    // The driver works here, so the error comes from the device number alone; the BASS_Init after
    // it shows that a failure does not block a later success.
    EXPECT_FALSE(BASS_Init(99, kRate, 0, nullptr));
    EXPECT_EQ(BASS_ERROR_DEVICE, BASS_ErrorGetCode());
    ASSERT_TRUE(BASS_Init(-1, kRate, 0, nullptr));
    EXPECT_TRUE(BASS_Free());
}

// Device 0, "no sound", opens whatever driver the environment names: a stream plays through
// at the device's pace, heard nowhere.
TEST(Device, NoSoundDevicePlaysSilentlyWhereNoDriverOpens)
{
    SetTestEnvironment("SDL_AUDIODRIVER", "no-such-driver");
    ASSERT_TRUE(BASS_Init(0, kRate, 0, nullptr)) << BASS_ErrorGetCode();
    ASSERT_TRUE(BASS_Start());
    Bytes wav = soundfiles::EncodedSine("wav", 0.3, 440);
    const HSTREAM stream = BASS_StreamCreateFile(TRUE, wav.data(), 0, static_cast<DWORD>(wav.size()), 0);
    ASSERT_NE(0u, stream) << BASS_ErrorGetCode();
    // Taken before playing starts, so the time measured covers the whole 0.3 s sound. The floor of
    // 200 ms leaves 100 ms of slack for sound mixed ahead in blocks.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(BASS_StreamPlay(stream, FALSE, 0));
    const auto deadline = started + std::chrono::seconds(10);
    while (BASS_ChannelIsActive(stream) == BASS_ACTIVE_PLAYING && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(BASS_ACTIVE_STOPPED, BASS_ChannelIsActive(stream));
    EXPECT_EQ(BASS_StreamGetLength(stream), BASS_ChannelGetPosition(stream));
    // Not mixed as fast as the processor goes: a device takes the time the sound lasts.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
    EXPECT_TRUE(BASS_Free());
}

} // namespace
