// EncoderThread.h: CEncoderThread, the encoder fed from a bounded queue on a thread of its
// own, so that the renderer waits for it only when the queue is full.
//
// A fixed set of frames circulates: the renderer takes a free one, fills it and submits it;
// the thread encodes it and puts it back. A frame carries its picture, read back into its
// own memory, with the sound that belongs to that picture.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "capture/FrameQueue.h"

class CCaptureEncoder;

struct CapturedFrame {
    std::vector<uint8_t> picture; // BGRA, bottom row first
    bool read = false;            // whether the picture could be read
    std::vector<int16_t> samples; // interleaved stereo
};

class CEncoderThread {
public:
    // The encoder is open and is used only by the thread until Finish; nFrames circulate.
    CEncoderThread(CCaptureEncoder& encoder, int nFrames);
    ~CEncoderThread();
    CEncoderThread(const CEncoderThread&) = delete;
    CEncoderThread& operator=(const CEncoderThread&) = delete;

    // A frame to fill; blocks while every frame is queued or being encoded.
    std::unique_ptr<CapturedFrame> TakeFree();
    void Submit(std::unique_ptr<CapturedFrame> pFrame);
    // False once the encoder has failed; frames submitted after that are not encoded.
    bool IsHealthy() const;
    // Stops the thread, then completes the files.
    bool Finish(std::string* pError);

private:
    void Work();

    CCaptureEncoder& m_encoder;
    mutable std::mutex m_lock;
    std::condition_variable m_changed; // a frame came back free
    CFrameQueue m_queue;
    std::vector<std::unique_ptr<CapturedFrame>> m_free;
    bool m_bFinishing = false;
    bool m_bFailed = false;
    std::thread m_thread;
};
