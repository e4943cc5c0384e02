// One frame of the demo: which effects are active, in which order they are called, which
// commands run, forward and backward in time. No window: the frame's GL work is skipped.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DemoTestSupport.h"
#include "demo/Demo.h"
#include "plugin/PluginManager.h"
#include "script/Effect.h"

namespace {

using Trace = std::vector<std::string>;

// Recorded and expected lines both build their times here, so they compare as text to six
// decimals: Times(0.5f, 2.5f) gives " 0.500000 2.500000". The leading space lets the result follow
// a call's name directly.
std::string Times(float fEffectTime, float fDemoTime)
{
    return " " + std::to_string(fEffectTime) + " " + std::to_string(fDemoTime);
}

// Writes a line to the shared trace for each callback, starting with the effect's name, so one
// list shows the order of calls across several effects. It keeps a reference, so the trace must
// outlive the effect.
class CRecordingEffect : public CEffect {
public:
    CRecordingEffect(Trace& trace, const char* szName, float fBegin, float fEnd, int nLayer) : m_trace(trace)
    {
        SetName(szName);
        SetTiming(fBegin, fEnd, nLayer);
    }
    std::string GetClassName() const override { return "RecordingEffect"; }
    bool LoadData(const ResourceList&) override { return true; }
    bool Free() override { return true; }
    bool ExecuteCommand(const std::string& strCommand) override
    {
        // Recorded before the hook runs, so a command that moves effects or sorts the demo is
        // already in the trace ahead of whatever the hook causes.
        m_trace.push_back(GetName() + " command " + strCommand);
        if (onCommand) {
            onCommand(strCommand);
        }
        // The command text "fail" makes the effect report an error; other texts succeed.
        return strCommand != "fail";
    }
    bool OnEnter(CDemo*, float fEffect, float fDemo) override { return Record("enter", fEffect, fDemo); }
    bool OnLeave(CDemo*, float fEffect, float fDemo) override { return Record("leave", fEffect, fDemo); }
    bool PrepareFrame(CDemo*, float fEffect, float fDemo) override { return Record("prepare", fEffect, fDemo); }
    bool DoFrame(CDemo*, float fEffect, float fDemo) override
    {
        // The hook may change this effect's own timing. The line recorded below still shows the
        // times the demo passed in, as they are parameters.
        if (onDraw) {
            onDraw();
        }
        return Record("draw", fEffect, fDemo);
    }

