// AudioLibrary.h: the audio-library functions the sound modules call, nothing more.
//
// The names, signatures, flag values and error codes are the library's published ones, so
// the sound subsystem is written once against them. On Linux they are implemented here:
// output through SDL2, our own mixer (any number of channels), tracker music through
// libopenmpt, MIDI through FluidSynth, sampled streams through FFmpeg, all read from
// memory the caller keeps alive while the handle exists.
//
// Channel data is always in the output format: the device rate, stereo, 16-bit, so byte
// positions are frames * 4. Every call sets the code BASS_ErrorGetCode returns (per
// thread). Call from one thread; mixing runs on the output's own thread.
#pragma once

#include <cstdint>

#include "platform/win32/Win32Types.h"

typedef uint64_t QWORD;
typedef DWORD HMUSIC;
typedef DWORD HSTREAM;
typedef DWORD HCHANNEL;

// Error codes.
enum {
    BASS_OK = 0,
    BASS_ERROR_MEM = 1,
    BASS_ERROR_FILEOPEN = 2,
    BASS_ERROR_DRIVER = 3,
    BASS_ERROR_HANDLE = 5,
    BASS_ERROR_FORMAT = 6,
    BASS_ERROR_POSITION = 7,
    BASS_ERROR_INIT = 8,
    BASS_ERROR_START = 9,
    BASS_ERROR_ALREADY = 14,
    BASS_ERROR_NOPAUSE = 16,
    BASS_ERROR_ILLTYPE = 19,
    BASS_ERROR_ILLPARAM = 20,
    BASS_ERROR_DEVICE = 23,
    BASS_ERROR_NOPLAY = 24,
    BASS_ERROR_FREQ = 25,
    BASS_ERROR_NOTAVAIL = 37,
    BASS_ERROR_DECODE = 38,
    BASS_ERROR_FILEFORM = 41,
    BASS_ERROR_UNKNOWN = -1
};

// Channel states of BASS_ChannelIsActive.
enum {
    BASS_ACTIVE_STOPPED = 0,
    BASS_ACTIVE_PLAYING = 1,
    BASS_ACTIVE_STALLED = 2,
    BASS_ACTIVE_PAUSED = 3
};

// Flags.
#define BASS_SAMPLE_LOOP 4
#define BASS_MP3_SETPOS 0x20000
#define BASS_MUSIC_LOOP BASS_SAMPLE_LOOP

// Request values of BASS_ChannelGetData: an FFT of 512, 1024 or 2048 samples, giving
// half as many float magnitudes.
#define BASS_DATA_FFT512 0x80000000u
#define BASS_DATA_FFT1024 0x80000001u
#define BASS_DATA_FFT2048 0x80000002u

// Device
BOOL BASS_Init(int device, DWORD freq, DWORD flags, HWND win);
BOOL BASS_Start();
BOOL BASS_Free();
BOOL BASS_SetVolume(DWORD volume);
DWORD BASS_GetVolume();
BOOL BASS_SetGlobalVolumes(int musvol, int samvol, int strvol);
int BASS_ErrorGetCode();

// Music (tracker and MIDI)
HMUSIC BASS_MusicLoad(BOOL mem, void* file, DWORD offset, DWORD length, DWORD flags);
void BASS_MusicFree(HMUSIC handle);
const char* BASS_MusicGetName(HMUSIC handle);
BOOL BASS_MusicPlay(HMUSIC handle);

// Sampled streams
HSTREAM BASS_StreamCreateFile(BOOL mem, void* file, DWORD offset, DWORD length, DWORD flags);
void BASS_StreamFree(HSTREAM handle);
BOOL BASS_StreamPreBuf(HSTREAM handle);
BOOL BASS_StreamPlay(HSTREAM handle, BOOL flush, DWORD flags);
QWORD BASS_StreamGetLength(HSTREAM handle);

// Channels (music or stream)
DWORD BASS_ChannelIsActive(DWORD handle);
BOOL BASS_ChannelPause(DWORD handle);
BOOL BASS_ChannelResume(DWORD handle);
BOOL BASS_ChannelStop(DWORD handle);
BOOL BASS_ChannelGetAttributes(DWORD handle, DWORD* freq, DWORD* volume, int* pan);
BOOL BASS_ChannelSetAttributes(DWORD handle, int freq, int volume, int pan);
QWORD BASS_ChannelGetPosition(DWORD handle);
BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos);
float BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos);
QWORD BASS_ChannelSeconds2Bytes(DWORD handle, float pos);
DWORD BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length);
