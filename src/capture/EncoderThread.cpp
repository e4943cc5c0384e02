// EncoderThread.cpp: the queue and the encoding thread.
#include "capture/EncoderThread.h"

#include "capture/CaptureEncoder.h"

CEncoderThread::CEncoderThread(CCaptureEncoder& encoder, size_t nQueueLength)
    : m_encoder(encoder), m_nQueueLength(nQueueLength), m_thread(&CEncoderThread::Work, this)
{
}

CEncoderThread::~CEncoderThread()
{
    std::string ignored;
    Finish(&ignored);
}

std::unique_ptr<CapturedFrame> CEncoderThread::TakeFree()
{
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [&] { return !m_free.empty() || m_nMade < m_nQueueLength || m_bFailed; });
    if (!m_free.empty()) {
        std::unique_ptr<CapturedFrame> frame = std::move(m_free.back());
        m_free.pop_back();
        return frame;
    }
    ++m_nMade;
    return std::make_unique<CapturedFrame>();
}

void CEncoderThread::Submit(std::unique_ptr<CapturedFrame> pFrame)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_bFailed || m_bFinishing) {
            m_free.push_back(std::move(pFrame));
            return;
        }
        m_queue.push_back(std::move(pFrame));
    }
    m_changed.notify_all();
}

bool CEncoderThread::IsHealthy() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return !m_bFailed;
}

bool CEncoderThread::Finish(std::string* pError)
{
    if (!m_thread.joinable()) {
        return true;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bFinishing = true;
    }
    m_changed.notify_all();
    m_thread.join();
    const bool finished = m_encoder.Finish(pError);
    return finished && !m_bFailed;
}

void CEncoderThread::Work()
{
    for (;;) {
        std::unique_ptr<CapturedFrame> frame;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            m_changed.wait(guard, [&] { return !m_queue.empty() || m_bFinishing; });
            if (m_queue.empty()) {
                return;
            }
            frame = std::move(m_queue.front());
            m_queue.pop_front();
        }
        const bool encoded = m_encoder.WriteVideo(frame->pixels.data()) &&
                             m_encoder.WriteAudio(frame->samples.data(), static_cast<int>(frame->samples.size() / 2));
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_free.push_back(std::move(frame));
            if (!encoded) {
                m_bFailed = true;
                m_queue.clear();
            }
        }
        m_changed.notify_all();
    }
}
