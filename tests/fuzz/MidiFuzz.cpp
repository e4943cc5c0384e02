// MIDI files (plain and RIFF RMID) rendered from memory through the General MIDI soundfont.
// Each input is played from the start, the middle and the end; nothing may crash, hang, read
// out of bounds or leak.
#include <cstdio>

#include "SoundFuzz.h"
#include "platform/audio/midi.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Without a soundfont every input is refused before it is parsed: nothing would be fuzzed.
    if (audio::FindSoundfont().empty()) {
        std::fprintf(stderr, "fuzz_midi: no General MIDI soundfont (fluid-soundfont-gm, or ORBELUNE_SOUNDFONT)\n");
        std::exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    soundfuzz::Exercise(audio::CreateMidiDecoder(data, size, soundfuzz::kRate));
    return 0;
}
