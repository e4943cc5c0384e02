// SoundFuzz.h: what the sound decoder targets share: a decoder made from the input is played,
// sought and played again for a bounded number of frames, as the mixer and the modules do.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/audio/decoder.h"

namespace soundfuzz {

constexpr int kRate = 44100;

// At most this many frames are rendered from each position: a fuzzed file can be endless.
constexpr int kFramesPerPosition = 4 * 4096;

inline void PlaySome(audio::Decoder& decoder)
{
    static float frames[2 * 4096];
    for (int done = 0; done < kFramesPerPosition;) {
        const int got = decoder.Render(frames, 4096);
        if (got < 0 || got > 4096)
            std::abort();
        if (got < 4096)
            break;
        done += got;
    }
}

// Plays from the start, from the middle and from just before the end; of a sound that does
// not tell its length (MIDI), from a second and from a minute in.
inline void Exercise(std::unique_ptr<audio::Decoder> decoder)
{
    if (!decoder)
        return;
    (void)decoder->GetName();
    decoder->Prebuffer();
    PlaySome(*decoder);
    const int64_t nLength = decoder->GetLength();
    if (nLength < -1)
        std::abort();
    const bool bKnown = nLength >= 0;
    for (int64_t nFrame : {bKnown ? nLength / 2 : kRate, bKnown ? nLength - 100 : 60 * int64_t(kRate), int64_t(0)}) {
        if (nFrame >= 0 && decoder->Seek(nFrame))
            PlaySome(*decoder);
    }
}

} // namespace soundfuzz
