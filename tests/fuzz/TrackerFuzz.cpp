// Tracker modules (mod, s3m, xm, it and relatives) decoded from memory by the tracker decoder.
// Each input is played from the start, the middle and the end; nothing may crash, hang, read
// out of bounds or leak.
#include "SoundFuzz.h"
#include "platform/audio/tracker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    soundfuzz::Exercise(audio::CreateTrackerDecoder(data, size, soundfuzz::kRate));
    return 0;
}
