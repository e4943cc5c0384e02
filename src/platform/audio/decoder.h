// decoder.h: what the mixer pulls sound from.
//
// A decoder turns one sound file held in memory into stereo float frames at the mixer's
// rate. It is used by one thread at a time (the mixer holds its lock around every call).
#pragma once

#include <cstdint>
#include <string>

namespace audio {

class Decoder {
public:
    virtual ~Decoder() = default;

    // Writes up to nFrames interleaved stereo frames; fewer means the sound has ended.
    virtual int Render(float* pOut, int nFrames) = 0;
    // Moves to an exact frame; false leaves the position where it was.
    virtual bool Seek(int64_t nFrame) = 0;
    // Total frames, or -1 when the format cannot tell.
    virtual int64_t GetLength() const = 0;
    virtual const char* GetName() const { return ""; }
    // Decodes ahead so that the first mix after a start has its data ready.
    virtual void Prebuffer() {}
};

} // namespace audio
