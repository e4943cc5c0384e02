// fft.h: the magnitude spectrum BASS_ChannelGetData returns for its FFT requests.
#pragma once

namespace audio {

// nSamples (a power of two) mono samples in, nSamples / 2 magnitudes out. A Hann window is
// applied, and magnitudes are scaled so that a sine of amplitude A peaks at about A.
void MagnitudeSpectrum(const float* pSamples, int nSamples, float* pOut);

} // namespace audio
