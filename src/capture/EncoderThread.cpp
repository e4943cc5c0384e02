// EncoderThread.cpp: the queue and the encoding thread.
#include "capture/EncoderThread.h"

#include "capture/CaptureEncoder.h"

// Encodes captured frames on a separate thread while a fixed set of them circulates between m_free
// and m_queue. TakeFree waits for a free frame, Submit queues it, and Work encodes it and returns
// it to m_free, so the number of frames bounds the memory used. m_lock guards the free list and
// both flags; the queue has its own lock. The thread starts last, once the free list it shares is
// filled.
CEncoderThread::CEncoderThread(CCaptureEncoder& encoder, int nFrames) : m_encoder(encoder)
{
    for (int i = 0; i < nFrames; ++i) {
        m_free.push_back(std::make_unique<CapturedFrame>());
    }
    m_thread = std::thread(&CEncoderThread::Work, this);
}

CEncoderThread::~CEncoderThread()
{
    std::string ignored;
    Finish(&ignored);
}

std::unique_ptr<CapturedFrame> CEncoderThread::TakeFree()
{
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [&] { return !m_free.empty(); });
    std::unique_ptr<CapturedFrame> frame = std::move(m_free.back());
    m_free.pop_back();
    return frame;
}

void CEncoderThread::Submit(std::unique_ptr<CapturedFrame> pFrame)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_bFailed || m_bFinishing) {
            m_free.push_back(std::move(pFrame));
            return;
        }
    }
    m_queue.Put(std::move(pFrame));
}

bool CEncoderThread::IsHealthy() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return !m_bFailed;
}

bool CEncoderThread::Finish(std::string* pError)
{
    // After the first call the thread is no longer joinable, so the destructor's call does nothing
    // when Finish was called before.
    if (!m_thread.joinable()) {
        return true;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bFinishing = true;
    }
    // Closing lets Work drain the queued frames and end; only after the join may this thread use
    // the encoder.
    m_queue.Close();
    m_thread.join();
    return m_encoder.Finish(pError) && !m_bFailed;
}

// Once the encoder has failed, the frames still queued go back unencoded.
void CEncoderThread::Work()
{
    while (std::unique_ptr<CapturedFrame> frame = m_queue.Take()) {
        // The chain stops at the first failure. samples.size() counts both channels, so 1600
        // values are 800 stereo frames.
        const bool encoded = IsHealthy() && frame->read && m_encoder.WriteVideo(frame->picture.data()) &&
                             m_encoder.WriteAudio(frame->samples.data(), static_cast<int>(frame->samples.size() / 2));
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_free.push_back(std::move(frame));
            m_bFailed = m_bFailed || !encoded;
        }
        m_changed.notify_all();
    }
}
