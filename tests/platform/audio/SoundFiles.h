// SoundFiles.h: small sound files the audio and sound suites play, made on the spot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundfiles {

using Bytes = std::vector<unsigned char>;

// A four-channel module titled "orbelune tune": one looping square-wave note for eight rows
// at speed 6, tempo 125 (0.96 s), then the song ends.
Bytes TinyMod();
constexpr double kTinyModSeconds = 0.96;

// A standard MIDI file, format 0: one half-second piano note, C5.
Bytes TinyMidi();
// The same wrapped as RIFF RMID.
Bytes TinyRmid();

// A standard MIDI file, format 1 (tempo track and note track, 96 ticks a quarter): a short
// piano note on every quarter, nNotes of them, at 120 bpm up to note nSlowFrom and at 60 bpm
// from there (a tempo change on that note), ending a quarter after the last note.
Bytes MidiNoteTrain(int nNotes, int nSlowFrom);
// When note k of that file is struck, in seconds.
double MidiNoteTrainOnset(int k, int nSlowFrom);

// A stereo 44100 Hz sine made at build time by ffmpeg's encoders (tests/fixtures): extension
// "wav", "mp3", "mp2", "ogg" or "wma", or "mp3 without Xing" (no Xing/Info header); 0.3, 0.5,
// 1 or 2 seconds of 440 or 1000 Hz. Cached per process.
Bytes EncodedSine(const std::string& extension, double seconds, int frequency);

// The stereo frames ffmpeg's command line decoded from that sine at 44100 Hz: a full decode
// by the reference tool, for lengths to be compared with. -1 when it is missing.
int64_t FramesDecodedByFfmpeg(const std::string& extension, double seconds, int frequency);

// Whether MIDI music plays: the build has its synthesizer (FluidSynth) and a General MIDI
// soundfont is where the MIDI player looks (fluid-soundfont-gm).
bool HaveSoundfont();

Bytes Truncated(const Bytes& file, size_t size);

// A fresh directory under the system's temporary folder, and its removal.
std::string MakeTempDir();
void RemoveTempDir(const std::string& path);
Bytes ReadWholeFile(const std::string& path);

// SDL's "disk" driver pointed at a file in a fresh temporary folder while the object lives:
// the device writes what the mixer plays there in real time, so a suite hears what a
// listener would. Construct it before the device opens.
class DiskAudio {
public:
    DiskAudio();
    ~DiskAudio();
    DiskAudio(const DiskAudio&) = delete;
    DiskAudio& operator=(const DiskAudio&) = delete;

    // What the device has written so far: 16-bit samples, left and right interleaved.
    std::vector<int16_t> Samples() const;

private:
    std::string m_folder;
    std::string m_path;
};

// Seconds of stereo frames at nRate from the first to the last sample louder than nThreshold.
double AudibleSeconds(const std::vector<int16_t>& samples, int nRate, int nThreshold = 300);

} // namespace soundfiles
