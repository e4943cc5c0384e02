// AuthorClock.cpp: pause, jumps and the hold at the end over the production's clock.
#include "demo/AuthorClock.h"

#include <algorithm>

void CAuthorClock::Start(double dDemoTime)
{
    m_bRunning = true;
    m_dHeld = Clamp(dDemoTime);
    if (!m_bPaused) {
        m_inner.Start(m_dHeld);
    }
}

void CAuthorClock::Stop()
{
    m_dHeld = GetSeconds();
    m_bRunning = false;
    m_inner.Stop();
}

double CAuthorClock::GetSeconds()
{
    if (m_bPaused || !m_bRunning) {
        return m_dHeld;
    }
    const double dNow = m_inner.GetSeconds();
    if (dNow >= m_dEnd) {
        // Held at the end: the main loop goes on while the time does not exceed the end.
        m_dHeld = m_dEnd;
        m_bPaused = true;
        m_inner.Stop();
        return m_dHeld;
    }
    return dNow;
}

void CAuthorClock::Pause()
{
    if (m_bPaused) {
        return;
    }
    m_dHeld = GetSeconds();
    m_bPaused = true;
    m_inner.Stop();
}

void CAuthorClock::Resume()
{
    if (!m_bPaused || m_dHeld >= m_dEnd) {
        return;
    }
    m_bPaused = false;
    if (m_bRunning) {
        m_inner.Start(m_dHeld);
    }
}

double CAuthorClock::JumpTo(double dDemoTime)
{
    m_dHeld = Clamp(dDemoTime);
    if (!m_bPaused && m_bRunning) {
        m_inner.Start(m_dHeld);
    }
    return m_dHeld;
}

double CAuthorClock::Clamp(double dDemoTime) const
{
    return std::clamp(dDemoTime, 0.0, std::max(m_dEnd, 0.0));
}
