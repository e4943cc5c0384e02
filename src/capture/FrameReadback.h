// FrameReadback.h: CFrameReadback, the picture of every finished frame read back into the
// frame's memory and the frame submitted to the encoder's thread, in order.
//
// On off-screen surfaces that allow it (OffscreenSurfaces.h) the renderer hands each picture
// over as it finishes and draws on into the next surface, while a thread of this class reads
// the picture once drawn: the renderer never waits for its pictures to be drawn and read.
// Elsewhere a picture is read at once on the render thread, which waits for it. Needs the
// render context current on the calling thread.
#pragma once

#include <memory>
#include <thread>

#include "capture/EncoderThread.h"
#include "capture/FrameQueue.h"

class CFrameReadback {
public:
    explicit CFrameReadback(CEncoderThread& encoder) : m_encoder(encoder) {}
    ~CFrameReadback() { Stop(); }
    CFrameReadback(const CFrameReadback&) = delete;
    CFrameReadback& operator=(const CFrameReadback&) = delete;

    void Start(int nWidth, int nHeight);
    // Reads the picture just drawn into the frame, then submits it.
    void Read(std::unique_ptr<CapturedFrame> pFrame);
    // Returns once every frame is submitted.
    void Stop();

private:
    void ReadOnThread();

    CEncoderThread& m_encoder;
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bStarted = false;
    bool m_bOnThread = false;
    CFrameQueue m_handedOver; // picture handed over, not yet read
    std::thread m_thread;
};
