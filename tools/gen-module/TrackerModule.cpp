// TrackerModule.cpp: serialising the four-channel module.
#include "TrackerModule.h"

#include <cstdio>

namespace orbgen {

namespace {

// Periods of octaves 1 to 3, C to B, as every player of the format tunes them.
constexpr int kPeriods[3][12] = {
    {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453},
    {428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226},
    {214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113},
};

// Writes exactly width bytes whatever the text holds: longer text is cut and shorter text is
// padded with zeros, so the fields after it keep their offsets. A text that fills the field gets
// no terminating zero.
void PutText(std::vector<uint8_t>& out, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
}

// The high byte goes first: 856 is 0x0358 and goes out as 0x03, 0x58. Only the low 16 bits
// survive, so callers must keep the value at 65535 or below.
void PutWord(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>(value & 0xFF));
}

}  // namespace

int CTrackerModule::Period(int nOctave, int nSemitone) {
    if (nOctave < 1 || nOctave > 3 || nSemitone < 0 || nSemitone > 11) {
        return 0;
    }
    return kPeriods[nOctave - 1][nSemitone];
}

int CTrackerModule::AddSample(TrackerSample sample) {
    if (m_samples.size() >= kMaxSamples) {
        return 0;
    }
    // The header counts words, so an odd byte would be missed there and shift the data of each
    // later sample. Five bytes become six here, written as a length of 3.
    if (sample.data.size() % 2 != 0) {
        sample.data.push_back(0);
    }
    m_samples.push_back(std::move(sample));
    // The size after the push serves as a number starting at 1, which leaves 0 free to mean
    // failure here and "keep the instrument" in a note.
    return static_cast<int>(m_samples.size());
}

int CTrackerModule::AddPattern(const TrackerPattern& pattern) {
    m_patterns.push_back(pattern);
    // Pattern numbers start at 0, unlike sample numbers; this is the value AppendOrder expects.
    return static_cast<int>(m_patterns.size()) - 1;
}

std::vector<uint8_t> CTrackerModule::Serialize() const {
    std::vector<uint8_t> out;
    if (m_order.empty() || m_order.size() > 128 || m_patterns.empty() || m_patterns.size() > 64) {
        return out;
    }
    PutText(out, m_title, 20);

    // All 31 headers are written, used or not, at 30 bytes each. With the title that makes 950
    // bytes, so the tag lands at offset 1080 in every module.
    for (int i = 0; i < kMaxSamples; ++i) {
        if (i >= static_cast<int>(m_samples.size())) {
            PutText(out, "", 22);
            PutWord(out, 0);
            out.push_back(0);   // finetune
            out.push_back(0);   // volume
            PutWord(out, 0);
            PutWord(out, 1);    // a loop of one word means "no loop"
            continue;
        }
        const TrackerSample& s = m_samples[i];
        // 131070 bytes are 65535 words, the most a header word can hold. Odd loop points are
        // refused because halving would silently move them.
        if (s.data.size() > 131070 || s.loopStart % 2 || s.loopLength % 2 ||
            s.loopStart + s.loopLength > static_cast<int>(s.data.size())) {
            return {};
        }
        PutText(out, s.name, 22);
        PutWord(out, static_cast<int>(s.data.size() / 2));
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(s.volume < 0 ? 0 : (s.volume > 64 ? 64 : s.volume)));
        PutWord(out, s.loopStart / 2);
        PutWord(out, s.loopLength > 0 ? s.loopLength / 2 : 1);
    }

    out.push_back(static_cast<uint8_t>(m_order.size()));
    out.push_back(127);
    for (int i = 0; i < 128; ++i) {
        // Unused entries become pattern 0, which exists because an empty pattern list was refused
        // above.
        int pattern = i < static_cast<int>(m_order.size()) ? m_order[i] : 0;
        if (pattern < 0 || pattern >= static_cast<int>(m_patterns.size())) {
            return {};
        }
        out.push_back(static_cast<uint8_t>(pattern));
    }
    PutText(out, "M.K.", 4);

    for (const TrackerPattern& pattern : m_patterns) {
        for (const auto& row : pattern.cells) {
            for (const TrackerNote& n : row) {
                // The sample number is split around the period. Sample 17 with period 428 (0x1AC)
                // and no effect gives 0x11, 0xAC, 0x10, 0x00.
                out.push_back(static_cast<uint8_t>((n.sample & 0xF0) | ((n.period >> 8) & 0x0F)));
                out.push_back(static_cast<uint8_t>(n.period & 0xFF));
                out.push_back(static_cast<uint8_t>(((n.sample & 0x0F) << 4) | (n.effect & 0x0F)));
                out.push_back(static_cast<uint8_t>(n.param & 0xFF));
            }
        }
    }
    // Sample data follows in header order with no separators, so its position depends on the
    // lengths written above.
    for (const TrackerSample& s : m_samples) {
        for (int8_t v : s.data) {
            out.push_back(static_cast<uint8_t>(v));
        }
    }
    return out;
}

bool CTrackerModule::Write(const std::string& path) const {
    std::vector<uint8_t> bytes = Serialize();
    // Tested before the file is opened, so a refused module does not truncate an existing file.
    if (bytes.empty()) {
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first in the expression so that it runs even after a short write; its own
    // failure also makes the result false.
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

}  // namespace orbgen
