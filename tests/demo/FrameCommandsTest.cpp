// The command window of one frame, forward and backward, on plain command times.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "DemoTestSupport.h"
#include "demo/FrameCommands.h"

namespace {

// One forward frame. The window starts at fLast, which is inside, and ends at fNow, which is not;
// expected is an index into times, or -1 when no time falls in the window.
struct ForwardCase {
    const char* what;
    std::vector<float> times;
    float fLast;
    float fNow;
    int expected;
};

class CommandToRun : public testing::TestWithParam<ForwardCase> {};

TEST_P(CommandToRun, IsTheHighestIndexInsideTheWindow)
{
    const ForwardCase& c = GetParam();
    // The search gets a count and this accessor, not the vector itself. In the row without
    // commands any call would index an empty vector, so a count of 0 has to end the search first.
    const auto timeAt = [&](int k) { return c.times[k]; };
    EXPECT_EQ(FindCommandToRun(static_cast<int>(c.times.size()), timeAt, c.fLast, c.fNow), c.expected);
}

// Of 1.0, 1.2 and 3.0 with the window 0.5 to 2.0, indices 0 and 1 qualify and only 1 is returned;
// a command passed over this way is not run late.
INSTANTIATE_TEST_SUITE_P(Frames, CommandToRun, testing::Values(
    ForwardCase{"no commands", {}, 0.0f, 1.0f, -1},
    ForwardCase{"window start is inside", {1.0f, 2.0f}, 1.0f, 1.5f, 0},
    ForwardCase{"window end is outside", {1.0f, 2.0f}, 0.5f, 2.0f, 0},
    ForwardCase{"two in the window: only the later", {1.0f, 1.2f, 3.0f}, 0.5f, 2.0f, 1},
    ForwardCase{"equal times: the higher index", {1.0f, 1.0f}, 0.0f, 2.0f, 1},
    ForwardCase{"all before the window", {1.0f, 2.0f}, 2.5f, 3.0f, -1},
    ForwardCase{"empty window", {1.0f}, 1.0f, 1.0f, -1}),
    CaseName<testing::TestParamInfo<ForwardCase>>);

// One backward frame, so fNow comes first and is not above fLast. The earlier bound is again
// inside and the later one outside: going from 3.0 back to 0.5 leaves out the command at 3.0.
struct RewindCase {
    const char* what;
    std::vector<float> times;
    float fNow;
    float fLast;
    std::vector<int> replays;  // the i of each replay, in call order
};

class RewoundCommands : public testing::TestWithParam<RewindCase> {};

TEST_P(RewoundCommands, ReplayBeforeEveryCommandInTheWindowHighestFirst)
{
    const RewindCase& c = GetParam();
    std::vector<int> replays;
    // The callback records each index as it comes, so the comparison below checks the order of the
    // calls as well as which commands were reached.
    ForEachRewoundCommand(static_cast<int>(c.times.size()), [&](int k) { return c.times[k]; },
                          c.fNow, c.fLast, [&](int i) { replays.push_back(i); });
    EXPECT_EQ(replays, c.replays);
}

INSTANTIATE_TEST_SUITE_P(Frames, RewoundCommands, testing::Values(
    RewindCase{"same time runs nothing", {1.0f, 2.0f}, 2.0f, 2.0f, {}},
    RewindCase{"loop back over everything", {1.0f, 2.0f, 3.0f}, 0.0f, 10.0f, {2, 1, 0}},
    RewindCase{"new time is inside", {1.0f, 2.0f, 3.0f}, 2.0f, 2.5f, {1}},
    RewindCase{"last time is outside", {1.0f, 2.0f, 3.0f}, 0.5f, 3.0f, {1, 0}},
    RewindCase{"window before every command", {5.0f}, 1.0f, 2.0f, {}}),
    CaseName<testing::TestParamInfo<RewindCase>>);

}  // namespace