    // What the effect does besides recording: move itself, add commands.
    std::function<void(const std::string&)> onCommand;
    std::function<void()> onDraw;
    bool FinishFrame(CDemo*, float fEffect, float fDemo) override { return Record("finish", fEffect, fDemo); }

private:
    bool Record(const char* szCall, float fEffect, float fDemo)
    {
        m_trace.push_back(GetName() + " " + szCall + Times(fEffect, fDemo));
        return true;
    }
    Trace& m_trace;
};

// Adds the demo's own notices to the same trace. "begin" and "done" enclose the drawing of one
// effect, while "enter" and "leave" from the effect tell that it became active or stopped being
// so.
class CRecordingDemo : public CDemo {
public:
    explicit CRecordingDemo(Trace& trace) : m_trace(trace) {}
    void OnFrameBegin(float fTime, uint32_t uFrame) override
    {
        m_trace.push_back("frame " + std::to_string(uFrame) + " " + std::to_string(fTime));
    }
    void OnFrameEnd(float fTime, uint32_t uFrame) override { m_trace.push_back("end " + std::to_string(uFrame)); }
    void OnEffectBegin(CEffect* pEffect) override { m_trace.push_back("begin " + pEffect->GetName()); }
    void OnEffectEnd(CEffect* pEffect) override { m_trace.push_back("done " + pEffect->GetName()); }
    // Gives tests a way to hide layers by casting away the const of the getter's result. Writing
    // through it is legal because the fixture's demo is not a const object.
    std::vector<int>& HiddenLayers() { return const_cast<std::vector<int>&>(GetHiddenLayers()); }

private:
    Trace& m_trace;
};

// The effects outlive the demo: the demo hands them to the plugin manager, which leaves
// objects of a class no library offers alone.
class DemoFrame : public testing::Test {
protected:
    // The returned pointer stays valid for the whole test: the vector may grow, but it moves the
    // unique_ptrs and not the effects they own. Effects are listed in the order added until a test
    // calls SortEffects.
    CRecordingEffect* Add(const char* szName, float fBegin, float fEnd, int nLayer)
    {
        m_effects.push_back(std::make_unique<CRecordingEffect>(m_trace, szName, fBegin, fEnd, nLayer));
        m_demo.AddEffect(m_effects.back().get());
        return m_effects.back().get();
    }
    // Renders the frames and returns what the last one did.
    Trace Render(std::initializer_list<float> times)
    {
        for (float fTime : times) {
            // Cleared before each frame, so earlier frames leave nothing in the result. They serve
            // to set the demo's state, such as its previous time and the effects active then.
            m_trace.clear();
            m_demo.RenderFrame(fTime, false);
        }
        return m_trace;
    }
    // The effects drawn by one frame at fTime, in drawing order.
    Trace DrawnAt(float fTime)
    {
        // This is no mere query: it renders a frame, so the demo's time moves to fTime and the
        // next call is judged against it. The names come from the "begin " lines, whose prefix is
        // 6 characters long.
        Trace drawn;
        for (const std::string& line : Render({fTime})) {
            if (line.rfind("begin ", 0) == 0) {
                drawn.push_back(line.substr(6));
            }
        }
        return drawn;
    }
    // The commands executed over a sequence of frames.
    Trace CommandsOver(std::initializer_list<float> times)
    {
        Trace commands;
        for (float fTime : times) {
            // The trace is emptied for each frame, so the commands are gathered inside the loop,
            // before the next frame discards them.
            m_trace.clear();
            m_demo.RenderFrame(fTime, false);
            for (const std::string& line : m_trace) {
                if (line.find(" command ") != std::string::npos) {
                    commands.push_back(line);
                }
            }
        }
        return commands;
    }

