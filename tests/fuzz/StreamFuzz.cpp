// Sampled streams (wav, mp2, mp3, ogg, wma and the other containers the stream decoder takes)
// decoded from memory.
// Each input is played from the start, the middle and the end; nothing may crash, hang, read
// out of bounds or leak.
#include "SoundFuzz.h"
#include "platform/audio/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    soundfuzz::Exercise(audio::CreateStreamDecoder(data, size, soundfuzz::kRate));
    return 0;
}
