// stream.h: sampled streams (wav, aiff, mp1/2/3, ogg, wma/asf) decoded by FFmpeg from memory.
//
// Seeking is exact to the frame: the decoder lands before the target and discards up to it,
// and the length is counted from the packets, not estimated from the bit rate.
#pragma once

#include <memory>

#include "platform/audio/decoder.h"

namespace audio {

// Null when the data is no stream of a container the library plays, or its first audio
// cannot be decoded.
std::unique_ptr<Decoder> CreateStreamDecoder(const void* pData, size_t nSize, int nRate);

} // namespace audio
