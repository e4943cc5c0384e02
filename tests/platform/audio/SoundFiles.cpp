// SoundFiles.cpp: tracker, MIDI and encoded sine files built in memory, temporary folders,
// and the disk audio driver's output read back.
#include "platform/audio/SoundFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "TestSystem.h"

namespace soundfiles {

namespace {

// Builds the test sounds and reads back what the device wrote. The tracker and MIDI files are put
// together byte by byte with the small Put helpers, which append to a growing buffer, so fields
// must be written in file order. The encoded sines come from running ffmpeg in a temporary folder
// and are kept for the life of the process. DiskAudio points SDL at a file in a folder of its own
// through the environment, so it must exist before the device is opened; its samples then go to
// AudibleSeconds for measuring.
void PutBigEndian16(Bytes& out, unsigned value)
{
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value));
}

// The high half goes first: 96 becomes 00 00 00 60.
void PutBigEndian32(Bytes& out, uint32_t value)
{
    PutBigEndian16(out, value >> 16);
    PutBigEndian16(out, value & 0xFFFF);
}

// Writes exactly width bytes: short text is filled up with zeros, longer text is cut, and no
// terminator is added. "MThd" at width 4 is therefore just its four letters.
void PutText(Bytes& out, const char* text, size_t width)
{
    const size_t length = std::strlen(text);
    for (size_t i = 0; i < width; ++i)
        out.push_back(i < length ? static_cast<unsigned char>(text[i]) : 0);
}

} // namespace

Bytes TinyMod()
{
    // The format counts sample lengths in 16-bit words, so this is 32 bytes of sound.
    constexpr unsigned kSampleWords = 16;
    Bytes mod;
    PutText(mod, "orbelune tune", 20);
    // The format has 31 sample headers of 30 bytes each, used or not. Dropping one would move the
    // "M.K." mark from offset 1080, where players look for it.
    for (int sample = 1; sample <= 31; ++sample) {
        PutText(mod, sample == 1 ? "square" : "", 22);
        PutBigEndian16(mod, sample == 1 ? kSampleWords : 0);
        mod.push_back(0);                     // finetune
        mod.push_back(sample == 1 ? 64 : 0);  // volume
        PutBigEndian16(mod, 0);               // loop start
        // A loop as long as the sample keeps the square sounding until the song ends; a length of
        // one word is the format's way to say "no loop".
        PutBigEndian16(mod, sample == 1 ? kSampleWords : 1);
    }
    mod.push_back(1);   // song length
    mod.push_back(127); // restart
    for (int order = 0; order < 128; ++order)
        mod.push_back(0);
    PutText(mod, "M.K.", 4);
    // The pattern is stored in full, 64 * 4 * 4 = 1024 bytes, although only rows 0 to 7 play. At
    // the default speed of six 20 ms ticks a row, those eight rows last 0.96 s.
    for (int row = 0; row < 64; ++row) {
        for (int channel = 0; channel < 4; ++channel) {
            unsigned char cell[4] = {0, 0, 0, 0};
            if (channel == 0 && row == 0) {
                const unsigned period = 214; // C-3
                cell[0] = static_cast<unsigned char>(period >> 8);
                cell[1] = static_cast<unsigned char>(period & 0xFF);
                // The upper four bits are the low part of the sample number and the lower four the
                // effect.
                cell[2] = 0x10; // sample 1, no effect
            }
            if (channel == 1 && row == 7)
                cell[2] = 0x0D; // pattern break: the song ends after row 7
            mod.insert(mod.end(), cell, cell + 4);
        }
    }
    // Samples are signed bytes: 16 of +96, then 16 of -96, make one cycle. At period 214 a PAL
    // Amiga plays about 16574 bytes a second, which gives a tone near 518 Hz.
    for (unsigned i = 0; i < 2 * kSampleWords; ++i)
        mod.push_back(i < kSampleWords ? 0x60 : 0xA0);
    return mod;
}

Bytes TinyMidi()
{
    const unsigned char events[] = {
        0x00, 0xC0, 0x00,       // program: acoustic grand piano
        0x00, 0x90, 0x48, 0x64, // note on C5
        0x60, 0x80, 0x48, 0x40, // 96 ticks later (half a second at 120 bpm): note off
        0x00, 0xFF, 0x2F, 0x00, // end of track
    };
    Bytes midi;
    PutText(midi, "MThd", 4);
    PutBigEndian32(midi, 6);
    PutBigEndian16(midi, 0);  // format 0
    PutBigEndian16(midi, 1);  // one track
    PutBigEndian16(midi, 96); // ticks per quarter note
    PutText(midi, "MTrk", 4);
    PutBigEndian32(midi, sizeof events);
    midi.insert(midi.end(), events, events + sizeof events);
    return midi;
}

