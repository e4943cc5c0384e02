/*
 * Start chooses the source for the pass, GetSeconds advances and stores m_dLast, and Stop freezes
 * that value for later readings.
 */
#include "demo/SoundClock.h"

#include <algorithm>
#include <chrono>

int64_t CSoundClock::SteadyNanoseconds()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}

void CSoundClock::Start(double dDemoTime)
{
    m_timer.Start(dDemoTime);
    m_bRunning = true;
    m_dLast = dDemoTime;
    m_nLastNow = m_pfnNow();
    double position = 0.0;
    m_bFollowing = m_pSound != nullptr && m_pSound->GetPositionSeconds(&position);
    m_dOffset = dDemoTime - position;
}

void CSoundClock::Stop()
{
    // A last reading brings m_dLast up to this moment; it must come before the flag falls, since
    // GetSeconds then only repeats m_dLast.
    if (m_bRunning)
        GetSeconds();
    m_bRunning = false;
    m_timer.Stop();
}

double CSoundClock::GetSeconds()
{
    if (!m_bRunning)
        return m_dLast;
    if (!m_bFollowing)
        return m_dLast = m_timer.GetSeconds();
    const int64_t now = m_pfnNow();
    const double step = static_cast<double>(now - m_nLastNow) * 1e-9;
    m_nLastNow = now;
    double next = m_dLast + step;
    double heard = 0.0;
    if (m_pSound->GetHeardSeconds(now, &heard)) {
        // A sound 4 ms ahead adds 0.5 ms to this step; from 8 ms on the clamp holds the change at
        // 1 ms.
        const double correction = (heard + m_dOffset - next) * kCorrectionShare;
        next += std::clamp(correction, -kMaxCorrection, kMaxCorrection);
    }
    m_dLast = std::max(m_dLast, next);
    return m_dLast;
}
