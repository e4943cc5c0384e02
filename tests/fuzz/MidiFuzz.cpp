// MIDI files (plain and RIFF RMID) rendered from memory through a soundfont. Each input is
// played from the start, from a second and a minute in (seeks through its tempo changes) and
// from the start again; nothing may crash, hang, read out of bounds or leak.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "SoundFuzz.h"
#include "TinySoundfont.h"
#include "platform/audio/midi.h"

namespace {

std::string g_soundfontPath;

void RemoveSoundfont()
{
    unlink(g_soundfontPath.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Every input loads the soundfont again: a General MIDI set would cost most of each run.
    // The target's own tiny one serves unless ORBELUNE_SOUNDFONT names another.
    if (const char* chosen = std::getenv("ORBELUNE_SOUNDFONT"); chosen && *chosen)
        return 0;
    char path[] = "/tmp/fuzz_midi-XXXXXX.sf2";
    const int fd = mkstemps(path, 4);
    const std::string font = soundfuzz::CSoundfontWriter().Build();
    if (fd < 0 || write(fd, font.data(), font.size()) != static_cast<ssize_t>(font.size()) || close(fd) != 0) {
        std::fprintf(stderr, "fuzz_midi: the soundfont could not be written to %s\n", path);
        std::exit(1);
    }
    g_soundfontPath = path;
    std::atexit(RemoveSoundfont);
    setenv("ORBELUNE_SOUNDFONT", path, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    soundfuzz::Exercise(audio::CreateMidiDecoder(data, size, soundfuzz::kRate));
    return 0;
}
