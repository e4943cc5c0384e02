// Timer.cpp: CTimer.
#include "demo/Timer.h"

#include "platform/win32/Clock.h"

namespace {
int64_t ReadCounter()
{
    LARGE_INTEGER count;
    count.QuadPart = 0;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}
}

CTimer::CTimer() : m_nState(Stopped), m_dBase(0.0), m_nStartCount(0), m_nFrequency(0)
{
    LARGE_INTEGER frequency;
    frequency.QuadPart = 0;
    QueryPerformanceFrequency(&frequency);
    // A failed query leaves 0 here, and GetSeconds then returns 0.0 instead of dividing by it.
    m_nFrequency = frequency.QuadPart;
}

bool CTimer::Start(double dBaseSeconds)
{
    m_nStartCount = ReadCounter();
    m_dBase = dBaseSeconds;
    m_nState = Running;
    return true;
}

bool CTimer::Stop()
{
    // The elapsed time is not kept, so a caller that needs the final value reads it before
    // stopping, as CSoundClock::Stop does.
    m_nState = Stopped;
    return true;
}

double CTimer::GetSeconds() const
{
    if (m_nState != Running || m_nFrequency <= 0) {
        return 0.0;
    }
    // The tick difference stays an exact integer; only the quotient is rounded.
    const int64_t nTicks = ReadCounter() - m_nStartCount;
    // At 10,000,000 ticks a second, 25,000,000 ticks and a base of 3.0 give 5.5.
    return static_cast<double>(nTicks) / static_cast<double>(m_nFrequency) + m_dBase;
}
