// CaptureEncoder.h: CCaptureEncoder, the pictures and the sound of a capture encoded and
// written through FFmpeg's libraries.
//
// Open does everything that can fail for want of an encoder, a size the encoder takes or a
// writable file, so that a capture that cannot be written fails before anything is drawn.
// Then pictures (one per video frame, in order) and sound (any number of samples at a
// time) go in; Finish drains the encoders and completes the files, so that what was written
// plays. One thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "capture/CaptureFormat.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVStream;
struct SwsContext;

class CCaptureEncoder {
public:
    CCaptureEncoder() = default;
    ~CCaptureEncoder();
    CCaptureEncoder(const CCaptureEncoder&) = delete;
    CCaptureEncoder& operator=(const CCaptureEncoder&) = delete;

    // Whether this FFmpeg build has the format's muxers and encoders.
    static bool IsAvailable(const CaptureFormat& format, std::string* pError);

    // nQuality: x264's constant rate factor (0 lossless to 51), for H.264 only.
    bool Open(const CaptureFormat& format, const std::string& strPath, int nWidth, int nHeight, int nFps,
              int nQuality, int nSampleRate, std::string* pError);
    // One picture: BGRA rows of the open size, the bottom row first (as OpenGL reads them).
    bool WriteVideo(const uint8_t* pBgra);
    // Interleaved stereo 16-bit frames.
    bool WriteAudio(const int16_t* pSamples, int nFrames);
    bool Finish(std::string* pError);

private:
    struct Output {
        AVFormatContext* pFormat = nullptr;
        bool bHeaderWritten = false;
    };
    struct Encoder {
        AVCodecContext* pCodec = nullptr;
        AVStream* pStream = nullptr;
        Output* pOutput = nullptr;
    };

    bool OpenOutput(Output& output, const char* szMuxer, const std::string& strFile, std::string* pError);
    bool OpenVideo(const CaptureFormat& format, int nWidth, int nHeight, int nFps, int nQuality,
                   std::string* pError);
    bool OpenAudio(const CaptureFormat& format, int nSampleRate, std::string* pError);
    bool WriteHeader(Output& output, const std::string& strFile, std::string* pError);
    bool Encode(Encoder& encoder, AVFrame* pFrame);
    bool EncodeAudioFrame(int nFrames);
    void Release();

    Output m_videoOutput;
    Output m_audioOutput; // unused when the sound goes into the video's file
    Encoder m_video;
    Encoder m_audio;
    SwsContext* m_pConverter = nullptr;
    AVFrame* m_pPicture = nullptr;
    AVFrame* m_pReadPicture = nullptr; // wraps the read-back pixels, owns none
    AVFrame* m_pSound = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nAudioFrameSize = 0;
    int64_t m_nPictures = 0;
    int64_t m_nSamplesEncoded = 0;
    std::vector<int16_t> m_pendingSamples; // interleaved, less than one audio frame's worth
    bool m_bFailed = false;
};
