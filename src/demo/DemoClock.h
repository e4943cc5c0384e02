// DemoClock.h: CDemoClock, where the main loop takes each frame's demo time from.
//
// The main loop starts the clock at the pass's demo start when it tells the music to play,
// reads it before every frame and stops it at the end of the pass. The demo's own clock is
// the performance-counter timer (CTimerClock); a production run may hand the demo another
// one: a clock that follows the sound heard, a frame counter for a capture, one an author
// pauses and seeks.
#pragma once

class CDemoClock {
public:
    virtual ~CDemoClock() = default;

    virtual void Start(double dDemoTime) = 0;
    virtual void Stop() = 0;
    // The demo time now: seconds since Start plus the demo time it started at.
    virtual double GetSeconds() = 0;
};
