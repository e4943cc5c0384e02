// The sound clock against a simulated output device: the real mixer, pulled in blocks by a
// device whose clock runs fast or slow, heard with a latency; simulated time, so a minute of
// play takes a moment.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "demo/SoundClock.h"
#include "platform/audio/mixer.h"

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 1024;
constexpr double kLatency = 0.050;
constexpr double kDemoStart = 10.0;

int64_t g_nNow = 0;
int64_t SimulatedNow() { return g_nNow; }

// Endless silence: the clock needs positions, not sound.
class SilenceDecoder : public audio::Decoder {
public:
    int Render(float* pOut, int nFrames) override
    {
        std::fill_n(pOut, 2 * nFrames, 0.0f);
        return nFrames;
    }
    bool Seek(int64_t) override { return true; }
    int64_t GetLength() const override { return -1; }
};

class MixerSound : public CSoundClock::CSound {
public:
    MixerSound(audio::Mixer& mixer, uint32_t nHandle, bool bHeard) : m_mixer(mixer), m_nHandle(nHandle), m_bHeard(bHeard) {}
    bool GetPositionSeconds(double* pSeconds) override
    {
        int64_t frame = 0;
        m_mixer.GetPosition(m_nHandle, &frame);
        *pSeconds = static_cast<double>(frame) / kRate;
        return true;
    }
    bool GetHeardSeconds(int64_t nNanoseconds, double* pSeconds) override
    {
        double frame = 0;
        if (!m_bHeard || m_mixer.GetHeardPosition(m_nHandle, nNanoseconds, &frame) != 0)
            return false;
        *pSeconds = frame / kRate;
        return true;
    }

private:
    audio::Mixer& m_mixer;
    uint32_t m_nHandle;
    bool m_bHeard;
};

struct Drift {
    double speed;       // the device's clock against the processor's
    double largestGap;  // the clock's largest distance from the sound's time after settling
    double gapAtEnd;
};

// Plays a minute at 60 frames a second; the device asks for each block when its own clock
// reaches it, up to 2 ms late, and a frame is heard kLatency after its block was asked for.
Drift PlayOneMinute(double dSpeed, bool bFollow)
{
    g_nNow = 1'000'000'000;
    const int64_t start = g_nNow;
    audio::Mixer mixer(kRate);
    mixer.SetOutputLatency(static_cast<int>(kLatency * kRate));
    const uint32_t handle = mixer.Add(audio::ChannelKind::Stream, std::make_unique<SilenceDecoder>());
    mixer.SetPosition(handle, static_cast<int64_t>(kDemoStart * kRate));
    mixer.Play(handle, false);
    MixerSound sound(mixer, handle, bFollow);
    CSoundClock clock(SimulatedNow);
    clock.Follow(&sound);
    clock.Start(kDemoStart);

    std::mt19937 random(7);
    std::uniform_real_distribution<double> lateness(0.0, 0.002);
    std::vector<int16_t> block(2 * kBlock);
    const double deviceRate = kRate * dSpeed;
    int64_t nextBlock = 0;
    double previous = kDemoStart;
    int64_t previousNow = g_nNow;
    Drift drift{dSpeed, 0.0, 0.0};
    for (int frame = 1; frame <= 60 * 60; ++frame) {
        const double at = frame / 60.0;
        for (double due = nextBlock * kBlock / deviceRate; due <= at; due = nextBlock * kBlock / deviceRate) {
            g_nNow = start + static_cast<int64_t>((due + lateness(random)) * 1e9);
            mixer.Mix(block.data(), kBlock, g_nNow);
            ++nextBlock;
        }
        g_nNow = start + static_cast<int64_t>(at * 1e9);
        const double demo = clock.GetSeconds();
        const double step = static_cast<double>(g_nNow - previousNow) * 1e-9;
        EXPECT_GE(demo, previous) << "time ran backwards at frame " << frame;
        EXPECT_LE(std::fabs((demo - previous) - step), CSoundClock::kMaxCorrection + 1e-9) << "at frame " << frame;
        previous = demo;
        previousNow = g_nNow;
        const double heard = kDemoStart + std::max(0.0, (at - kLatency / dSpeed) * dSpeed);
        if (at >= 2.0)
            drift.largestGap = std::max(drift.largestGap, std::fabs(demo - heard));
        drift.gapAtEnd = demo - heard;
    }
    return drift;
}

} // namespace

TEST(SoundClock, FollowsADeviceWhoseClockRunsFastOrSlow)
{
    for (const double speed : {1.005, 0.995}) {
        const Drift followed = PlayOneMinute(speed, true);
        EXPECT_LT(followed.largestGap, 0.005) << "speed " << speed;
        // The free clock, with no heard position, drifts by the clocks' difference (0.3 s a
        // minute, the latency less or more).
        const Drift free = PlayOneMinute(speed, false);
        EXPECT_GT(std::fabs(free.gapAtEnd), 0.2) << "speed " << speed;
        std::printf("speed %.3f: followed within %.2f ms, free clock %.0f ms apart at the end\n", speed,
                    followed.largestGap * 1e3, std::fabs(free.gapAtEnd) * 1e3);
    }
}

// A sound that tells its position but not yet what is heard, as before its first mix.
class UnheardSound : public CSoundClock::CSound {
public:
    bool GetPositionSeconds(double* pSeconds) override
    {
        *pSeconds = 0.0;
        return true;
    }
    bool GetHeardSeconds(int64_t, double*) override { return false; }
};

TEST(SoundClock, StartsAtItsDemoTimeAndHoldsWhenStopped)
{
    g_nNow = 5'000'000'000;
    UnheardSound sound;
    CSoundClock clock(SimulatedNow);
    clock.Follow(&sound);
    clock.Start(3.5);
    EXPECT_DOUBLE_EQ(clock.GetSeconds(), 3.5);
    g_nNow += 250'000'000;
    EXPECT_DOUBLE_EQ(clock.GetSeconds(), 3.75);
    clock.Stop();
    const double held = clock.GetSeconds();
    g_nNow += 1'000'000'000;
    EXPECT_DOUBLE_EQ(clock.GetSeconds(), held);
}
