// A seek frame: after a jump, every active effect stands where a straight run to the same
// time leaves it (the effects entered and left, the commands that set its state), and the
// music's clock rule of the author mode (CAuthorClock) holds, pauses and jumps.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "demo/AuthorClock.h"
#include "demo/Demo.h"
#include "demo/TimerClock.h"
#include "script/Effect.h"

namespace {

// Remembers what the host did to it: active or not, and the commands it ran since loading.
class CStateEffect : public CEffect {
public:
    CStateEffect(const char* szName, float fBegin, float fEnd, int nLayer)
    {
        SetName(szName);
        SetTiming(fBegin, fEnd, nLayer);
    }
    std::string GetClassName() const override { return "StateEffect"; }
    bool LoadData(const ResourceList&) override { return true; }
    bool Free() override { return true; }
    bool ExecuteCommand(const std::string& strCommand) override
    {
        commands.push_back(strCommand);
        return true;
    }
    bool OnEnter(CDemo*, float, float) override { return bActive = true; }
    bool OnLeave(CDemo*, float, float) override
    {
        bActive = false;
        return true;
    }
    bool DoFrame(CDemo*, float, float) override { return true; }

    bool bActive = false;
    std::vector<std::string> commands;
};

struct Timeline {
    // name, begin, end, layer, command times (relative)
    const char* szName;
    float fBegin;
    float fEnd;
    int nLayer;
    std::vector<float> commandTimes;
};

const std::vector<Timeline> kTimeline = {
    {"intro", 0.0f, 4.0f, 0, {0.0f, 0.5f, 1.5f, 3.0f}},
    {"logo", 1.0f, 6.0f, 2, {0.2f, 2.0f}},
    {"late", 5.5f, 9.0f, 1, {0.1f, 0.3f, 2.5f}},
    {"whole", 0.0f, 10.0f, 3, {7.0f}},
};

class CSeekDemo : public CDemo {
public:
    CSeekDemo()
    {
        for (const Timeline& entry : kTimeline) {
            auto* pEffect = new CStateEffect(entry.szName, entry.fBegin, entry.fEnd, entry.nLayer);
            int n = 0;
            for (float fTime : entry.commandTimes) {
                pEffect->AddCommand(fTime, std::string(entry.szName) + "#" + std::to_string(n++));
            }
            AddEffect(pEffect);
            m_effects.push_back(pEffect);
        }
        SortEffects();
    }
    ~CSeekDemo() override
    {
        for (CStateEffect* pEffect : m_effects) {
            delete pEffect;
        }
    }
    // The effects are ours, not a plugin's.
    void Forget() { const_cast<std::vector<CEffect*>&>(GetEffects()).clear(); }

    // Frames every 10 ms from the last frame's time up to fTo (fTo itself included).
    void PlayTo(float fTo)
    {
        for (float fTime = GetLastFrameTime() + 0.01f; fTime < fTo; fTime += 0.01f) {
            RenderFrame(fTime, false);
        }
        RenderFrame(fTo, false);
    }

    // Per effect: active, and the state its commands set: the last one it ran, for an
    // active effect with commands before fTime (a command's effect cannot be undone, so one
    // without any keeps whatever it had).
    std::map<std::string, std::pair<bool, std::string>> State(float fTime) const
    {
        std::map<std::string, std::pair<bool, std::string>> state;
        for (const CStateEffect* pEffect : m_effects) {
            const bool bActive = pEffect->bActive;
            const bool bSet = !pEffect->GetCommands().empty() &&
                              pEffect->GetBeginTime() + pEffect->GetCommands().front().fTime < fTime;
            state[pEffect->GetName()] = {bActive, bActive && bSet ? pEffect->commands.back() : "-"};
        }
        return state;
    }

    std::vector<CStateEffect*> m_effects;
};

struct SeekCase {
    const char* szWhat;
    float fFrom;
    float fTo;
};

class DemoSeek : public testing::TestWithParam<SeekCase> {};

} // namespace

