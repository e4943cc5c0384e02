// FrameQueue.cpp: the hand-over between two of the capture's threads.
#include "capture/FrameQueue.h"

#include "capture/EncoderThread.h"

// Passes frame ownership between threads, first in, first out: Put appends and wakes a waiter,
// Take blocks until there is a frame or the queue is closed, and Close wakes all waiters.
void CFrameQueue::Put(std::unique_ptr<CapturedFrame> pFrame)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_frames.push_back(std::move(pFrame));
    }
    m_changed.notify_one();
}

std::unique_ptr<CapturedFrame> CFrameQueue::Take()
{
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [&] { return !m_frames.empty() || m_bClosed; });
    // Empty here means closed too; frames left at closing are still handed out first.
    if (m_frames.empty()) {
        return nullptr;
    }
    std::unique_ptr<CapturedFrame> frame = std::move(m_frames.front());
    m_frames.pop_front();
    return frame;
}

void CFrameQueue::Close()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bClosed = true;
    }
    m_changed.notify_all();
}
