// CaptureFormat.h: what a capture writes, chosen by the name it is given.
//
// ".mp4": H.264 (libx264, yuv420p) with AAC sound; ".mkv": FFV1 with FLAC, both lossless;
// a folder name ending in '/': numbered PNG frames (000000.png, ...) and "sound.wav".
// Names are FFmpeg's: the muxers, encoders and pixel formats its libraries know them by.
#pragma once

#include <string>

struct CaptureFormat {
    const char* szKind;         // for messages: "MP4 (H.264 + AAC)"
    const char* szVideoMuxer;   // the video's container
    const char* szVideoEncoder;
    const char* szPixelFormat;  // what the video encoder is given
    const char* szAudioMuxer;   // null: the sound goes into the video's file
    const char* szAudioEncoder;
    const char* szSampleFormat; // what the audio encoder is given
    bool bLossless;
};

// The format for the name, or null for a name it does not tell (then error says why).
const CaptureFormat* FindCaptureFormat(const std::string& strPath, std::string* pError);

// Where the pictures and the sound go: the file itself, or the folder's frame pattern and
// its "sound.wav".
std::string VideoFileOf(const CaptureFormat& format, const std::string& strPath);
std::string AudioFileOf(const CaptureFormat& format, const std::string& strPath);
