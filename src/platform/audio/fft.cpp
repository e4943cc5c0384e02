// fft.cpp: the windowed FFT of the newest samples that BASS_ChannelGetData answers.
#include "platform/audio/fft.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace audio {

namespace {

// In-place iterative radix-2 transform; size is a power of two.
void Transform(std::vector<std::complex<float>>& a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
        const std::complex<float> step(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
        for (size_t start = 0; start < n; start += len) {
            std::complex<float> w(1.0f, 0.0f);
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<float> even = a[start + k];
                const std::complex<float> odd = a[start + k + len / 2] * w;
                a[start + k] = even + odd;
                a[start + k + len / 2] = even - odd;
                w *= step;
            }
        }
    }
}

} // namespace

void MagnitudeSpectrum(const float* pSamples, int nSamples, float* pOut)
{
    std::vector<std::complex<float>> data(static_cast<size_t>(nSamples));
    for (int i = 0; i < nSamples; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (nSamples - 1));
        data[static_cast<size_t>(i)] = static_cast<float>(pSamples[i] * hann);
    }
    Transform(data);
    // The Hann window halves a sine's peak, which leaves N / 4 at its bin.
    const float scale = 4.0f / static_cast<float>(nSamples);
    for (int k = 0; k < nSamples / 2; ++k)
        pOut[k] = std::abs(data[static_cast<size_t>(k)]) * scale;
}

} // namespace audio
