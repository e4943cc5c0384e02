// CaptureTestSignals.h: the pictures and tones of the capture tests, shared by the test
// plugin that makes them and the suite that checks them.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

constexpr float kSoundtrackHz = 440.0f;
constexpr float kBeepHz = 1000.0f;

struct TimeColour {
    float r, g, b;
};

inline TimeColour TimeColourOf(float fTime)
{
    return TimeColour{std::fmod(fTime, 4.0f) / 4.0f, fTime - std::floor(fTime), 0.25f};
}

// A 16-bit stereo WAV at 44100 Hz holding a sine of the frequency and amplitude.
inline std::vector<unsigned char> MakeToneWav(float fHz, float fAmplitude, float fSeconds)
{
    const uint32_t frames = static_cast<uint32_t>(fSeconds * 44100.0f);
    const uint32_t dataBytes = frames * 4;
    std::vector<unsigned char> wav;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            wav.push_back(static_cast<unsigned char>(v >> (8 * i)));
        }
    };
    auto put16 = [&](uint16_t v) {
        wav.push_back(static_cast<unsigned char>(v));
        wav.push_back(static_cast<unsigned char>(v >> 8));
    };
    auto text = [&](const char* s) {
        for (int i = 0; i < 4; ++i) {
            wav.push_back(static_cast<unsigned char>(s[i]));
        }
    };
    text("RIFF");
    put32(36 + dataBytes);
    text("WAVE");
    text("fmt ");
    put32(16);
    put16(1);
    put16(2);
    put32(44100);
    put32(44100 * 4);
    put16(4);
    put16(16);
    text("data");
    put32(dataBytes);
    for (uint32_t i = 0; i < frames; ++i) {
        const double value = fAmplitude * std::sin(2.0 * M_PI * fHz * i / 44100.0);
        const auto sample = static_cast<int16_t>(std::lround(value * 32767.0));
        put16(static_cast<uint16_t>(sample));
        put16(static_cast<uint16_t>(sample));
    }
    return wav;
}
