// EncoderThread.h: CEncoderThread, the encoder fed from a bounded queue on a thread of its
// own, so that the renderer waits for it only when the queue is full.
//
// A fixed set of frames circulates: the renderer takes a free one, fills it and submits it;
// the thread encodes it and puts it back. Each frame stands for one read-back slot, whose
// mapped picture it carries, with the sound that belongs to that picture.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CCaptureEncoder;

struct CapturedFrame {
    int slot = 0;                     // its read-back slot
    const uint8_t* picture = nullptr; // BGRA, bottom row first, while the slot is mapped
    std::vector<int16_t> samples;     // interleaved stereo
};

class CEncoderThread {
public:
    // The encoder is open and is used only by the thread until Finish. Frames carry the
    // slots 0 to nFrames - 1.
    CEncoderThread(CCaptureEncoder& encoder, int nFrames);
    ~CEncoderThread();
    CEncoderThread(const CEncoderThread&) = delete;
    CEncoderThread& operator=(const CEncoderThread&) = delete;

    // A frame to fill; blocks while every frame is queued or being encoded.
    std::unique_ptr<CapturedFrame> TakeFree();
    void Submit(std::unique_ptr<CapturedFrame> pFrame);
    // Returns once everything submitted is encoded, so that every slot is back.
    void WaitUntilIdle();
    // False once the encoder has failed; frames submitted after that are not encoded.
    bool IsHealthy() const;
    // Stops the thread, then completes the files.
    bool Finish(std::string* pError);

private:
    void Work();

    CCaptureEncoder& m_encoder;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<CapturedFrame>> m_queue;
    std::vector<std::unique_ptr<CapturedFrame>> m_free;
    bool m_bBusy = false;
    bool m_bFinishing = false;
    bool m_bFailed = false;
    std::thread m_thread;
};
