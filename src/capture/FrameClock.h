// FrameClock.h: CFrameClock, the demo clock of a capture: the frame counter.
//
// Frame n is drawn at demo time start + n / fps, whatever the wall clock does, so every
// frame of the video shows exactly its own moment. The capture advances it once a frame.
#pragma once

#include <cstdint>

#include "demo/DemoClock.h"

class CFrameClock : public CDemoClock {
public:
    explicit CFrameClock(int nFps) : m_nFps(nFps) {}

    void Start(double dDemoTime) override
    {
        m_dStart = dDemoTime;
        m_nFrame = 0;
    }
    void Stop() override {}
    double GetSeconds() override { return TimeOf(m_nFrame); }

    void Advance() { ++m_nFrame; }
    int64_t GetFrame() const { return m_nFrame; }
    // Computed from the frame number, not summed, so no error builds up over a long run.
    double TimeOf(int64_t nFrame) const { return m_dStart + static_cast<double>(nFrame) / m_nFps; }

private:
    int m_nFps;
    double m_dStart = 0.0;
    int64_t m_nFrame = 0;
};
