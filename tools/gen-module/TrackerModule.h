// TrackerModule.h: an in-memory four-channel tracker module ("M.K." layout) and its writer.
//
// The sample production's soundtrack is composed in code (Song.cpp) and written by this
// class, so every byte of it comes from sources we own. The layout: a 20-byte title, 31
// sample headers, the order list, the "M.K." tag, the patterns (64 rows of 4 channels of
// 4 bytes) and the signed 8-bit sample data. Lengths and loop points are counted in 16-bit
// words, and every multi-byte number is big-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orbgen {

struct TrackerSample {
    std::string name;          // up to 22 characters
    std::vector<int8_t> data;  // even length; at most 131070 bytes
    int volume = 64;           // 0..64
    int loopStart = 0;         // bytes, even
    int loopLength = 0;        // bytes, even; 0 = no loop
};

// One cell of a pattern. A sample of 0 keeps the channel's instrument, a period of 0 keeps
// its note; effect and parameter are the tracker's effect column.
struct TrackerNote {
    int period = 0;
    int sample = 0;
    int effect = 0;
    int param = 0;
};

struct TrackerPattern {
    static constexpr int kRows = 64;
    static constexpr int kChannels = 4;
    TrackerNote cells[kRows][kChannels];
};

class CTrackerModule {
public:
    static constexpr int kMaxSamples = 31;

    explicit CTrackerModule(std::string title) : m_title(std::move(title)) {}

    // The sample's number in the module (1..31), or 0 when all slots are taken.
    int AddSample(TrackerSample sample);
    // The pattern's number.
    int AddPattern(const TrackerPattern& pattern);
    void AppendOrder(int nPattern) { m_order.push_back(nPattern); }

    // The whole file; empty when the module breaks a limit of the format.
    std::vector<uint8_t> Serialize() const;
    bool Write(const std::string& path) const;

    // The period of a note: octave 1..3, semitone 0..11 (C = 0); 0 outside that range.
    static int Period(int nOctave, int nSemitone);

private:
    std::string m_title;
    std::vector<TrackerSample> m_samples;
    std::vector<TrackerPattern> m_patterns;
    std::vector<int> m_order;
};

}  // namespace orbgen
