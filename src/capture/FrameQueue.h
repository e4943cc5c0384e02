// FrameQueue.h: CFrameQueue, captured frames handed from one thread to another, oldest
// first, until the queue is closed.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

struct CapturedFrame;

class CFrameQueue {
public:
    CFrameQueue() = default;
    CFrameQueue(const CFrameQueue&) = delete;
    CFrameQueue& operator=(const CFrameQueue&) = delete;

    void Put(std::unique_ptr<CapturedFrame> pFrame);
    // The oldest frame, waiting for one; null once the queue is closed and empty.
    std::unique_ptr<CapturedFrame> Take();
    // Frames already put are still taken; Take stops waiting once they are.
    void Close();

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<CapturedFrame>> m_frames;
    bool m_bClosed = false;
};