Bytes MidiNoteTrain(int nNotes, int nSlowFrom)
{
    // Writes a MIDI variable-length number: seven bits a byte, highest group first, the top bit
    // set on each byte but the last. The groups are gathered lowest first and written out
    // backwards, so 384 gives 83 00. The do loop makes zero still yield one byte. Four groups fit,
    // so values must stay below 2^28.
    const auto putQuantity = [](Bytes& out, uint32_t value) {
        unsigned char bytes[4];
        int n = 0;
        do {
            bytes[n++] = static_cast<unsigned char>(value & 0x7F);
            value >>= 7;
        } while (value != 0);
        while (n-- > 0)
            out.push_back(static_cast<unsigned char>(bytes[n] | (n > 0 ? 0x80 : 0)));
    };
    const auto putTrack = [](Bytes& out, const Bytes& events) {
        PutText(out, "MTrk", 4);
        PutBigEndian32(out, static_cast<uint32_t>(events.size()));
        out.insert(out.end(), events.begin(), events.end());
    };
    // The tempo track: 120 bpm, then 60 bpm at the quarter of note nSlowFrom.
    Bytes tempo = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    putQuantity(tempo, static_cast<uint32_t>(96 * nSlowFrom));
    // Starts without a delta time, because the quantity just written is it. The tempos are
    // microseconds per quarter note: 07 A1 20 is 500000 and 0F 42 40 is 1000000.
    tempo.insert(tempo.end(), {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x00, 0xFF, 0x2F, 0x00});
    // The notes: on for a sixteenth, then silent up to the next quarter (running status).
    Bytes notes = {0x00, 0xC0, 0x00};
    for (int k = 0; k < nNotes; ++k) {
        // Each note sounds for 24 ticks (0x18), so 72 more reach the next quarter at 96; note k
        // therefore starts at tick 96 * k.
        putQuantity(notes, k == 0 ? 0 : 72);
        // The second 0x48 has no status byte and reuses the note-on; its velocity of 0 ends the
        // note.
        notes.insert(notes.end(), {0x90, 0x48, 0x64, 0x18, 0x48, 0x00});
    }
    notes.insert(notes.end(), {0x48, 0xFF, 0x2F, 0x00});

    Bytes midi;
    PutText(midi, "MThd", 4);
    PutBigEndian32(midi, 6);
    PutBigEndian16(midi, 1);  // format 1
    PutBigEndian16(midi, 2);  // two tracks
    PutBigEndian16(midi, 96); // ticks per quarter note
    putTrack(midi, tempo);
    putTrack(midi, notes);
    return midi;
}

// Quarters last 0.5 s up to note nSlowFrom and 1 s after it. With nSlowFrom 4, note 4 starts at
// 2.0 s and note 6 at 4.0 s.
double MidiNoteTrainOnset(int k, int nSlowFrom)
{
    return k <= nSlowFrom ? 0.5 * k : 0.5 * nSlowFrom + (k - nSlowFrom);
}

