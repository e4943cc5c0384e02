// AudioLibrary.h: the audio-library functions the sound modules call, nothing more.
//
// The names, signatures, flag values and error codes are the library's published ones, so
// the sound subsystem is written once against them. On Linux they are implemented here:
// output through SDL2, our own mixer (any number of channels), tracker music through
// libopenmpt, MIDI through FluidSynth, sampled streams through FFmpeg, all read from
// memory the caller keeps alive while the handle exists.
//
// Built as one shared library, as the library it stands in for is one: the player and every
// plugin library reach the same device and the same channels.
//
// Channel data is always in the output format: the device rate, stereo, 16-bit, so byte
// positions are frames * 4. Every call sets the code BASS_ErrorGetCode returns (per
// thread). Call from one thread; mixing runs on the output's own thread.
#pragma once

#include <cstdint>

#include "platform/win32/Win32Types.h"

// The library exports its functions; whoever links it imports them.
#if defined(_WIN32) && defined(ORB_BUILDING_AUDIO_LIBRARY)
#define BASS_API __declspec(dllexport)
#elif defined(_WIN32)
#define BASS_API __declspec(dllimport)
#else
#define BASS_API __attribute__((visibility("default")))
#endif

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
BASS_API BOOL BASS_Init(int device, DWORD freq, DWORD flags, HWND win);
BASS_API BOOL BASS_Start();
BASS_API BOOL BASS_Free();
BASS_API BOOL BASS_SetVolume(DWORD volume);
BASS_API DWORD BASS_GetVolume();
BASS_API BOOL BASS_SetGlobalVolumes(int musvol, int samvol, int strvol);
BASS_API int BASS_ErrorGetCode();

// Music (tracker and MIDI)
BASS_API HMUSIC BASS_MusicLoad(BOOL mem, void* file, DWORD offset, DWORD length, DWORD flags);
BASS_API void BASS_MusicFree(HMUSIC handle);
BASS_API const char* BASS_MusicGetName(HMUSIC handle);
BASS_API BOOL BASS_MusicPlay(HMUSIC handle);

// Sampled streams
BASS_API HSTREAM BASS_StreamCreateFile(BOOL mem, void* file, DWORD offset, DWORD length, DWORD flags);
BASS_API void BASS_StreamFree(HSTREAM handle);
BASS_API BOOL BASS_StreamPreBuf(HSTREAM handle);
BASS_API BOOL BASS_StreamPlay(HSTREAM handle, BOOL flush, DWORD flags);
BASS_API QWORD BASS_StreamGetLength(HSTREAM handle);

// Channels (music or stream)
BASS_API DWORD BASS_ChannelIsActive(DWORD handle);
BASS_API BOOL BASS_ChannelPause(DWORD handle);
BASS_API BOOL BASS_ChannelResume(DWORD handle);
BASS_API BOOL BASS_ChannelStop(DWORD handle);
BASS_API BOOL BASS_ChannelGetAttributes(DWORD handle, DWORD* freq, DWORD* volume, int* pan);
BASS_API BOOL BASS_ChannelSetAttributes(DWORD handle, int freq, int volume, int pan);
BASS_API QWORD BASS_ChannelGetPosition(DWORD handle);
BASS_API BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos);
BASS_API float BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos);
BASS_API QWORD BASS_ChannelSeconds2Bytes(DWORD handle, float pos);
BASS_API DWORD BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length);

// Not one of the library's calls: the channel's position, in seconds, of the sound heard at
// a moment of the steady clock (nanoseconds; on Linux the performance counter's own count),
// for a demo clock that follows what is heard. FALSE (BASS_ERROR_NOTAVAIL) until the
// channel was mixed after it was last played, paused or moved.
BASS_API BOOL BASS_ChannelGetHeardSeconds(DWORD handle, QWORD nanoseconds, double* seconds);
