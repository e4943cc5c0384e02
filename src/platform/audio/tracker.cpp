// tracker.cpp: tracker modules rendered by libopenmpt.
#include "platform/audio/tracker.h"

#include <libopenmpt/libopenmpt.h>

#include <cstring>
#include <string>

namespace audio {

namespace {

// The module kinds the library plays; libopenmpt also guesses at headerless formats
// (15-sample Soundtracker files and the like), which would let random bytes load as music.
bool IsPlayableKind(const char* szType)
{
    static const char* const kinds[] = {"mod", "s3m", "xm", "it", "mtm", "umx", "mo3"};
    for (const char* kind : kinds)
        if (std::strcmp(kind, szType) == 0)
            return true;
    return false;
}

void SilentLog(const char*, void*) {}

class TrackerDecoder : public Decoder {
public:
    TrackerDecoder(openmpt_module* pModule, int nRate) : m_pModule(pModule), m_nRate(nRate)
    {
        const char* title = openmpt_module_get_metadata(m_pModule, "title");
        m_name = title ? title : "";
        openmpt_free_string(title);
        // A damaged module can last for ever (or longer than frames count): it has no length.
        const double dFrames = openmpt_module_get_duration_seconds(m_pModule) * m_nRate;
        m_nLength = dFrames >= 0 && dFrames < kMaxFrames ? static_cast<int64_t>(dFrames) : -1;
    }
    ~TrackerDecoder() override { openmpt_module_destroy(m_pModule); }
    TrackerDecoder(const TrackerDecoder&) = delete;
    TrackerDecoder& operator=(const TrackerDecoder&) = delete;

    int Render(float* pOut, int nFrames) override
    {
        int done = 0;
        while (done < nFrames) {
            const size_t got = openmpt_module_read_interleaved_float_stereo(
                m_pModule, m_nRate, static_cast<size_t>(nFrames - done), pOut + 2 * done);
            if (got == 0)
                break;
            done += static_cast<int>(got);
        }
        return done;
    }

    bool Seek(int64_t nFrame) override
    {
        openmpt_module_set_position_seconds(m_pModule, static_cast<double>(nFrame) / m_nRate);
        return true;
    }

    int64_t GetLength() const override { return m_nLength; }
    const char* GetName() const override { return m_name.c_str(); }

private:
    static constexpr double kMaxFrames = 9.0e18;

    openmpt_module* m_pModule;
    int m_nRate;
    int64_t m_nLength = 0;
    std::string m_name;
};

} // namespace

std::unique_ptr<Decoder> CreateTrackerDecoder(const void* pData, size_t nSize, int nRate)
{
    openmpt_module* module = openmpt_module_create_from_memory2(
        pData, nSize, SilentLog, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!module)
        return nullptr;
    const char* type = openmpt_module_get_metadata(module, "type");
    const bool playable = type && IsPlayableKind(type);
    openmpt_free_string(type);
    if (!playable) {
        openmpt_module_destroy(module);
        return nullptr;
    }
    // Played once through, as the library plays music loaded without the loop flag.
    openmpt_module_set_repeat_count(module, 0);
    std::unique_ptr<Decoder> decoder(new (std::nothrow) TrackerDecoder(module, nRate));
    if (!decoder)
        openmpt_module_destroy(module);
    return decoder;
}

} // namespace audio
