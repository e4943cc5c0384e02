// AuthorClock.h: CAuthorClock, the demo clock of the author mode: paused, moved, held at the end.
//
// It stands over the production's own clock (the timer, or the clock that follows the sound
// heard) and keeps that clock's contract towards it: whoever moves the time positions the
// music first, then moves the clock, so the clock below is started only right after the
// music was positioned and played. While paused it reports the held time and the clock below
// is stopped. It never reports a time past the demo's end: there it holds, so the main loop
// keeps rendering the last picture until the author moves on or quits.
#pragma once

#include "demo/DemoClock.h"

class CAuthorClock : public CDemoClock {
public:
    explicit CAuthorClock(CDemoClock& inner) : m_inner(inner) {}

    // The last time the clock reports; times asked for beyond it are held there.
    void SetEnd(double dEnd) { m_dEnd = dEnd; }
    double GetEnd() const { return m_dEnd; }

    // The main loop's calls at the start and the end of a pass.
    void Start(double dDemoTime) override;
    void Stop() override;
    double GetSeconds() override;

    bool IsPaused() const { return m_bPaused; }
    // Holds the time where it is now.
    void Pause();
    // Goes on from the held time; the music was positioned there and played just before.
    void Resume();
    // Moves to a time (clamped to [0, end]), paused or running; returns the time moved to.
    double JumpTo(double dDemoTime);
    // The time a jump to dDemoTime would land on.
    double Clamp(double dDemoTime) const;

private:
    CDemoClock& m_inner;
    double m_dEnd = 0.0;
    double m_dHeld = 0.0;
    bool m_bPaused = false;
    bool m_bRunning = false;  // between a pass's Start and Stop
};