    // Declared first because the effects and the demo refer to it. Members are destroyed in
    // reverse order: the demo, then the effects, then the trace.
    Trace m_trace;
    std::vector<std::unique_ptr<CRecordingEffect>> m_effects;
    CRecordingDemo m_demo{m_trace};
};

// Pins the full order of calls in a frame where one effect starts and another ends. P is active
// throughout, Q begins and R ends at 12.01, and the layers make Q come before P.
TEST_F(DemoFrame, TracedFrame)
{
    Add("P", 0.0f, 30.0f, 2);
    CRecordingEffect* pQ = Add("Q", 12.01f, 20.0f, 1);
    pQ->AddCommand(0.0f, "cue");
    Add("R", 5.0f, 12.01f, 5);
    m_demo.SortEffects();

    // The frame at 12.00 makes P and R active while Q still waits, so the next one, at 12.02, has
    // both an enter and a leave to report.
    Render({12.00f});
    const float t = 12.02f;
    // Commands come first, then enter and leave, then each phase runs over the active effects in
    // layer order. Effect times are written as subtractions of the same floats so that rounding
    // matches. R leaves with about 7.02, slightly past its length of 7.01.
    const Trace expected = {
        "frame 1 " + std::to_string(t),
        "Q command cue",
        "Q enter" + Times(t - 12.01f, t),
        "R leave" + Times(t - 5.0f, t),
        "Q prepare" + Times(t - 12.01f, t),
        "P prepare" + Times(t, t),
        "begin Q", "Q draw" + Times(t - 12.01f, t), "done Q",
        "begin P", "P draw" + Times(t, t), "done P",
        "Q finish" + Times(t - 12.01f, t),
        "P finish" + Times(t, t),
        "end 1",
    };
    EXPECT_EQ(Render({t}), expected);
    EXPECT_EQ(m_demo.GetLastFrameTime(), t);
    EXPECT_EQ(m_demo.GetFrameCount(), 2u);
}

// At time 1.0 "starts" has just begun and runs with effect time 0, while "ends" is already over.
// "ends" gets no leave either, as no earlier frame had it active. The hidden effect covers the
// time and has a command due at 0.5, yet leaves no line.
TEST_F(DemoFrame, BeginIsInclusiveEndExclusiveAndHiddenLayersNeverRun)
{
    Add("starts", 1.0f, 2.0f, 0);
    Add("ends", 0.0f, 1.0f, 0);
    CRecordingEffect* pHidden = Add("hidden", 0.0f, 5.0f, 7);
    pHidden->AddCommand(0.5f, "never");
    m_demo.HiddenLayers().push_back(7);

    const Trace frame = Render({1.0f});
    EXPECT_EQ(frame, (Trace{"frame 0 " + std::to_string(1.0f), "starts enter" + Times(0.0f, 1.0f),
                            "starts prepare" + Times(0.0f, 1.0f), "begin starts",
                            "starts draw" + Times(0.0f, 1.0f), "done starts",
                            "starts finish" + Times(0.0f, 1.0f), "end 0"}));
}

// "bottom" begins last but is drawn first because its layer is lowest. Within layer 1 "early"
// precedes "late", although it was added after it.
TEST_F(DemoFrame, LayersAscendingThenBeginTime)
{
    Add("late", 2.0f, 9.0f, 1);
    Add("early", 1.0f, 9.0f, 1);
    Add("bottom", 3.0f, 9.0f, 0);
    m_demo.SortEffects();

    Trace drawn;
    for (const std::string& line : Render({5.0f})) {
        if (line.rfind("begin ", 0) == 0) {
            drawn.push_back(line.substr(6));
        }
    }
    EXPECT_EQ(drawn, (Trace{"bottom", "early", "late"}));
}

// The command lies at offset 0, thus at demo time 2.0, and the first frame at 2.5 has passed it.
// It must run ahead of the enter so that the effect is set up by then.
TEST_F(DemoFrame, CommandRunsBeforeTheFirstEnter)
{
    CRecordingEffect* pEffect = Add("fx", 2.0f, 9.0f, 0);
    pEffect->AddCommand(0.0f, "setup");
    const Trace frame = Render({2.5f});
    // An assertion and not an expectation, because the lines below index the trace. Entry 0 is the
    // demo's "frame" line.
    ASSERT_GE(frame.size(), 3u);
    EXPECT_EQ(frame[1], "fx command setup");
    EXPECT_EQ(frame[2], "fx enter" + Times(0.5f, 2.5f));
}

// One effect's commands, the frame times rendered in turn, and the command texts that must run
// over all those frames together.
struct CommandCase {
    const char* what;
    std::vector<std::pair<float, const char*>> commands;  // relative to a begin of 0
    std::vector<float> frames;
    Trace executed;
};

class DemoFrameCommands : public DemoFrame, public testing::WithParamInterface<CommandCase> {};

// The frames are rendered one by one on the same demo, so each window starts where the previous
// frame ended. What the frames execute is joined into one list.
TEST_P(DemoFrameCommands, RunAsTimePasses)
{
    CRecordingEffect* pEffect = Add("fx", 0.0f, 100.0f, 0);
    for (const auto& [fTime, szText] : GetParam().commands) {
        pEffect->AddCommand(fTime, szText);
    }
    Trace executed;
    for (float fTime : GetParam().frames) {
        for (const std::string& line : CommandsOver({fTime})) {
            // Cuts off the effect's name and the word "command", leaving the bare text that the
            // cases list.
            executed.push_back(line.substr(std::string("fx command ").size()));
        }
    }
    EXPECT_EQ(executed, GetParam().executed) << GetParam().what;
}

// In the second case the window from 0.5 to 2.0 holds a at 1.0 and b at 1.5, and b alone runs. In
// the loop case the jump from 3.5 to 0.2 rewinds c, b and a: c replays b, b replays a, and a has
// nothing before it. Going from 2.5 to 1.5 rewinds only b, which replays a.
INSTANTIATE_TEST_SUITE_P(Frames, DemoFrameCommands, testing::Values(
    CommandCase{"the first frame after loading covers [0, t)", {{0.2f, "a"}}, {0.5f}, {"a"}},
    CommandCase{"two in one window: only the later", {{1.0f, "a"}, {1.5f, "b"}}, {0.5f, 2.0f}, {"b"}},
    CommandCase{"a frame at the same time runs nothing", {{1.0f, "a"}}, {1.5f, 1.5f, 1.5f}, {"a"}},
    CommandCase{"one per frame as time passes", {{1.0f, "a"}, {2.0f, "b"}, {3.0f, "c"}},
                {0.5f, 1.5f, 2.5f, 3.5f}, {"a", "b", "c"}},
    // A looping demo starts again: every command before each rewound one is replayed,
    // the highest first, so the last replay restores the state before the lowest.
    CommandCase{"loop back replays the earlier commands", {{1.0f, "a"}, {2.0f, "b"}, {3.0f, "c"}},
                {0.5f, 1.5f, 2.5f, 3.5f, 0.2f}, {"a", "b", "c", "a", "b", "a"}},
    CommandCase{"going back inside the list", {{1.0f, "a"}, {2.0f, "b"}, {3.0f, "c"}},
                {2.5f, 1.5f}, {"b", "a"}},
    CommandCase{"commands sorted by time whatever the order added", {{3.0f, "c"}, {1.0f, "a"}, {2.0f, "b"}},
                {2.5f}, {"b"}}),
    CaseName<testing::TestParamInfo<CommandCase>>);

// Jumping from 60 back to 0.1 leaves "both" active in the two frames, so it gets no notice. "tail"
// begins at 50 and is no longer active, so it leaves as it would when time runs forward.
TEST_F(DemoFrame, LoopBackKeepsEffectsActiveWithoutEnterOrLeave)
{
    Add("both", 0.0f, 100.0f, 0);
    Add("tail", 50.0f, 100.0f, 1);
    Render({60.0f});
    const Trace frame = Render({0.1f});
    Trace notices;
    for (const std::string& line : frame) {
        if (line.find(" enter") != std::string::npos || line.find(" leave") != std::string::npos) {
            // Drops the times from the line. The search starts at 5 to skip the space after the
            // name, which works because both names here have four letters: "tail leave 0.1..."
            // becomes "tail leave".
            notices.push_back(line.substr(0, line.find(' ', 5)));
        }
    }
    EXPECT_EQ(notices, (Trace{"tail leave"}));
    EXPECT_EQ(m_demo.GetFrameCount(), 2u);
}

// A command that returns false costs one log line and nothing more: the effect on the layer above
// is still drawn in the same frame.
TEST_F(DemoFrame, FailingCommandIsLoggedAndTheFrameGoesOn)
{
    CScratchFolder folder;
    LogCapture log;
    CRecordingEffect* pEffect = Add("fx", 0.0f, 9.0f, 0);
    pEffect->AddCommand(0.5f, "fail");
    Add("next", 0.0f, 9.0f, 1);
    const Trace frame = Render({1.0f});
    EXPECT_NE(std::find(frame.begin(), frame.end(), "next draw" + Times(1.0f, 1.0f)), frame.end());
    // The leading newline ties the match to the start of a log line, and the count shows that the
    // error is reported once.
    EXPECT_EQ(log.Count("\nERROR - Effect fx at runtime: Error executing command <fail>"), 1u);
}

TEST_F(DemoFrame, FrameNumbersCountFromZero)
{
    Render({0.1f, 0.2f, 0.3f});
    // The trace still holds the last frame after Render, so its first line carries number 2 while
    // the count of frames is 3.
    EXPECT_EQ(m_trace.front(), "frame 2 " + std::to_string(0.3f));
    EXPECT_EQ(m_demo.GetFrameCount(), 3u);
}

TEST_F(DemoFrame, SortingAfterFramesKeepsTheActiveList)
{
    // The effects move in the list; those active before must not be entered again.
    Add("second", 2.0f, 9.0f, 0);
    // Begins before "second" but is added after it, so the sort swaps the two while both are
    // active.
    Add("first", 1.0f, 9.0f, 0);
    Render({3.0f});
    m_demo.SortEffects();
    const Trace frame = Render({3.5f});
    for (const std::string& line : frame) {
        EXPECT_EQ(line.find(" enter"), std::string::npos) << line;
    }
}

// The frame finds its effects through a copy of their timing: every way the effects change
// must show in the very next frame.
TEST_F(DemoFrame, BeginIsActiveEndIsNotAndFarTimesFindNothing)
{
    // At 1.0 one effect begins exactly where another ends, which tests both edges at once. "c"
    // begins at a negative time and must still be found.
    Add("a", 1.0f, 2.0f, 0);
    Add("b", 0.0f, 1.0f, 1);
    Add("c", -5.0f, 50.0f, 2);
    m_demo.SortEffects();
    EXPECT_EQ(DrawnAt(1.0f), (Trace{"a", "c"}));
    EXPECT_EQ(DrawnAt(2.0f), (Trace{"c"}));
    // Times far outside all three effects give an empty frame. The last check then returns to an
    // ordinary time, to show that the lookup recovers.
    EXPECT_EQ(DrawnAt(-1e30f), Trace{});
    EXPECT_EQ(DrawnAt(1e30f), Trace{});
    EXPECT_EQ(DrawnAt(0.0f), (Trace{"b", "c"}));
}

// No SortEffects call follows the changes: SetTiming alone must be enough for the next frame to
// see a new begin, end or layer.
TEST_F(DemoFrame, EffectMovedBetweenFramesIsSeenAtTheNextFrame)
{
    CRecordingEffect* pA = Add("a", 0.0f, 10.0f, 0);
    CRecordingEffect* pB = Add("b", 20.0f, 30.0f, 1);
    EXPECT_EQ(DrawnAt(5.0f), (Trace{"a"}));
    pB->SetTiming(4.0f, 30.0f, 1);
    EXPECT_EQ(DrawnAt(5.5f), (Trace{"a", "b"}));
    pA->SetTiming(0.0f, 5.5f, 0);  // ends exactly at the next frame
    // Renders 5.5 a second time. "a" was active in the previous frame and now ends at this very
    // time, so it is told to leave with effect time 5.5.
    const Trace frame = Render({5.5f});
    EXPECT_NE(std::find(frame.begin(), frame.end(), "a leave" + Times(5.5f, 5.5f)), frame.end());
    pA->SetTiming(0.0f, 10.0f, 3);  // back, on a layer above b
    EXPECT_EQ(DrawnAt(6.0f), (Trace{"b", "a"}));
}

// Moves 40 of 41 effects between two frames, so that a large batch of changes is picked up as
// completely as a single one.
TEST_F(DemoFrame, ManyEffectsMovedBetweenFramesAreAllSeen)
{
    std::vector<CRecordingEffect*> movers;
    for (int i = 0; i < 40; ++i) {
        movers.push_back(Add(("m" + std::to_string(i)).c_str(), 0.0f, 1.0f, i % 3));
    }
    Add("still", 0.0f, 100.0f, 1);
    EXPECT_EQ(DrawnAt(0.5f).size(), 41u);
    for (int i = 0; i < 40; ++i) {
        // The even ones move over the next frame's time, the odd ones past it.
        const float fBegin = i % 2 == 0 ? 1.5f : 5.0f;
        movers[static_cast<size_t>(i)]->SetTiming(fBegin, fBegin + 1.0f, i % 3);
    }
    // At 2.0 the even movers are active, spanning 1.5 to 2.5, and the odd ones start at 5. With
    // "still" that leaves 21 effects.
    const Trace drawn = DrawnAt(2.0f);
    Trace expected;
    for (int nLayer = 0; nLayer < 3; ++nLayer) {
        for (int i = 0; i < 40; ++i) {
            if (i % 3 == nLayer && i % 2 == 0) {
                expected.push_back("m" + std::to_string(i));
            }
        }
        // "still" was added last, so it closes layer 1 although it begins earlier than the movers.
        // Without a sort, effects of one layer keep the order in which they were added.
        if (nLayer == 1) {
            expected.push_back("still");
        }
    }
    EXPECT_EQ(drawn, expected);
}

// Covers changes made while a frame is running, by a command and by a draw call. They may not
// alter the set of effects the current frame works through.
TEST_F(DemoFrame, EffectMovingItselfDuringAFrameIsSeenAtTheNextFrame)
{
    CRecordingEffect* pStopper = Add("stopper", 0.0f, 10.0f, 0);
    pStopper->AddCommand(1.0f, "stop");
    CRecordingEffect* pJumper = Add("jumper", 0.0f, 10.0f, 1);
    pJumper->onDraw = [pJumper] { pJumper->SetTiming(20.0f, 30.0f, 1); };
    CRecordingEffect* pSleeper = Add("sleeper", 50.0f, 60.0f, 2);
    // Runs in the frame at 1.2, which passes the command's time of 1.0. It shortens its own effect
    // to end at 1.5 and makes "sleeper" cover the present time, yet "sleeper" has to wait for the
    // next frame.
    pStopper->onCommand = [pStopper, pSleeper](const std::string&) {
        pStopper->SetTiming(0.0f, 1.5f, 0);
        pSleeper->SetTiming(0.0f, 60.0f, 2);
    };

    // The frame that moves them still draws what it found active when it began.
    EXPECT_EQ(DrawnAt(1.2f), (Trace{"stopper", "jumper"}));
    EXPECT_EQ(DrawnAt(1.6f), (Trace{"sleeper"}));
    // "jumper" moved itself to 20 when it was drawn at 1.2, so it is absent at 1.6 and back here.
    EXPECT_EQ(DrawnAt(25.0f), (Trace{"jumper", "sleeper"}));
}

// One effect of 1000 seconds lies among 200 that last a second each and start half a second apart.
// A search that looked only at effects begun shortly before the frame's time would miss the long
// one.
TEST_F(DemoFrame, BackgroundEffectAmongManyShortOnes)
{
    std::vector<CRecordingEffect*> shorts;
    for (int i = 0; i < 200; ++i) {
        if (i == 120) {
            Add("background", 0.0f, 1000.0f, 0);
        }
        const float fBegin = static_cast<float>(i) * 0.5f;
        shorts.push_back(Add(("s" + std::to_string(i)).c_str(), fBegin, fBegin + 1.0f, 1));
    }
    m_demo.SortEffects();
    // The times include both ends and exact boundaries. At 10.0, s18 has just ended, s19 is
    // running and s20 begins; at 100.4 only s199 is left of the short ones; at 500 the background
    // runs alone; at -1 nothing does.
    for (float fTime : {0.0f, 0.25f, 10.0f, 50.2f, 99.5f, 100.4f, 500.0f, -1.0f}) {
        Trace expected;
        if (fTime >= 0.0f) {
            expected.push_back("background");
        }
        for (const CRecordingEffect* pShort : shorts) {
            // Works out the expected effects by a plain scan with an inclusive begin and an
            // exclusive end. The shorts were added by rising begin time, so they are already in
            // drawing order.
            if (pShort->GetBeginTime() <= fTime && fTime < pShort->GetEndTime()) {
                expected.push_back(pShort->GetName());
            }
        }
        EXPECT_EQ(DrawnAt(fTime), expected) << "t = " << fTime;
    }
}

TEST_F(DemoFrame, EffectsAddedOrSortedAfterFramesAreFound)
{
    Add("late", 3.0f, 9.0f, 0);
    EXPECT_EQ(DrawnAt(4.0f), (Trace{"late"}));
    // Added while the demo is running, with a begin that has long passed. It still gets its enter
    // in the next frame, with effect time 3.5, since it was not active in the frame before.
    Add("early", 1.0f, 9.0f, 0);
    const Trace frame = Render({4.5f});
    EXPECT_NE(std::find(frame.begin(), frame.end(), "early enter" + Times(3.5f, 4.5f)), frame.end());
    m_demo.SortEffects();
    EXPECT_EQ(DrawnAt(5.0f), (Trace{"early", "late"}));
    Add("added", 0.0f, 2.0f, 0);
    m_demo.SortEffects();
    EXPECT_EQ(DrawnAt(1.5f), (Trace{"added", "early"}));
}

// The sort swaps the two effects after a frame has been rendered. A position remembered from
// before it would now lead to the other effect.
TEST_F(DemoFrame, SortingAfterFramesFindsEachEffectAtItsNewPlace)
{
    Add("second", 5.0f, 9.0f, 0);
    Add("first", 1.0f, 3.0f, 0);
    EXPECT_EQ(DrawnAt(2.0f), (Trace{"first"}));
    m_demo.SortEffects();
    EXPECT_EQ(DrawnAt(6.0f), (Trace{"second"}));
    EXPECT_EQ(DrawnAt(2.5f), (Trace{"first"}));
}

// The list is reordered in the middle of a frame, while its effects are being worked through.
// "ends" was over at 2.5, before the first frame, so it may not receive a leave.
TEST_F(DemoFrame, SortingFromACommandKeepsEnterAndLeaveExact)
{
    CRecordingEffect* pSorter = Add("sorter", 2.0f, 9.0f, 0);
    Add("stays", 1.0f, 9.0f, 1);
    Add("ends", 0.5f, 2.5f, 2);
    // The offset 1.0 counts from the begin at 2.0, so the sort happens at 3.0, inside the first
    // frame's window.
    pSorter->AddCommand(1.0f, "sort");
    pSorter->onCommand = [pSorter](const std::string&) { pSorter->GetDemo()->SortEffects(); };
    Render({3.1f});  // the first frame runs the sort, with no previous frame to go by
    Trace notices;
    for (float fTime : {3.5f, 4.0f}) {
        for (const std::string& line : Render({fTime})) {
            if (line.find(" enter") != std::string::npos || line.find(" leave") != std::string::npos) {
                notices.push_back(line);
            }
        }
    }
    EXPECT_EQ(notices, Trace{});
    EXPECT_EQ(DrawnAt(4.5f), (Trace{"sorter", "stays"}));
}

// The fixture still owns the old effects after FreeDemo, and their span covers 1.5, so the empty
// frame shows that the demo has let go of them. An effect added afterwards is entered like a first
// one.
TEST_F(DemoFrame, FreeDemoThenOtherEffects)
{
    for (int i = 0; i < 40; ++i) {
        Add("old", 0.0f, 10.0f, 0);
    }
    EXPECT_EQ(DrawnAt(1.0f).size(), 40u);
    m_demo.FreeDemo();
    EXPECT_EQ(DrawnAt(1.5f), Trace{});
    Add("new", 1.0f, 3.0f, 0);
    const Trace frame = Render({2.0f});
    EXPECT_NE(std::find(frame.begin(), frame.end(), "new enter" + Times(1.0f, 2.0f)), frame.end());
    EXPECT_EQ(DrawnAt(2.5f), (Trace{"new"}));
}

// Commands may be added or shifted at any time, from outside or from a command of any
// effect; each runs when the frames pass its time.
TEST_F(DemoFrame, CommandsAddedOrMovedAfterFramesRunOnTime)
{
    CRecordingEffect* pX = Add("x", 0.0f, 10.0f, 0);
    CRecordingEffect* pY = Add("y", 0.0f, 10.0f, 1);
    CRecordingEffect* pZ = Add("z", 0.0f, 10.0f, 2);
    pX->AddCommand(1.0f, "add");
    pX->onCommand = [pX, pY](const std::string& strCommand) {
        if (strCommand == "add") {
            // Added during the frame at 1.1, so "own" at 1.2 runs in the frame at 1.25 and
            // "other", on another effect, in the one at 1.35.
            pX->AddCommand(1.2f, "own");
            pY->AddCommand(1.3f, "other");
        }
    };
    pZ->AddCommand(3.0f, "shifted");
    EXPECT_EQ(CommandsOver({0.5f, 1.1f, 1.25f, 1.35f}),
              (Trace{"x command add", "x command own", "y command other"}));
    pY->AddCommand(1.5f, "outside");
    EXPECT_EQ(CommandsOver({1.4f, 1.6f}), (Trace{"y command outside"}));
    // A command's time is an offset from its effect's begin, so moving the begin moves the
    // command: 3.0 - 1.3 = 1.7, between the two frames below.
    pZ->SetTiming(-1.3f, 10.0f, 2);  // "shifted" now falls at 1.7
    EXPECT_EQ(CommandsOver({1.65f, 1.75f}), (Trace{"z command shifted"}));
}

// A plugin library's effect changes itself through the library's own copy of the effect
// model; the next frame sees that as well.
class DemoFrameOfPluginEffects : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(CPluginManager::Instance().LoadDll("demo_test_plugin.dll")); }

    // The object is created through the plugin manager, and the fixture keeps no owning pointer,
    // unlike the recording effects above.
    CEffect* Add(const char* szName, float fBegin, float fEnd, int nLayer)
    {
        auto* pEffect = static_cast<CEffect*>(CPluginManager::Instance().NewPlugin("Effect", "TraceEffect"));
        pEffect->SetName(szName);
        pEffect->SetTiming(fBegin, fEnd, nLayer);
        m_demo.AddEffect(pEffect);
        return pEffect;
    }
    // What a frame at fTime did, as the plugin logs it: "<effect> drawn" and
    // "<effect> <command>", in call order.
    Trace Frame(float fTime)
    {
        // The log is emptied first, so the parsed lines belong to this frame alone.
        m_log.Clear();
        m_demo.RenderFrame(fTime, false);
        Trace calls;
        std::istringstream lines(m_log.Text());
        for (std::string strLine; std::getline(lines, strLine);) {
            const size_t nCallAt = strLine.find(' ');
            // Lines of interest have the form "@name call ...". The name ends at the first space,
            // so effect names in these tests may not contain one.
            if (strLine.rfind("@", 0) != 0 || nCallAt == std::string::npos) {
                continue;
            }
            const std::string strEffect = strLine.substr(1, nCallAt - 1);
            const std::string strCall = strLine.substr(nCallAt + 1);
            if (strCall.rfind("DoFrame ", 0) == 0) {
                calls.push_back(strEffect + " drawn");
            } else if (strCall.rfind("ExecuteCommand ", 0) == 0) {
                // Skips the 15 characters of "ExecuteCommand ", which leaves the command in its
                // angle brackets, such as "<late>".
                calls.push_back(strEffect + " " + strCall.substr(15));
            }
        }
        return calls;
    }

    LogCapture m_log;
    CDemo m_demo;
};

TEST_F(DemoFrameOfPluginEffects, MovesAndCommandsMadeInThePluginShowAtTheNextFrame)
{
    Add("mover", 0.0f, 10.0f, 0)->AddCommand(1.0f, "move 5 10 0");
    Add("adder", 0.0f, 10.0f, 2)->AddCommand(1.1f, "add 1.4 late");
    EXPECT_EQ(Frame(0.5f), (Trace{"mover drawn", "adder drawn"}));
    // Both commands fall in this window. "mover" is still drawn, as the frame found it active
    // before its command moved it to 5.
    EXPECT_EQ(Frame(1.2f), (Trace{"mover <move 5 10 0>", "adder <add 1.4 late>", "mover drawn", "adder drawn"}));
    EXPECT_EQ(Frame(1.3f), (Trace{"adder drawn"}));
    EXPECT_EQ(Frame(1.5f), (Trace{"adder <late>", "adder drawn"}));
    // "mover" is active again from 5. Its command moved along with the begin and now falls at 6.0,
    // so it does not run a second time here.
    EXPECT_EQ(Frame(5.5f), (Trace{"mover drawn", "adder drawn"}));
}

}  // namespace
