// GenModule.cpp: writes the sample production's soundtrack, a one-minute four-channel
// tracker module composed and synthesised here.
//
//   orb-gen-module OUTPUT.mod
//
// Instruments are drawn sample by sample from simple waveforms (a pitch-swept sine kick,
// noise snare and hat, looped saw bass, pulse lead, a detuned saw pad); the song is
// A minor over Am-F-C-G, 125 beats per minute, eight orders of 64 rows (7.68 s each).
// It fades to silence at its end, so a looping demo starts again without a jump.
// Everything is deterministic: the same source gives the same file, byte for byte.
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <vector>

#include "TrackerModule.h"

using namespace orbgen;

namespace {

constexpr double kPi = 3.14159265358979323846;
// The rate at which a sample plays on the note C of octave 3 (the drums are drawn for it).
constexpr double kDrumRate = 16574.0;

// A small deterministic noise source, so that the module is the same on every build.
class CNoise {
public:
    double Next() {
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<double>(m_state >> 8) / 8388608.0 - 1.0;
    }

private:
    uint32_t m_state = 0x0B5E1u;
};

int8_t ToSample(double v) {
    if (v > 1.0) v = 1.0;
    if (v < -1.0) v = -1.0;
    return static_cast<int8_t>(std::lround(v * 127.0));
}

TrackerSample Kick() {
    TrackerSample s{"kick", {}, 64};
    const int n = static_cast<int>(kDrumRate * 0.35);
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        double t = i / kDrumRate;
        double freq = 45.0 + 120.0 * std::exp(-t * 30.0);
        phase += 2.0 * kPi * freq / kDrumRate;
        s.data.push_back(ToSample(std::sin(phase) * std::exp(-t * 9.0) * 1.2));
    }
    return s;
}

TrackerSample Snare() {
    TrackerSample s{"snare", {}, 52};
    CNoise noise;
    const int n = static_cast<int>(kDrumRate * 0.25);
    double low = 0.0;
    for (int i = 0; i < n; ++i) {
        double t = i / kDrumRate;
        double white = noise.Next();
        low += (white - low) * 0.35;   // a soft low-pass takes the hiss off the noise
        double tone = std::sin(2.0 * kPi * 185.0 * t) * std::exp(-t * 25.0);
        s.data.push_back(ToSample((low * 1.3 * std::exp(-t * 14.0) + tone * 0.6)));
    }
    return s;
}

TrackerSample Hat() {
    TrackerSample s{"hat", {}, 30};
    CNoise noise;
    const int n = static_cast<int>(kDrumRate * 0.06);
    double previous = 0.0;
    for (int i = 0; i < n; ++i) {
        double t = i / kDrumRate;
        double white = noise.Next();
        double high = white - previous;   // a first difference keeps only the top of the noise
        previous = white;
        s.data.push_back(ToSample(high * 0.6 * std::exp(-t * 60.0)));
    }
    return s;
}

// One looped cycle of a band-limited saw (a few harmonics), 64 samples: at octave 2 the
// note C plays near 130 Hz.
TrackerSample Bass() {
    TrackerSample s{"bass", {}, 60};
    const int n = 64;
    for (int i = 0; i < n; ++i) {
        double x = 2.0 * kPi * i / n;
        double v = 0.0;
        for (int h = 1; h <= 8; ++h) {
            v += std::sin(x * h) / h;
        }
        s.data.push_back(ToSample(v * 0.55));
    }
    s.loopStart = 0;
    s.loopLength = n;
    return s;
}

// A pulse wave of 25% duty, softened, 32 samples per cycle: an octave above the bass.
TrackerSample Lead() {
    TrackerSample s{"lead", {}, 44};
    const int n = 32;
    for (int i = 0; i < n; ++i) {
        double x = 2.0 * kPi * i / n;
        double v = 0.0;
        for (int h = 1; h <= 9; ++h) {
            v += std::sin(kPi * h * 0.25) * std::cos(x * h) / h;
        }
        s.data.push_back(ToSample(v * 0.9));
    }
    s.loopStart = 0;
    s.loopLength = n;
    return s;
}

// Two saws of 64 and 65 cycles across one 4096-sample loop: a slow chorus at the bass's pitch.
TrackerSample Pad() {
    TrackerSample s{"pad", {}, 40};
    const int n = 4096;
    for (int i = 0; i < n; ++i) {
        double v = 0.0;
        for (double cycles : {64.0, 65.0}) {
            double x = 2.0 * kPi * cycles * i / n;
            for (int h = 1; h <= 5; ++h) {
                v += std::sin(x * h) / (h * 1.5);
            }
        }
        s.data.push_back(ToSample(v * 0.3));
    }
    s.loopStart = 0;
    s.loopLength = n;
    return s;
}

// Tracker effects used by the song.
enum { kEffectArpeggio = 0x0, kEffectVolumeSlide = 0xA, kEffectSetVolume = 0xC, kEffectSpeed = 0xF };

struct Instruments {
    int kick, snare, hat, bass, lead, pad;
};

struct Chord {
    int root;       // semitone of the bass note, octave 1
    int arpeggio;   // the arpeggio parameter: two semitone offsets above the root
    int lead[5];    // melody notes of the bar (semitones above C of octave 2; >= 12 is octave 3)
};

// Am, F, C, G, each 16 rows.
constexpr Chord kChords[4] = {
    {9, 0x37, {16, 12, 14, 16, 9}},
    {5, 0x47, {17, 12, 21, 17, 12}},
    {0, 0x47, {19, 16, 12, 16, 19}},
    {7, 0x47, {19, 23, 21, 19, 14}},
};
constexpr int kLeadRows[5] = {0, 4, 6, 8, 12};

