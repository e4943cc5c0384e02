// midi.h: standard MIDI files (plain or in a RIFF RMID wrapper) rendered by FluidSynth.
//
// The General MIDI soundfont is the file named by ORBELUNE_SOUNDFONT, otherwise the first of
// the usual system paths that exists (none in a build without FluidSynth). Seeks go to any
// time up to the last event, through the file's tempo changes.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/decoder.h"

namespace audio {

bool LooksLikeMidi(const void* pData, size_t nSize);
std::string FindSoundfont();
// Null when the data is no MIDI file or no soundfont can be loaded.
std::unique_ptr<Decoder> CreateMidiDecoder(const void* pData, size_t nSize, int nRate);

} // namespace audio
