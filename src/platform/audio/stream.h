// stream.h: sampled streams (wav, aiff, mp1/2/3, ogg, wma/asf) decoded by FFmpeg from memory.
//
// Streams are decoded as they play. Seeking is exact to the frame: the decoder lands at a
// packet before the target and discards up to it. The length is exact: MPEG audio and PCM
// count it from the packets' headers at load, without decoding; other containers, whose
// packet durations are estimates, are decoded once at load to count it.
#pragma once

#include <memory>

#include "platform/audio/decoder.h"

namespace audio {

// Null when the data is no stream of a container the library plays, or its first audio
// cannot be decoded.
std::unique_ptr<Decoder> CreateStreamDecoder(const void* pData, size_t nSize, int nRate);

} // namespace audio
