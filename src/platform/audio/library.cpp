// The library's entry points over one device: the SDL output and the mixer it pulls from.
#include "platform/audio/AudioLibrary.h"

#include <algorithm>
#include <memory>

#include "platform/audio/decoder.h"
#include "platform/audio/fft.h"
#include "platform/audio/midi.h"
#include "platform/audio/mixer.h"
#include "platform/audio/OfflineOutput.h"
#include "platform/audio/sdl_output.h"
#include "platform/audio/stream.h"
#include "platform/audio/tracker.h"

using audio::ChannelKind;
using audio::Mixer;

namespace {

constexpr int kBytesPerFrame = 4; // stereo, 16-bit
// The failure value of lengths and positions, since 0 is a valid answer for both.
constexpr QWORD kNoPosition = ~QWORD(0);
constexpr DWORD kNoData = ~DWORD(0);

// A set pMixer is what marks the device as initialised. The output works with a plain pointer to
// that mixer, so it has to be closed before the mixer is released.
struct Device {
    std::unique_ptr<Mixer> pMixer;
    audio::SdlOutput output;
    bool bOffline = false; // mixed on demand (OfflineOutput.h), no sound card opened
};

// Never destroyed: the sound system releases the device from its own destructor at process
// exit, which may run after this file's statics would have been torn down.
Device& TheDevice()
{
    static Device* device = new Device;
    return *device;
}

// Written by Result and the two Free functions. BASS_ErrorGetCode only reads it, so asking twice
// gives the same code.
thread_local int t_nError = BASS_OK;

// Records the code and hands the value through, so that a return statement does both. Callers
// passing a literal 0 name the type themselves, as it would otherwise be deduced as int.
template <typename T>
T Result(int nError, T value)
{
    t_nError = nError;
    return value;
}

BOOL Done(int nError) { return Result(nError, nError == BASS_OK ? TRUE : FALSE); }

// Null before BASS_Init and after BASS_Free, which is how the entry points detect a missing
// device.
Mixer* ActiveMixer() { return TheDevice().pMixer.get(); }

using DecoderFactory = std::unique_ptr<audio::Decoder> (*)(const void*, size_t, int);

// The tracker decoder gets the first try, and MIDI is tried only if the data looks like it. A null
// result becomes BASS_ERROR_FILEFORM in CreateChannel.
std::unique_ptr<audio::Decoder> CreateMusicDecoder(const void* pData, size_t nSize, int nRate)
{
    if (auto tracker = audio::CreateTrackerDecoder(pData, nSize, nRate))
        return tracker;
    if (audio::LooksLikeMidi(pData, nSize))
        return audio::CreateMidiDecoder(pData, nSize, nRate);
    return nullptr;
}

// Only memory loads are offered: the sound system hands every file over as a buffer.
DWORD CreateChannel(ChannelKind kind, DecoderFactory create, BOOL mem, void* file, DWORD offset, DWORD length,
                    DWORD flags)
{
    // Checked first because the decoder is built for the mixer's rate, so nothing can be loaded
    // before BASS_Init.
    Mixer* mixer = ActiveMixer();
    if (!mixer)
        return Result<DWORD>(BASS_ERROR_INIT, 0);
    if (!mem)
        return Result<DWORD>(BASS_ERROR_FILEOPEN, 0);
    if (!file || length == 0)
        return Result<DWORD>(BASS_ERROR_ILLPARAM, 0);
    // length counts from offset, not from the start of the buffer: offset 100 and length 50 give
    // the decoder bytes 100 to 149.
    std::unique_ptr<audio::Decoder> decoder =
        create(static_cast<const unsigned char*>(file) + offset, length, mixer->GetRate());
    if (!decoder)
        return Result<DWORD>(BASS_ERROR_FILEFORM, 0);
    const DWORD handle = mixer->Add(kind, std::move(decoder));
    // BASS_MUSIC_LOOP is the same bit as BASS_SAMPLE_LOOP, so one test serves music and streams.
    mixer->SetLoop(handle, (flags & BASS_SAMPLE_LOOP) != 0);
    return Result(BASS_OK, handle);
}

// Returns an error code, not a yes or no. BASS_OK also proves that a device is open, which is why
// callers use ActiveMixer() afterwards without a null check.
int CheckKind(DWORD handle, ChannelKind kind)
{
    Mixer* mixer = ActiveMixer();
    return mixer ? mixer->Exists(handle, kind) : BASS_ERROR_INIT;
}

// Runs one mixer operation on an open device, as the library's BOOL result.
template <typename Operation>
BOOL OnChannel(Operation operation)
{
    // The operation runs before this returns, so the callers' lambdas can capture their arguments
    // by reference. They spell out int as the return type because they mix enum constants with int
    // codes.
    Mixer* mixer = ActiveMixer();
    return Done(mixer ? operation(*mixer) : BASS_ERROR_INIT);
}

} // namespace

