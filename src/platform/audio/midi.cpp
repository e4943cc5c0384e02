// midi.cpp: MIDI and RMID files rendered by FluidSynth with a General MIDI soundfont. A build
// without FluidSynth (Windows, where it is not at hand) refuses MIDI music with a message.
#include "platform/audio/midi.h"

#ifdef ORB_HAVE_FLUIDSYNTH
#include <fluidsynth.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>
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

// A variable-length quantity of at most four bytes; false when it runs past the end.
bool ReadQuantity(const unsigned char*& p, const unsigned char* pEnd, uint32_t* pValue)
{
    uint32_t value = 0;
    for (int i = 0; i < 4 && p < pEnd; ++i) {
        const unsigned char byte = *p++;
        value = value << 7 | (byte & 0x7F);
        if ((byte & 0x80) == 0) {
            *pValue = value;
            return true;
        }
    }
    return false;
}

// When each tick of a standard MIDI file sounds: the division of its header and the tempo
// changes of all its tracks, so that a time can be turned into the tick the player seeks to.
class TempoMap {
public:
    explicit TempoMap(Span smf)
    {
        const unsigned division = unsigned(smf.pData[12]) << 8 | smf.pData[13];
        if (division & 0x8000) {
            // Frames a second (29 stands for 29.97) times ticks a frame: no tempo applies.
            const int fps = -static_cast<signed char>(division >> 8);
            m_dSmpteTicksPerSecond = std::max(1.0, (fps == 29 ? 29.97 : fps) * (division & 0xFF));
        } else {
            m_nTicksPerQuarter = std::max(1u, division);
        }
        m_segments.push_back({0, kDefaultTempo, 0.0});
        size_t at = 8 + BigEndian32(smf.pData + 4);
        while (at + 8 <= smf.nSize) {
            const size_t chunkSize = std::min<size_t>(BigEndian32(smf.pData + at + 4), smf.nSize - at - 8);
            if (std::memcmp(smf.pData + at, "MTrk", 4) == 0)
                ReadTrack(smf.pData + at + 8, smf.pData + at + 8 + chunkSize);
            at += 8 + chunkSize;
        }
        std::stable_sort(m_segments.begin(), m_segments.end(),
                         [](const Segment& a, const Segment& b) { return a.nTick < b.nTick; });
        for (size_t i = 1; i < m_segments.size(); ++i) {
            const Segment& before = m_segments[i - 1];
            m_segments[i].dSeconds = before.dSeconds + SecondsOf(m_segments[i].nTick - before.nTick, before.nTempo);
        }
    }

    // The last tick at or before the time (at most the last event's), and its time.
    uint32_t TickAt(double dSeconds, double* pTickSeconds) const
    {
        auto segment = std::prev(std::upper_bound(m_segments.begin(), m_segments.end(), dSeconds,
                                                  [](double d, const Segment& s) { return d < s.dSeconds; }));
        const double more = std::floor(std::max(0.0, dSeconds - segment->dSeconds) / SecondsOf(1, segment->nTempo));
        const uint32_t tick = static_cast<uint32_t>(std::min<double>(m_nEndTick, segment->nTick + more));
        while (segment != m_segments.begin() && segment->nTick > tick)
            --segment;
        *pTickSeconds = segment->dSeconds + SecondsOf(tick - segment->nTick, segment->nTempo);
        return tick;
    }

    // When the last event sounds.
    double GetEndSeconds() const
    {
        double seconds = 0.0;
        TickAt(1e12, &seconds);
        return seconds;
    }

private:
    static constexpr uint32_t kDefaultTempo = 500000;  // microseconds a quarter note: 120 bpm

    // From its tick on, the tempo holds (microseconds a quarter note).
    struct Segment {
        uint32_t nTick;
        uint32_t nTempo;
        double dSeconds;
    };

    double SecondsOf(uint32_t nTicks, uint32_t nTempo) const
    {
        return m_dSmpteTicksPerSecond > 0.0 ? nTicks / m_dSmpteTicksPerSecond
                                            : nTicks * (std::max(1u, nTempo) / 1e6) / m_nTicksPerQuarter;
    }

