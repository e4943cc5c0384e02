// SoundClock.h: CSoundClock, the demo clock that follows the soundtrack as it is heard.
//
// While a soundtrack plays, the picture should show the moment the listener hears, not the
// moment the mixer reached: the device's buffer and the sound server's latency lie between
// them, and the sound card's clock runs a little faster or slower than the processor's. The
// clock runs on the steady clock and, each time it is read, takes a bounded step towards
// the sound's time as heard: never backwards, never more than a millisecond off the steady
// clock's own step, so the picture neither stutters nor drifts. Without a sound, and while
// the sound gives no heard position (before its first mix), it is the performance-counter
// timer, as the demo's clock always was.
//
// Start(t) is called right after the soundtrack was positioned at t (and played): it
// reports t, then t plus the time elapsed, corrected towards the sound. Stop holds the time.
#pragma once

#include <cstdint>

#include "demo/DemoClock.h"
#include "demo/Timer.h"

class CSoundClock : public CDemoClock {
public:
    // What the clock follows: a playing channel.
    class CSound {
    public:
        virtual ~CSound() = default;
        // Where the channel is now: the next frame it will mix, in seconds of the sound.
        virtual bool GetPositionSeconds(double* pSeconds) = 0;
        // The channel's time as heard at a moment of the steady clock (nanoseconds).
        virtual bool GetHeardSeconds(int64_t nNanoseconds, double* pSeconds) = 0;
    };
    using NowFunction = int64_t (*)();

    // pfnNow: the steady clock in nanoseconds (a test simulates one).
    explicit CSoundClock(NowFunction pfnNow = SteadyNanoseconds) : m_pfnNow(pfnNow) {}

    // Null: the timer alone. Not owned; it must outlive the pass.
    void Follow(CSound* pSound) { m_pSound = pSound; }

    void Start(double dDemoTime) override;
    void Stop() override;
    double GetSeconds() override;

    static int64_t SteadyNanoseconds();

    // The largest change of a frame's step against the steady clock's, and the share of the
    // distance to the sound taken in one step: small, so that the jitter of the device's
    // block times is smoothed away.
    static constexpr double kMaxCorrection = 0.001;
    static constexpr double kCorrectionShare = 0.125;

private:
    NowFunction m_pfnNow;
    CSound* m_pSound = nullptr;
    CTimer m_timer;
    bool m_bRunning = false;
    bool m_bFollowing = false;
    // Demo time less the sound's own time (a soundtrack that cannot seek starts at 0).
    double m_dOffset = 0.0;
    double m_dLast = 0.0;
    int64_t m_nLastNow = 0;
};
