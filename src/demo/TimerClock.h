// TimerClock.h: CTimerClock, the demo clock on the high-resolution timer.
#pragma once

#include "demo/DemoClock.h"
#include "demo/Timer.h"

class CTimerClock : public CDemoClock {
public:
    void Start(double dDemoTime) override { m_timer.Start(dDemoTime); }
    void Stop() override { m_timer.Stop(); }
    double GetSeconds() override { return m_timer.GetSeconds(); }

private:
    CTimer m_timer;
};
