// EncoderThread.h: CEncoderThread, the encoder fed from a bounded queue on a thread of its
// own, so that the renderer waits for it only when the queue is full.
//
// Frames are handed over in order, each with the sound that belongs to it. Their buffers
// come back to a free list once encoded, so a steady capture allocates nothing.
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
    std::vector<uint8_t> pixels;   // BGRA, bottom row first
    std::vector<int16_t> samples;  // interleaved stereo
};

class CEncoderThread {
public:
    // The encoder is open and is used only by the thread until Finish.
    CEncoderThread(CCaptureEncoder& encoder, size_t nQueueLength);
    ~CEncoderThread();
    CEncoderThread(const CEncoderThread&) = delete;
    CEncoderThread& operator=(const CEncoderThread&) = delete;

    // A frame to fill: from the free list, or new while fewer than the queue's length exist.
    // Blocks while all are queued (the encoder is behind).
    std::unique_ptr<CapturedFrame> TakeFree();
    void Submit(std::unique_ptr<CapturedFrame> pFrame);
    // False once the encoder has failed; frames submitted after that are dropped.
    bool IsHealthy() const;
    // Encodes what is queued, then completes the files.
    bool Finish(std::string* pError);

private:
    void Work();

    CCaptureEncoder& m_encoder;
    const size_t m_nQueueLength;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<CapturedFrame>> m_queue;
    std::vector<std::unique_ptr<CapturedFrame>> m_free;
    size_t m_nMade = 0;
    bool m_bFinishing = false;
    bool m_bFailed = false;
    std::thread m_thread;
};
