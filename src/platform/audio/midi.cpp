// midi.cpp: MIDI and RMID files rendered by FluidSynth with a General MIDI soundfont. A build
// without FluidSynth (Windows, where it is not at hand) refuses MIDI music with a message.
#include "platform/audio/midi.h"

#ifdef ORB_HAVE_FLUIDSYNTH
#include <fluidsynth.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

namespace audio {

namespace {

uint32_t BigEndian32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t LittleEndian32(const unsigned char* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

struct Span {
    const unsigned char* pData;
    size_t nSize;
};

// The standard MIDI file inside a RIFF RMID wrapper ("RIFF" size "RMID", then chunks, one of
// them "data"), or the data itself when it is no such wrapper.
Span UnwrapRmid(Span file)
{
    if (file.nSize < 12 || std::memcmp(file.pData, "RIFF", 4) != 0 || std::memcmp(file.pData + 8, "RMID", 4) != 0)
        return file;
    size_t at = 12;
    while (at + 8 <= file.nSize) {
        const size_t chunkSize = LittleEndian32(file.pData + at + 4);
        if (chunkSize > file.nSize - at - 8)
            break;
        if (std::memcmp(file.pData + at, "data", 4) == 0)
            return Span{file.pData + at + 8, chunkSize};
        at += 8 + chunkSize + (chunkSize & 1);
    }
    return Span{nullptr, 0};
}

// A header chunk of at least six bytes with a known format and at least one track, and the
// first track chunk complete: what the player needs before it can start.
bool IsStandardMidiFile(Span smf)
{
    if (smf.nSize < 14 || std::memcmp(smf.pData, "MThd", 4) != 0)
        return false;
    const size_t headerSize = BigEndian32(smf.pData + 4);
    const unsigned format = unsigned(smf.pData[8]) << 8 | smf.pData[9];
    const unsigned tracks = unsigned(smf.pData[10]) << 8 | smf.pData[11];
    if (headerSize < 6 || format > 2 || tracks == 0 || headerSize > smf.nSize - 8)
        return false;
    const size_t track = 8 + headerSize;
    if (track + 8 > smf.nSize || std::memcmp(smf.pData + track, "MTrk", 4) != 0)
        return false;
    return BigEndian32(smf.pData + track + 4) <= smf.nSize - track - 8;
}

bool IsRegularFile(const std::string& path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

#ifdef ORB_HAVE_FLUIDSYNTH
void SilenceLibraryLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, nullptr, nullptr);
    });
}

class MidiDecoder : public Decoder {
public:
    MidiDecoder() = default;
    ~MidiDecoder() override
    {
        if (m_pPlayer) {
            fluid_player_stop(m_pPlayer);
            delete_fluid_player(m_pPlayer);
        }
        if (m_pSynth)
            delete_fluid_synth(m_pSynth);
        if (m_pSettings)
            delete_fluid_settings(m_pSettings);
    }
    MidiDecoder(const MidiDecoder&) = delete;
    MidiDecoder& operator=(const MidiDecoder&) = delete;

    bool Open(Span smf, int nRate, const std::string& soundfont)
    {
        m_pSettings = new_fluid_settings();
        if (!m_pSettings)
            return false;
        fluid_settings_setnum(m_pSettings, "synth.sample-rate", nRate);
        fluid_settings_setnum(m_pSettings, "synth.gain", 0.5);
        // Samples are read when a note needs them: a General MIDI set is large.
        fluid_settings_setint(m_pSettings, "synth.dynamic-sample-loading", 1);
        // The player advances with the samples we render, not with a clock of its own.
        fluid_settings_setstr(m_pSettings, "player.timing-source", "sample");
        m_pSynth = new_fluid_synth(m_pSettings);
        if (!m_pSynth || fluid_synth_sfload(m_pSynth, soundfont.c_str(), 1) == FLUID_FAILED)
            return false;
        m_pPlayer = new_fluid_player(m_pSynth);
        return m_pPlayer && fluid_player_add_mem(m_pPlayer, smf.pData, smf.nSize) == FLUID_OK &&
               fluid_player_play(m_pPlayer) == FLUID_OK;
    }

    int Render(float* pOut, int nFrames) override
    {
        constexpr int kBlock = 256;
        int done = 0;
        while (done < nFrames && fluid_player_get_status(m_pPlayer) == FLUID_PLAYER_PLAYING) {
            const int block = std::min(kBlock, nFrames - done);
            float* at = pOut + 2 * done;
            if (fluid_synth_write_float(m_pSynth, block, at, 0, 2, at, 1, 2) != FLUID_OK)
                break;
            done += block;
        }
        return done;
    }

    // Only the start can be found without playing the file through.
    bool Seek(int64_t nFrame) override
    {
        if (nFrame != 0)
            return false;
        fluid_synth_system_reset(m_pSynth);
        fluid_player_seek(m_pPlayer, 0);
        fluid_player_play(m_pPlayer);
        return true;
    }

    int64_t GetLength() const override { return -1; }

private:
    fluid_settings_t* m_pSettings = nullptr;
    fluid_synth_t* m_pSynth = nullptr;
    fluid_player_t* m_pPlayer = nullptr;
};
#endif

} // namespace

bool LooksLikeMidi(const void* pData, size_t nSize)
{
    return IsStandardMidiFile(UnwrapRmid(Span{static_cast<const unsigned char*>(pData), nSize}));
}

std::string FindSoundfont()
{
    if (const char* chosen = std::getenv("ORBELUNE_SOUNDFONT"); chosen && *chosen)
        return chosen;
    static const char* const paths[] = {
        "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/sounds/sf3/default-GM.sf3", "/usr/share/soundfonts/default.sf2",
        "/usr/share/soundfonts/FluidR3_GM.sf2",
    };
    for (const char* path : paths)
        if (IsRegularFile(path))
            return path;
    return {};
}

std::unique_ptr<Decoder> CreateMidiDecoder(const void* pData, size_t nSize, int nRate)
{
    const Span smf = UnwrapRmid(Span{static_cast<const unsigned char*>(pData), nSize});
    if (!IsStandardMidiFile(smf))
        return nullptr;
#ifdef ORB_HAVE_FLUIDSYNTH
    const std::string soundfont = FindSoundfont();
    if (soundfont.empty())
        return nullptr;
    SilenceLibraryLog();
    std::unique_ptr<MidiDecoder> decoder(new (std::nothrow) MidiDecoder);
    if (!decoder || !decoder->Open(smf, nRate, soundfont))
        return nullptr;
    return decoder;
#else
    std::fprintf(stderr, "MIDI music cannot be played: this build has no MIDI synthesizer (FluidSynth)\n");
    return nullptr;
#endif
}

} // namespace audio
