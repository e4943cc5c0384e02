// tracker.h: tracker music (mod, s3m, xm, it and relatives) rendered by libopenmpt.
#pragma once

#include <memory>

#include "platform/audio/decoder.h"

namespace audio {

// Null when the data is no tracker module of a kind the library plays.
std::unique_ptr<Decoder> CreateTrackerDecoder(const void* pData, size_t nSize, int nRate);

} // namespace audio
