// OfflineOutput.h: the output device rendered on demand instead of played, for a capture.
//
// Not part of the library's published interface: the player's own way to take the mix as
// samples. Chosen before BASS_Init, the device then opens no sound card; every channel,
// the soundtrack's and those plugins play, is mixed only when RenderOfflineOutput asks, so
// the samples of each video frame are exactly those that belong to it.
#pragma once

#include <cstdint>

#include "platform/audio/AudioLibrary.h"

namespace audio {

// Takes effect at the next BASS_Init; false plays through the sound card again.
BASS_API void SetOfflineOutput(bool bOffline);

// The next nFrames stereo 16-bit frames of the mix at the device's rate; silence while no
// device is open.
BASS_API void RenderOfflineOutput(int16_t* pOut, int nFrames);

} // namespace audio