// ---- Device

// The window only matters to output that follows the focus; SDL's device needs none.
BOOL BASS_Init(int device, DWORD freq, DWORD flags, HWND win)
{
    Device& state = TheDevice();
    if (state.pMixer)
        return Done(BASS_ERROR_ALREADY);
    // -1 is the lowest number passed on; whether a higher one exists is for Open to answer.
    if (device < -1)
        return Done(BASS_ERROR_DEVICE);
    if (freq == 0 || freq > 192000)
        return Done(BASS_ERROR_ILLPARAM);
    // Kept local until the output has opened, so a failed start leaves pMixer null and BASS_Init
    // can be called again.
    auto mixer = std::make_unique<Mixer>(static_cast<int>(freq));
    if (!state.bOffline) {
        const int opened = state.output.Open(device, static_cast<int>(freq), mixer.get());
        if (opened != BASS_OK)
            return Done(opened);
    }
    // Moving the unique_ptr does not move the mixer itself, so the pointer given to Open stays
    // valid.
    state.pMixer = std::move(mixer);
    state.output.Start();
    return Done(BASS_OK);
}

BOOL BASS_Start()
{
    Device& state = TheDevice();
    if (!state.pMixer)
        return Done(BASS_ERROR_INIT);
    state.output.Start();
    return Done(BASS_OK);
}

// Frees every music and stream with the device, as the library does.
BOOL BASS_Free()
{
    Device& state = TheDevice();
    if (!state.pMixer)
        return Done(BASS_ERROR_INIT);
    // The output goes first: its thread pulls from the mixer, which must not vanish beneath it.
    state.output.Close();
    state.pMixer.reset();
    return Done(BASS_OK);
}

BOOL BASS_SetVolume(DWORD volume)
{
    Mixer* mixer = ActiveMixer();
    if (!mixer)
        return Done(BASS_ERROR_INIT);
    // This scale runs to 255, unlike the 0 to 100 of the other volumes. A negative argument
    // arrives as a huge DWORD and is refused too.
    if (volume > 255)
        return Done(BASS_ERROR_ILLPARAM);
    mixer->SetMasterVolume(static_cast<int>(volume));
    return Done(BASS_OK);
}

DWORD BASS_GetVolume()
{
    Mixer* mixer = ActiveMixer();
    if (!mixer)
        return Result(BASS_ERROR_INIT, kNoData);
    return Result(BASS_OK, static_cast<DWORD>(mixer->GetMasterVolume()));
}

// -1 leaves a volume as it is. There are no samples in this subset; their volume is only
// checked.
BOOL BASS_SetGlobalVolumes(int musvol, int samvol, int strvol)
{
    Mixer* mixer = ActiveMixer();
    if (!mixer)
        return Done(BASS_ERROR_INIT);
    // All three are checked before one is applied: 50, 100, 101 fails and leaves the music volume
    // untouched, although 50 was valid.
    for (int volume : {musvol, samvol, strvol})
        if (volume < -1 || volume > 100)
            return Done(BASS_ERROR_ILLPARAM);
    if (musvol >= 0)
        mixer->SetKindVolume(ChannelKind::Music, musvol);
    if (strvol >= 0)
        mixer->SetKindVolume(ChannelKind::Stream, strvol);
    return Done(BASS_OK);
}