TEST_P(DemoSeek, LeavesEveryEffectAsAStraightRunToTheSameTime)
{
    const SeekCase& seek = GetParam();
    CSeekDemo straight;
    straight.PlayTo(seek.fTo);

    CSeekDemo jumped;
    jumped.PlayTo(seek.fFrom);
    std::map<std::string, size_t> ranBefore;
    for (const CStateEffect* pEffect : jumped.m_effects) {
        ranBefore[pEffect->GetName()] = pEffect->commands.size();
    }
    jumped.RequestSeekFrame();
    jumped.RenderFrame(seek.fTo, false);

    EXPECT_EQ(jumped.State(seek.fTo), straight.State(seek.fTo));
    // The seek frame ran, for each effect active at the new time, every one of its commands
    // before that time, in order, and no other.
    for (const CStateEffect* pEffect : jumped.m_effects) {
        const std::vector<std::string> ran(pEffect->commands.begin() + static_cast<long>(ranBefore[pEffect->GetName()]),
                                           pEffect->commands.end());
        std::vector<std::string> expected;
        if (pEffect->bActive) {
            for (const EffectCommand& command : pEffect->GetCommands()) {
                if (pEffect->GetBeginTime() + command.fTime < seek.fTo) {
                    expected.push_back(command.strText);
                }
            }
        }
        EXPECT_EQ(ran, expected) << pEffect->GetName();
    }
    // After the jump, frames go on as in a straight run.
    straight.PlayTo(seek.fTo + 2.0f);
    jumped.PlayTo(seek.fTo + 2.0f);
    EXPECT_EQ(jumped.State(seek.fTo + 2.0f), straight.State(seek.fTo + 2.0f));
    straight.Forget();
    jumped.Forget();
}

INSTANTIATE_TEST_SUITE_P(Jumps, DemoSeek,
                         testing::Values(SeekCase{"forward_into_later_effects", 0.5f, 6.0f},
                                         SeekCase{"forward_within_one_effect", 1.2f, 3.5f},
                                         SeekCase{"back_into_an_effect_that_was_left", 7.0f, 2.6f},
                                         SeekCase{"back_to_the_start", 8.0f, 0.0f},
                                         SeekCase{"back_onto_a_command_time", 9.0f, 5.6f},
                                         SeekCase{"to_the_same_time", 3.0f, 3.0f}),
                         [](const testing::TestParamInfo<SeekCase>& info) { return std::string(info.param.szWhat); });

TEST(AuthorClock, HoldsWhilePausedAndGoesOnFromTheHeldTime)
{
    CTimerClock timer;
    CAuthorClock clock(timer);
    clock.SetEnd(100.0);
    clock.Start(5.0);
    clock.Pause();
    const double dHeld = clock.GetSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(clock.GetSeconds(), dHeld);
    EXPECT_GE(dHeld, 5.0);

    clock.Resume();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_GT(clock.GetSeconds(), dHeld + 0.02);
    EXPECT_LT(clock.GetSeconds(), dHeld + 1.0);
}

TEST(AuthorClock, JumpsPausedOrRunningWithinTheDemoAndHoldsAtItsEnd)
{
    CTimerClock timer;
    CAuthorClock clock(timer);
    clock.SetEnd(10.0);
    clock.Start(0.0);
    EXPECT_EQ(clock.JumpTo(7.5), 7.5);
    EXPECT_GE(clock.GetSeconds(), 7.5);
    EXPECT_LT(clock.GetSeconds(), 8.0);
    EXPECT_EQ(clock.JumpTo(-3.0), 0.0);
    clock.Pause();
    EXPECT_EQ(clock.JumpTo(4.25), 4.25);
    EXPECT_EQ(clock.GetSeconds(), 4.25);
    // Past the end: held there, so the main loop keeps rendering the last picture.
    clock.Resume();
    EXPECT_EQ(clock.JumpTo(60.0), 10.0);
    EXPECT_EQ(clock.GetSeconds(), 10.0);
    EXPECT_TRUE(clock.IsPaused());
    clock.Resume();  // nothing to play past the end
    EXPECT_TRUE(clock.IsPaused());
}