TrackerNote Note(int nOctave, int nSemitone, int nSample, int nEffect = 0, int nParam = 0) {
    while (nSemitone >= 12 && nOctave < 3) {
        nSemitone -= 12;
        ++nOctave;
    }
    return TrackerNote{CTrackerModule::Period(nOctave, nSemitone), nSample, nEffect, nParam};
}

struct Parts {
    bool kick = false, snare = false, hats = false, bass = false, arp = false, lead = false,
         pad = false, fadeOut = false, snareRoll = false;
    int padVolume = 40;
};

TrackerPattern Compose(const Instruments& in, const Parts& parts) {
    TrackerPattern p{};
    for (int bar = 0; bar < 4; ++bar) {
        const Chord& chord = kChords[bar];
        const int base = bar * 16;
        // While fading, notes carry no instrument: a new instrument would restore its volume.
        const bool fading = parts.fadeOut && bar >= 2;
        const int bassSample = fading ? 0 : in.bass;
        for (int r = 0; r < 16; ++r) {
            const int row = base + r;
            // Channel 0: kick on the beat, snare on the back beat.
            if (parts.kick && (r == 0 || r == 8 || r == 10)) {
                p.cells[row][0] = Note(3, 0, in.kick);
            }
            if (parts.snare && (r == 4 || r == 12)) {
                p.cells[row][0] = Note(3, 0, in.snare);
            }
            // Channel 1: octave-jumping bass.
            if (parts.bass && (r % 3 == 0 || r == 14)) {
                int octave = (r == 6 || r == 14) ? 2 : 1;
                p.cells[row][1] = Note(octave, chord.root, bassSample);
            }
            // Channel 3: off-beat hats, or the pad holding the chord's root.
            if (parts.hats && r % 4 == 2) {
                p.cells[row][3] = Note(3, 0, in.hat);
            }
            if (parts.pad && !parts.hats && r == 0) {
                p.cells[row][3] = fading ? Note(2, chord.root, 0)
                                         : Note(2, chord.root, in.pad, kEffectSetVolume, parts.padVolume);
            }
        }
        // Channel 2: the chord as an arpeggio, or the melody.
        if (parts.arp) {
            p.cells[base][2] = Note(2, chord.root, in.pad, kEffectArpeggio, chord.arpeggio);
            for (int r = 1; r < 16; ++r) {
                p.cells[base + r][2].effect = kEffectArpeggio;
                p.cells[base + r][2].param = chord.arpeggio;
            }
        }
        if (parts.lead) {
            for (int k = 0; k < 5; ++k) {
                p.cells[base + kLeadRows[k]][2] = Note(2, chord.lead[k], in.lead);
            }
        }
    }
    if (parts.snareRoll) {
        for (int row = 56; row < 64; ++row) {
            p.cells[row][0] = Note(3, 0, in.snare, kEffectSetVolume, 20 + (row - 56) * 5);
        }
    }
    if (parts.fadeOut) {
        // Every channel slides its volume down over the last two bars; the last rows are quiet.
        for (int row = 32; row < 64; ++row) {
            for (int ch = 1; ch < 4; ++ch) {
                if (p.cells[row][ch].effect == 0 && p.cells[row][ch].param == 0) {
                    p.cells[row][ch].effect = kEffectVolumeSlide;
                    p.cells[row][ch].param = 0x01;
                }
            }
        }
        for (int row = 56; row < 64; ++row) {
            for (int ch = 0; ch < 4; ++ch) {
                p.cells[row][ch] = TrackerNote{0, 0, kEffectSetVolume, 0};
            }
        }
    }
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.mod\n", argv[0]);
        return 2;
    }
    CTrackerModule module("orbelune sample");
    Instruments in{};
    in.kick = module.AddSample(Kick());
    in.snare = module.AddSample(Snare());
    in.hat = module.AddSample(Hat());
    in.bass = module.AddSample(Bass());
    in.lead = module.AddSample(Lead());
    in.pad = module.AddSample(Pad());

    Parts intro;
    intro.pad = true;
    intro.padVolume = 32;
    Parts build;
    build.kick = build.bass = build.arp = true;
    Parts verse;
    verse.kick = verse.snare = verse.hats = verse.bass = verse.arp = true;
    Parts chorus;
    chorus.kick = chorus.snare = chorus.hats = chorus.bass = chorus.lead = true;
    Parts breakdown;
    breakdown.bass = breakdown.pad = breakdown.snareRoll = true;
    Parts outro;
    outro.bass = outro.pad = outro.fadeOut = true;
    outro.padVolume = 32;

    TrackerPattern first = Compose(in, intro);
    first.cells[0][0] = TrackerNote{0, 0, kEffectSpeed, 6};   // 6 ticks a row at 125 BPM: 0.12 s
    const int nIntro = module.AddPattern(first);
    const int nBuild = module.AddPattern(Compose(in, build));
    const int nVerse = module.AddPattern(Compose(in, verse));
    const int nChorus = module.AddPattern(Compose(in, chorus));
    const int nBreak = module.AddPattern(Compose(in, breakdown));
    const int nOutro = module.AddPattern(Compose(in, outro));
    for (int pattern : {nIntro, nBuild, nVerse, nChorus, nBreak, nVerse, nChorus, nOutro}) {
        module.AppendOrder(pattern);
    }
    if (!module.Write(argv[1])) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
