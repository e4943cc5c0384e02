// Timer.h: CTimer, the demo's wall clock on the platform's performance counter.
//
// The demo time is this timer plus the demo start, never the music position: the main loop
// starts the timer when it tells the music to play and reads it before every frame.
#pragma once

#include <cstdint>

class CTimer {
public:
    enum EState { Stopped = 0, Running = 2 };

    CTimer();

    bool Start(double dBaseSeconds);
    bool Stop();
    // Elapsed seconds plus the base while running; 0.0 while stopped.
    double GetSeconds() const;

private:
    int32_t m_nState;
    double m_dBase;
    int64_t m_nStartCount;
    int64_t m_nFrequency;
};