    void ReadTrack(const unsigned char* p, const unsigned char* pEnd)
    {
        uint32_t tick = 0;
        unsigned char status = 0;
        while (p < pEnd) {
            uint32_t delta = 0;
            if (!ReadQuantity(p, pEnd, &delta) || p >= pEnd)
                break;
            tick += delta;
            m_nEndTick = std::max(m_nEndTick, tick);
            if (*p == 0xFF || *p == 0xF0 || *p == 0xF7) {
                const unsigned char kind = *p++;
                const unsigned char type = kind == 0xFF && p < pEnd ? *p++ : 0;
                uint32_t length = 0;
                if (!ReadQuantity(p, pEnd, &length) || length > size_t(pEnd - p))
                    break;
                if (kind == 0xFF && type == 0x51 && length == 3)
                    m_segments.push_back({tick, uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2], 0.0});
                p += length;
                continue;
            }
            // Running status: a data byte repeats the last status.
            if (*p & 0x80)
                status = *p++;
            if (status < 0x80)
                break;
            const int data = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            if (pEnd - p < data)
                break;
            p += data;
        }
    }

    unsigned m_nTicksPerQuarter = 96;
    double m_dSmpteTicksPerSecond = 0.0;
    uint32_t m_nEndTick = 0;
    std::vector<Segment> m_segments;
};

#ifdef ORB_HAVE_FLUIDSYNTH
bool IsRegularFile(const std::string& path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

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
    explicit MidiDecoder(Span smf) : m_tempo(smf) {}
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
        m_nRate = nRate;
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
        // Started by the first render or seek: a player that has not started seeks anywhere,
        // while one that has seeks only within the file it has read.
        return m_pPlayer && fluid_player_add_mem(m_pPlayer, smf.pData, smf.nSize) == FLUID_OK;
    }

    int Render(float* pOut, int nFrames) override
    {
        constexpr int kBlock = 256;
        if (fluid_player_get_status(m_pPlayer) == FLUID_PLAYER_READY && fluid_player_play(m_pPlayer) != FLUID_OK)
            return 0;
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

    // The player seeks to a tick a little before the time (the programs and controllers set
    // before it are sent, notes struck before it are not), and what lies between is rendered
    // unheard: the synthesizer's last block before the seek comes out first, and the next
    // frame is the one asked for.
    bool Seek(int64_t nFrame) override
    {
        const double seconds = static_cast<double>(nFrame) / m_nRate;
        if (nFrame < 0 || seconds > m_tempo.GetEndSeconds() + 0.5 / m_nRate)
            return false;
        double tickSeconds = 0.0;
        const uint32_t tick = m_tempo.TickAt(std::max(0.0, seconds - 2.0 * kSynthBlock / m_nRate), &tickSeconds);
        fluid_synth_system_reset(m_pSynth);
        // The player takes a seek up in its next block, and holds a later one back until it
        // has (as it holds back one past the end of a file it has not read yet).
        if (fluid_player_seek(m_pPlayer, static_cast<int>(tick)) != FLUID_OK &&
            (fluid_player_play(m_pPlayer) != FLUID_OK || !RenderUnheard(kSynthBlock) ||
             fluid_player_seek(m_pPlayer, static_cast<int>(tick)) != FLUID_OK))
            return false;
        return fluid_player_play(m_pPlayer) == FLUID_OK &&
               RenderUnheard(std::max<int64_t>(0, std::llround((seconds - tickSeconds) * m_nRate)));
    }

    int64_t GetLength() const override { return -1; }

private:
    static constexpr int kSynthBlock = 64;  // the synthesizer renders, and the player ticks, in these

    bool RenderUnheard(int64_t nFrames)
    {
        float scratch[2 * 256];
        while (nFrames > 0) {
            const int block = static_cast<int>(std::min<int64_t>(nFrames, 256));
            if (fluid_synth_write_float(m_pSynth, block, scratch, 0, 2, scratch, 1, 2) != FLUID_OK)
                return false;
            nFrames -= block;
        }
        return true;
    }

    TempoMap m_tempo;
    int m_nRate = 44100;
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
#ifdef ORB_HAVE_FLUIDSYNTH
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
#else
    return {}; // nothing here could use one
#endif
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
    std::unique_ptr<MidiDecoder> decoder(new (std::nothrow) MidiDecoder(smf));
    if (!decoder || !decoder->Open(smf, nRate, soundfont))
        return nullptr;
    return decoder;
#else
    std::fprintf(stderr, "MIDI music cannot be played: this build has no MIDI synthesizer (FluidSynth)\n");
    return nullptr;
#endif
}

} // namespace audio