int BASS_ErrorGetCode() { return t_nError; }

// ---- Offline output

void audio::SetOfflineOutput(bool bOffline) { TheDevice().bOffline = bOffline; }

void audio::RenderOfflineOutput(int16_t* pOut, int nFrames)
{
    Mixer* mixer = ActiveMixer();
    // Without the offline flag the mixer belongs to the sound card's output, and pulling here
    // would take frames from it. The silence covers two samples a frame: 480 frames clear 960
    // values.
    if (mixer && TheDevice().bOffline)
        mixer->Mix(pOut, nFrames);
    else
        std::fill_n(pOut, 2 * static_cast<size_t>(nFrames), int16_t{0});
}

// ---- Music

HMUSIC BASS_MusicLoad(BOOL mem, void* file, DWORD offset, DWORD length, DWORD flags)
{
    return CreateChannel(ChannelKind::Music, CreateMusicDecoder, mem, file, offset, length, flags);
}

void BASS_MusicFree(HMUSIC handle)
{
    Mixer* mixer = ActiveMixer();
    if (!mixer)
        t_nError = BASS_ERROR_INIT;
    else
        t_nError = mixer->Remove(handle, ChannelKind::Music) ? BASS_OK : BASS_ERROR_HANDLE;
}

const char* BASS_MusicGetName(HMUSIC handle)
{
    const int kind = CheckKind(handle, ChannelKind::Music);
    if (kind != BASS_OK)
        return Result<const char*>(kind, nullptr);
    const char* name = nullptr;
    const int got = ActiveMixer()->GetName(handle, &name);
    return Result(got, name);
}

BOOL BASS_MusicPlay(HMUSIC handle)
{
    // Play takes no kind, so this check is what keeps stream handles out of the music call.
    const int kind = CheckKind(handle, ChannelKind::Music);
    if (kind != BASS_OK)
        return Done(kind);
    return Done(ActiveMixer()->Play(handle, false));
}

// ---- Streams

HSTREAM BASS_StreamCreateFile(BOOL mem, void* file, DWORD offset, DWORD length, DWORD flags)
{
    // Seeking is always exact, so BASS_MP3_SETPOS needs no work of its own.
    return CreateChannel(ChannelKind::Stream, audio::CreateStreamDecoder, mem, file, offset, length, flags);
}

void BASS_StreamFree(HSTREAM handle)
{
    Mixer* mixer = ActiveMixer();
    if (!mixer)
        t_nError = BASS_ERROR_INIT;
    else
        t_nError = mixer->Remove(handle, ChannelKind::Stream) ? BASS_OK : BASS_ERROR_HANDLE;
}

BOOL BASS_StreamPreBuf(HSTREAM handle)
{
    const int kind = CheckKind(handle, ChannelKind::Stream);
    if (kind != BASS_OK)
        return Done(kind);
    return Done(ActiveMixer()->Prebuffer(handle));
}

BOOL BASS_StreamPlay(HSTREAM handle, BOOL flush, DWORD flags)
{
    const int kind = CheckKind(handle, ChannelKind::Stream);
    if (kind != BASS_OK)
        return Done(kind);
    Mixer& mixer = *ActiveMixer();
    // Replaces the loop setting made at creation: a stream created with the flag but played
    // without it does not loop. It is set before Play because mixing runs on another thread and
    // could begin at once.
    mixer.SetLoop(handle, (flags & BASS_SAMPLE_LOOP) != 0);
    return Done(mixer.Play(handle, flush != FALSE));
}

