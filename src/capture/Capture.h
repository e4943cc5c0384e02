// Capture.h: CCapture, a production rendered to a video file, frame by frame, with its sound.
//
// The capture subsystem. It owns the frame-counter clock the demo runs on (FrameClock.h),
// reads every finished frame back (FrameReadback.h), mixes the sound that belongs to it
// offline (platform/audio/OfflineOutput.h) and hands both to the encoder's thread
// (EncoderThread.h, CaptureEncoder.h), which writes the format the name asks for
// (CaptureFormat.h). Progress goes to standard error (CaptureProgress.h).
//
// Its life, driven by the application shell around CDemo::Run:
//   Prepare    before plugins and script: the name's format, the FFmpeg build's encoders,
//              off-screen surfaces instead of windows, sound mixed offline;
//   Open       once the script tells the size and length: the files and encoders;
//   OnFrameEnd every frame, before the swap: mix, read back (and hand over to the
//              encoder), advance the clock, and request the quit after the last frame or on
//              Ctrl-C;
//   OnRunEnd   after the main loop, while the render context exists: the last reads;
//   Finish     the files completed, so that what was captured plays; the summary.
// Every failure before the first frame is one message, returned in the error text.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "capture/CaptureEncoder.h"
#include "capture/CaptureProgress.h"
#include "capture/EncoderThread.h"
#include "capture/FrameClock.h"
#include "capture/FrameReadback.h"

class CDemo;

class CCapture {
public:
    // The sound system's device rate: the offline mix runs at it.
    static constexpr int kSampleRate = 44100;

    // nQuality: H.264's constant quality (0 lossless to 51), where the format is not lossless.
    CCapture(const std::string& strPath, int nFps, int nQuality);
    ~CCapture();
    CCapture(const CCapture&) = delete;
    CCapture& operator=(const CCapture&) = delete;

    bool Prepare(std::string* pError);
    bool Open(int nWidth, int nHeight, float fDemoStart, float fDemoLength, std::string* pError);

    CDemoClock& GetClock() { return m_clock; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int64_t GetTotalFrames() const { return m_nTotalFrames; }

    void OnFrameEnd(CDemo& demo);
    void OnRunEnd();
    bool Finish(std::string* pError);

private:
    uint64_t WrittenBytes() const;

    std::string m_strPath;
    int m_nFps;
    int m_nQuality;
    const CaptureFormat* m_pFormat = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int64_t m_nTotalFrames = 0;
    int64_t m_nFramesDone = 0;
    CFrameClock m_clock;
    CCaptureEncoder m_encoder;
    std::unique_ptr<CEncoderThread> m_pThread;
    std::unique_ptr<CFrameReadback> m_pReadback; // feeds m_pThread
    CCaptureProgress m_progress;
    std::chrono::steady_clock::time_point m_firstFrame;
    bool m_bStarted = false;
};