Bytes TinyRmid()
{
    const Bytes midi = TinyMidi();
    auto putLittle32 = [](Bytes& out, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
    Bytes rmid;
    PutText(rmid, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for the form type, 8 for the data chunk's
    // header, then the 37 bytes of MIDI, 49 in all.
    putLittle32(rmid, static_cast<uint32_t>(4 + 8 + midi.size()));
    PutText(rmid, "RMID", 4);
    PutText(rmid, "data", 4);
    putLittle32(rmid, static_cast<uint32_t>(midi.size()));
    rmid.insert(rmid.end(), midi.begin(), midi.end());
    return rmid;
}

Bytes EncodedSine(const std::string& extension, double seconds, int frequency)
{
    // Shared by all calls in the process, so each sound is encoded once. A failed encoding is kept
    // too, as an empty result, and is not tried again.
    static std::map<std::string, Bytes> made;
    const std::string key = extension + "/" + std::to_string(seconds) + "/" + std::to_string(frequency);
    if (auto found = made.find(key); found != made.end())
        return found->second;
    // A key may carry a note after a space. The codec text then adds encoder options, while the
    // file name uses only the part before the space, so "mp3 without Xing" still writes sine.mp3.
    // A key not listed here makes at() throw.
    static const std::map<std::string, std::string> codecs = {
        {"wav", "pcm_s16le"}, {"mp3", "libmp3lame"}, {"mp2", "mp2"}, {"ogg", "libvorbis"}, {"wma", "wmav2"},
        {"mp3 without Xing", "libmp3lame -write_xing 0"}};
    const std::string folder = MakeTempDir();
    const std::string path = folder + "/sine." + extension.substr(0, extension.find(' '));
    char command[512];
    std::snprintf(command, sizeof command,
                  "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=%d:duration=%g:sample_rate=44100 "
                  "-ac 2 -c:a %s '%s'",
                  frequency, seconds, codecs.at(extension).c_str(), path.c_str());
    const bool encoded = std::system(command) == 0;
    Bytes file = encoded ? ReadWholeFile(path) : Bytes{};
    RemoveTempDir(folder);
    return made[key] = file;
}

int64_t FramesDecodedByFfmpeg(const Bytes& file, const std::string& extension)
{
    const std::string folder = MakeTempDir();
    const std::string path = folder + "/sound." + extension.substr(0, extension.find(' '));
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before ffmpeg opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
    const std::string command = "ffmpeg -nostdin -v error -i '" + path + "' -f s16le -ac 2 -ar 44100 -";
    int64_t bytes = -1;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[65536];
        bytes = 0;
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            bytes += static_cast<int64_t>(got);
        // Output may have arrived before ffmpeg failed, so a bad exit status discards the count
        // instead of returning a partial one.
        if (pclose(pipe) != 0)
            bytes = -1;
    }
    RemoveTempDir(folder);
    // The requested output is 16-bit stereo, 4 bytes a frame; -1 stays apart from 0, which means a
    // run that decoded nothing.
    return bytes < 0 ? -1 : bytes / 4;
}

bool HaveSoundfont()
{
    const char* chosen = std::getenv("ORBELUNE_SOUNDFONT");
    // getenv gives null when the variable is unset, so the pointer is tested before it is read or
    // used as a path.
    for (const char* path : {chosen, "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                             "/usr/share/sounds/sf3/default-GM.sf3"})
        if (path && *path && std::ifstream(path).good())
            return true;
    return false;
}

Bytes Truncated(const Bytes& file, size_t size)
{
    // The cut is limited to the file's own size, so a larger size returns the whole file.
    return Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min(size, file.size())));
}

std::string MakeTempDir()
{
    return MakeTemporaryFolder("orbelune-sound-");
}

void RemoveTempDir(const std::string& path)
{
    std::error_code ignored;
    // The overload with an error code is used because the destructor of DiskAudio comes through
    // here and must not throw.
    if (!path.empty())
        std::filesystem::remove_all(path, ignored);
}

Bytes ReadWholeFile(const std::string& path)
{
    // A file that cannot be opened gives an empty result, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The path is built from m_folder, so the class must declare m_folder before m_path.
DiskAudio::DiskAudio() : m_folder(MakeTempDir()), m_path(m_folder + "/output.raw")
{
    SetTestEnvironment("SDL_AUDIODRIVER", "disk");
    SetTestEnvironment("SDL_DISKAUDIOFILE", m_path.c_str());
}

DiskAudio::~DiskAudio() { RemoveTempDir(m_folder); }

std::vector<int16_t> DiskAudio::Samples() const
{
    const Bytes raw = ReadWholeFile(m_path);
    // Halving rounds down, so an odd last byte is dropped and the copy stays inside both buffers.
    std::vector<int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    return samples;
}

double AudibleSeconds(const std::vector<int16_t>& samples, int nRate, int nThreshold)
{
    // Starting past the end marks "nothing found": if no sample is loud enough, first stays above
    // last and the result is 0.
    size_t first = samples.size();
    size_t last = 0;
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::abs(samples[i]) > nThreshold) {
            first = std::min(first, i);
            last = i;
        }
    // Indexes count left and right samples in turn, so the distance is halved to get frames: 88200
    // at 44100 Hz is one second. Silence between the first and last loud samples counts as well.
    return first > last ? 0.0 : static_cast<double>(last - first) / 2 / nRate;
}

} // namespace soundfiles