QWORD BASS_StreamGetLength(HSTREAM handle)
{
    const int kind = CheckKind(handle, ChannelKind::Stream);
    if (kind != BASS_OK)
        return Result(kind, kNoPosition);
    int64_t frames = 0;
    const int got = ActiveMixer()->GetLength(handle, &frames);
    // Frames become bytes of output format: 10 seconds at 44100 are 441000 frames, or 1764000
    // bytes.
    return got == BASS_OK ? Result(BASS_OK, static_cast<QWORD>(frames) * kBytesPerFrame) : Result(got, kNoPosition);
}

// ---- Channels

DWORD BASS_ChannelIsActive(DWORD handle)
{
    Mixer* mixer = ActiveMixer();
    if (!mixer)
        return Result<DWORD>(BASS_ERROR_INIT, BASS_ACTIVE_STOPPED);
    // Starts as stopped, so a stopped channel and a bad handle can look alike; the error code
    // tells them apart.
    int state = BASS_ACTIVE_STOPPED;
    const int got = mixer->GetState(handle, &state);
    return Result(got, static_cast<DWORD>(state));
}

BOOL BASS_ChannelPause(DWORD handle)
{
    return OnChannel([&](Mixer& mixer) -> int { return mixer.Pause(handle); });
}

BOOL BASS_ChannelResume(DWORD handle)
{
    return OnChannel([&](Mixer& mixer) -> int { return mixer.Resume(handle); });
}

BOOL BASS_ChannelStop(DWORD handle)
{
    return OnChannel([&](Mixer& mixer) -> int { return mixer.Stop(handle); });
}

BOOL BASS_ChannelGetAttributes(DWORD handle, DWORD* freq, DWORD* volume, int* pan)
{
    return OnChannel([&](Mixer& mixer) -> int {
        int channelVolume = 0;
        int channelPan = 0;
        const int got = mixer.GetVolumePan(handle, &channelVolume, &channelPan);
        if (got != BASS_OK)
            return got;
        // The device rate is the answer for every channel, since decoders already deliver at it.
        // Each of the three pointers may be null when the caller does not want that value.
        if (freq)
            *freq = static_cast<DWORD>(mixer.GetRate());
        if (volume)
            *volume = static_cast<DWORD>(channelVolume);
        if (pan)
            *pan = channelPan;
        return BASS_OK;
    });
}

// freq -1 (or 0, the default) keeps the channel's rate, volume -1 and pan -101 keep theirs.
// Playing a channel at another rate is not offered.
BOOL BASS_ChannelSetAttributes(DWORD handle, int freq, int volume, int pan)
{
    return OnChannel([&](Mixer& mixer) -> int {
        int channelVolume = 0;
        int channelPan = 0;
        // Reading the current values first both validates the handle and supplies whatever the
        // caller wants kept.
        const int got = mixer.GetVolumePan(handle, &channelVolume, &channelPan);
        if (got != BASS_OK)
            return got;
        if (volume < -1 || volume > 100 || pan < -101 || pan > 100)
            return BASS_ERROR_ILLPARAM;
        if (freq != -1 && freq != 0 && freq != mixer.GetRate())
            return BASS_ERROR_NOTAVAIL;
        // Pan needs -101 as its "keep" value because -1 is a real pan position. With pan at 20,
        // volume 50 and pan -101 set 50 and 20.
        return mixer.SetVolumePan(handle, volume == -1 ? channelVolume : volume, pan == -101 ? channelPan : pan);
    });
}

QWORD BASS_ChannelGetPosition(DWORD handle)
{
    Mixer* mixer = ActiveMixer();
    if (!mixer)
        return Result(BASS_ERROR_INIT, kNoPosition);
    int64_t frame = 0;
    const int got = mixer->GetPosition(handle, &frame);
    return got == BASS_OK ? Result(BASS_OK, static_cast<QWORD>(frame) * kBytesPerFrame) : Result(got, kNoPosition);
}

BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos)
{
    return OnChannel([&](Mixer& mixer) -> int {
        if (pos / kBytesPerFrame > static_cast<QWORD>(INT64_MAX))
            return BASS_ERROR_POSITION;
        // Division drops an odd remainder, so a position inside a frame moves to that frame's
        // start: byte 4099 becomes frame 1024.
        return mixer.SetPosition(handle, static_cast<int64_t>(pos / kBytesPerFrame));
    });
}

float BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos)
{
    Mixer* mixer = ActiveMixer();
    if (!mixer)
        return Result(BASS_ERROR_INIT, -1.0f);
    // The state itself is not used; GetState is asked only to find out whether the handle is
    // valid.
    int state = 0;
    const int got = mixer->GetState(handle, &state);
    if (got != BASS_OK)
        return Result(got, -1.0f);
    // At 44100, 176400 bytes are 44100 frames and give 1.0 second.
    const double frames = static_cast<double>(pos / kBytesPerFrame);
    return Result(BASS_OK, static_cast<float>(frames / mixer->GetRate()));
}

QWORD BASS_ChannelSeconds2Bytes(DWORD handle, float pos)
{
    Mixer* mixer = ActiveMixer();
    if (!mixer)
        return Result(BASS_ERROR_INIT, kNoPosition);
    int state = 0;
    const int got = mixer->GetState(handle, &state);
    if (got != BASS_OK)
        return Result(got, kNoPosition);
    // Written as a negated comparison so that NaN is refused along with negative times.
    if (!(pos >= 0.0f))
        return Result(BASS_ERROR_ILLPARAM, kNoPosition);
    // Cut to whole frames before scaling, so the result is always a multiple of 4: 0.5 seconds at
    // 44100 give 22050 frames, or 88200 bytes.
    const auto frames = static_cast<QWORD>(static_cast<double>(pos) * mixer->GetRate());
    return Result(BASS_OK, frames * kBytesPerFrame);
}

// Only the FFT requests: the magnitudes of the latest 512, 1024 or 2048 frames the channel
// played, mixed to mono. Returns the bytes of sample data the transform used.
DWORD BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length)
{
    Mixer* mixer = ActiveMixer();
    if (!mixer)
        return Result(BASS_ERROR_INIT, kNoData);
    // The top bit marks an FFT request and the rest selects the size: 0x80000001 leaves 1, and 512
    // << 1 is 1024 samples.
    const DWORD size = length & 0x7FFFFFFFu;
    if (!(length & 0x80000000u) || size > 2 || !buffer)
        return Result(BASS_ERROR_ILLPARAM, kNoData);
    const int samples = 512 << size;
    // kHistoryFrames has to be at least 2048, the largest request, or GetRecent would write past
    // the array.
    float recent[Mixer::kHistoryFrames];
    const int got = mixer->GetRecent(handle, recent, samples);
    if (got != BASS_OK)
        return Result(got, kNoData);
    audio::MagnitudeSpectrum(recent, samples, static_cast<float*>(buffer));
    // Not the number of bytes put in the buffer: a 2048 request returns 8192, while the buffer
    // receives 1024 floats, 4096 bytes.
    return Result(BASS_OK, static_cast<DWORD>(samples * kBytesPerFrame));
}

BOOL BASS_ChannelGetHeardSeconds(DWORD handle, QWORD nanoseconds, double* seconds)
{
    return OnChannel([&](Mixer& mixer) -> int {
        if (!seconds || nanoseconds > static_cast<QWORD>(INT64_MAX))
            return BASS_ERROR_ILLPARAM;
        // A double, since the moment asked about can fall between two frames. The caller's value
        // is written only on success.
        double frame = 0.0;
        const int got = mixer.GetHeardPosition(handle, static_cast<int64_t>(nanoseconds), &frame);
        if (got == BASS_OK)
            *seconds = frame / mixer.GetRate();
        return got;
    });
}
