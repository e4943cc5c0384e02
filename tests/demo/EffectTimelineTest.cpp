// The timing index against a plain scan of every effect followed by a stable sort by
// layer: same active effects in the same order, whatever the list order, the blocks'
// spread, the layers and the odd timings; and the command-free stretches it learns never
// hide a command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "DemoTestSupport.h"
#include "demo/EffectTimeline.h"
#include "script/Effect.h"

namespace {

// Checks an index of effect timings against answers worked out the slow way. Lists of begin, end
// and layer values become stub effects, the index is built from them, and its active set is
// compared with a half-open scan sorted by layer, first as built and again after effects are moved
// in place. The index keeps its own record of the timings, so the tests report an edit through
// NoticeChanges or MarkMoved and then call Rebuild before asking again. The later tests cover when
// that record counts as stale, and the command-free windows learnt for an effect, which may be
// missing but must never be wrong.
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::nanf("");

// A stub whose loading and frames do nothing, so only its timing, layer and commands can influence
// a result.
class CTimedEffect : public CEffect {
public:
    CTimedEffect(float fBegin, float fEnd, int nLayer) { SetTiming(fBegin, fEnd, nLayer); }
    std::string GetClassName() const override { return "TimedEffect"; }
    bool LoadData(const ResourceList&) override { return true; }
    bool Free() override { return true; }
    bool DoFrame(CDemo*, float, float) override { return true; }
};

struct Timing {
    float fBegin;
    float fEnd;
    int nLayer;
};

// The text labels failures and, with every character that is not a letter or digit turned into an
// underscore, also names the test, so two cases must still differ after that change.
struct TimelineCase {
    const char* what;
    std::vector<Timing> timings;
};

// Effect nAt begins at nAt * fStep, so 300 effects with step 0.25 and length 3 keep about 12
// active at once. Reversing flips only the times: the layer follows the list position i, so list
// order and time order disagree within a layer too.
std::vector<Timing> Spread(int nCount, float fStep, float fLength, bool bReversed, int nLayers = 5)
{
    std::vector<Timing> timings;
    for (int i = 0; i < nCount; ++i) {
        const int nAt = bReversed ? nCount - 1 - i : i;
        timings.push_back({static_cast<float>(nAt) * fStep, static_cast<float>(nAt) * fStep + fLength, i % nLayers});
    }
    return timings;
}

// The fixed seed makes the list repeat from run to run. Layers cycle through -1, 0 and 1, so a
// negative layer is covered, and so is the one hidden in the second pass.
std::vector<Timing> Shuffled(int nCount)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> begin(0.0f, 100.0f);
    std::uniform_real_distribution<float> length(0.0f, 8.0f);
    std::vector<Timing> timings;
    for (int i = 0; i < nCount; ++i) {
        const float fBegin = begin(random);
        timings.push_back({fBegin, fBegin + length(random), i % 3 - 1});
    }
    return timings;
}

std::vector<Timing> BackgroundAmongShortOnes()
{
    std::vector<Timing> timings = Spread(150, 0.5f, 1.0f, false);
    // The long effect goes in at position 70 although it begins before everything else, so the
    // list is no longer sorted by begin and one effect stays active across the whole span of the
    // short ones.
    timings.insert(timings.begin() + 70, Timing{-10.0f, 1000.0f, 9});
    return timings;
}

// Every time at which the answer can change, and just beside it.
std::vector<float> TimesToProbe(const std::vector<Timing>& timings)
{
    std::vector<float> times = {-kInf, -1e30f, 0.0f, 1e30f, kInf};
    for (const Timing& timing : timings) {
        for (float fEdge : {timing.fBegin, timing.fEnd}) {
            // NaN has no neighbouring value to probe, and the infinities are already in the list.
            if (std::isfinite(fEdge)) {
                times.push_back(fEdge);
                // The closest floats on either side catch a < written as <= or the reverse: an
                // effect is active exactly at its begin and no longer active exactly at its end.
                times.push_back(std::nextafter(fEdge, -kInf));
                times.push_back(std::nextafter(fEdge, kInf));
            }
        }
    }
    return times;
}

class EffectTimelineActive : public testing::TestWithParam<TimelineCase> {};

// The effects active at every probed time, by ascending layer, effect-list order within.
void ExpectSameAsAScan(const CEffectTimeline& timeline, const std::vector<CEffect*>& effects,
                       const std::string& strWhat)
{
    const int nHidden = 1;  // shown in a second pass
    std::vector<Timing> timings;
    for (const CEffect* pEffect : effects) {
        timings.push_back({pEffect->GetBeginTime(), pEffect->GetEndTime(), pEffect->GetLayer()});
    }
    for (float fTime : TimesToProbe(timings)) {
        for (bool bHide : {false, true}) {
            std::vector<std::pair<uint32_t, int>> expected;
            for (size_t i = 0; i < effects.size(); ++i) {
                // Every comparison with NaN is false, so an effect with a NaN begin or end is
                // never active. The same test rules out an empty span such as 1 to 1 and a
                // reversed one such as 3 to 2.
                if (effects[i]->GetBeginTime() <= fTime && fTime < effects[i]->GetEndTime() &&
                    !(bHide && effects[i]->GetLayer() == nHidden)) {
                    expected.emplace_back(static_cast<uint32_t>(i), effects[i]->GetLayer());
                }
            }
            // Positions were collected in ascending order, so a stable sort by layer alone keeps
            // list order inside each layer. A plain sort could swap equal layers and make the
            // expected order arbitrary.
            std::stable_sort(expected.begin(), expected.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
            std::vector<std::pair<uint32_t, int>> found;
            timeline.ForEachActive(
                fTime, [&](int nLayer) { return !(bHide && nLayer == nHidden); },
                [&](uint32_t uPosition, int nLayer) { found.emplace_back(uPosition, nLayer); });
            ASSERT_EQ(found, expected) << strWhat << " at t = " << fTime << (bHide ? ", layer hidden" : "");
        }
    }
}

TEST_P(EffectTimelineActive, MatchesAScanOfEveryEffect)
{
    // Owns the effects for the whole test; the list handed to the timeline holds only raw pointers
    // to them.
    std::vector<std::unique_ptr<CTimedEffect>> owned;
    std::vector<CEffect*> effects;
    for (const Timing& timing : GetParam().timings) {
        owned.push_back(std::make_unique<CTimedEffect>(timing.fBegin, timing.fEnd, timing.nLayer));
        effects.push_back(owned.back().get());
    }
    const std::string strWhat = GetParam().what;
    CEffectTimeline timeline;
    timeline.Rebuild(effects);
    EXPECT_FALSE(timeline.IsStaleFor(effects.size()));
    ExpectSameAsAScan(timeline, effects, strWhat);

    // Moved in place: a few (each re-read), then many (all re-read), then one of them to
    // another layer (regrouped).
    for (size_t nStep : {size_t{97}, size_t{3}}) {
        for (size_t i = 0; i < effects.size(); i += nStep) {
            // The begin moves by 3 and the end by only 1, so each move shortens the span by 2. A
            // span of 1.5 becomes -0.5, which turns ordinary effects into reversed ones that must
            // drop out of the answer.
            effects[i]->SetTiming(effects[i]->GetBeginTime() + 3.0f, effects[i]->GetEndTime() + 1.0f,
                                  effects[i]->GetLayer());
        }
        timeline.NoticeChanges(effects);
        timeline.Rebuild(effects);
        ExpectSameAsAScan(timeline, effects, strWhat + ", every " + std::to_string(nStep) + "th moved");
    }
    if (effects.size() > 2) {
        effects[2]->SetTiming(effects[2]->GetBeginTime(), effects[2]->GetEndTime(), 4);
        timeline.NoticeChanges(effects);
        timeline.Rebuild(effects);
        ExpectSameAsAScan(timeline, effects, strWhat + ", on another layer");
    }
}

// The far-apart layers differ by 4000000000, more than a 32-bit int can hold, so ordering layers
// by subtracting them would overflow.
INSTANTIATE_TEST_SUITE_P(Lists, EffectTimelineActive, testing::Values(
    TimelineCase{"no effects", {}},
    TimelineCase{"sorted by begin, many blocks", Spread(300, 0.25f, 3.0f, false)},
    TimelineCase{"reverse order", Spread(300, 0.25f, 3.0f, true)},
    TimelineCase{"any order", Shuffled(500)},
    TimelineCase{"a background effect among short ones", BackgroundAmongShortOnes()},
    TimelineCase{"a partial last block", Spread(33, 1.0f, 1.5f, false)},
    TimelineCase{"one layer over three blocks", Spread(70, 0.1f, 2.0f, false, 1)},
    TimelineCase{"layers far apart", {{0.0f, 5.0f, 2000000000}, {1.0f, 6.0f, -2000000000}, {2.0f, 7.0f, 0},
                                      {0.5f, 4.0f, 2000000000}, {3.0f, 3.5f, 1}}},
    TimelineCase{"odd timings: empty, reversed, NaN and infinite ends",
                 {{1.0f, 1.0f, 0}, {3.0f, 2.0f, 0}, {kNaN, 5.0f, 0}, {0.0f, kNaN, 0}, {-kInf, 0.5f, 1},
                  {2.0f, kInf, 2}, {-kInf, kInf, 3}, {4.0f, 4.5f, 0}}}),
    CaseName<testing::TestParamInfo<TimelineCase>>);

TEST(EffectTimeline, StaleUntilBuiltAndWhenTheCountDiffers)
{
    CTimedEffect effect(0.0f, 1.0f, 0);
    std::vector<CEffect*> effects = {&effect};
    CEffectTimeline timeline;
    EXPECT_TRUE(timeline.IsStaleFor(0));
    timeline.Rebuild(effects);
    EXPECT_FALSE(timeline.IsStaleFor(1));
    EXPECT_TRUE(timeline.IsStaleFor(0));  // the list was emptied without a word
    timeline.NoticeChanges(effects);
    EXPECT_FALSE(timeline.IsStaleFor(1));  // nothing moved
    effect.SetTiming(0.0f, 2.0f, 0);
    timeline.NoticeChanges(effects);
    EXPECT_TRUE(timeline.IsStaleFor(1));
    timeline.Rebuild(effects);
    // NaN does not equal itself under ==, so a plain comparison of old and new timings would
    // report a change at every check and the index would never settle.
    effect.SetTiming(kNaN, 2.0f, 0);
    timeline.NoticeChanges(effects);
    timeline.Rebuild(effects);
    timeline.NoticeChanges(effects);
    EXPECT_FALSE(timeline.IsStaleFor(1));  // a NaN timing is the same as itself
    timeline.Rebuild(effects);
    // No timing differs here, yet the mark alone is enough to make the index stale.
    timeline.MarkMoved();
    EXPECT_TRUE(timeline.IsStaleFor(1));
}

// A learnt stretch claims a window is free of commands; it must never be wrong, for any
// command list (unordered and NaN ones included) and any window around any time.
TEST(EffectTimeline, LearntCommandStretchesNeverHideACommand)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> time(-2.0f, 12.0f);
    std::uniform_int_distribution<int> count(0, 6);
    // Counts the windows claimed to be free. Without the check on it at the end, an index that
    // always answered false would pass.
    int nClaims = 0;
    for (int nList = 0; nList < 300; ++nList) {
        CTimedEffect effect(time(random), 50.0f, 0);
        const int nCommands = count(random);
        for (int k = 0; k < nCommands; ++k) {
            // In every seventh list the second command, if there is one, gets a NaN time, which
            // also leaves the list without a proper order.
            effect.AddCommand(nList % 7 == 0 && k == 1 ? kNaN : std::round(time(random)), "c");
        }
        std::vector<CEffect*> effects = {&effect};
        CEffectTimeline timeline;
        timeline.Rebuild(effects);
        for (int nProbe = 0; nProbe < 40; ++nProbe) {
            const float fLearnAt = std::round(time(random) * 2.0f) / 2.0f;
            timeline.LearnCommandGap(0, effect, fLearnAt);
            const float fLow = std::round(time(random) * 2.0f) / 2.0f;
            // The width runs from -0.5 to 3 in quarters, so some windows are empty or reversed. No
            // command can lie in those, and either answer is right.
            const float fHigh = fLow + std::round(time(random)) / 4.0f;
            // False only means that nothing is known about the window, so it is no error even when
            // the window holds no command.
            if (!timeline.HasNoCommandIn(0, effect, fLow, fHigh)) {
                continue;
            }
            ++nClaims;
            for (const EffectCommand& command : effect.GetCommands()) {
                // Command times are relative to the begin of their effect, while windows are in
                // demo time.
                const float fAt = effect.GetBeginTime() + command.fTime;
                ASSERT_FALSE(fLow <= fAt && fAt < fHigh)
                    << "command at " << fAt << " hidden in [" << fLow << ", " << fHigh << ")";
            }
        }
    }
    EXPECT_GT(nClaims, 1000);  // the stretches are learnt at all
}

TEST(EffectTimeline, CommandStretchesLastUntilTheCommandsOrTheBeginChange)
{
    CTimedEffect effect(0.0f, 10.0f, 0);
    effect.AddCommand(5.0f, "c");
    std::vector<CEffect*> effects = {&effect};
    CEffectTimeline timeline;
    timeline.Rebuild(effects);
    EXPECT_FALSE(timeline.HasNoCommandIn(0, effect, 1.0f, 2.0f));  // nothing learnt yet
    timeline.LearnCommandGap(0, effect, 1.0f);
    EXPECT_TRUE(timeline.HasNoCommandIn(0, effect, 1.0f, 2.0f));
    // The command at 5 lies inside this window, so what was learnt around 1 cannot cover it.
    EXPECT_FALSE(timeline.HasNoCommandIn(0, effect, 4.0f, 6.0f));
    effect.AddCommand(1.5f, "d");  // no rebuild: the stretch itself no longer holds
    EXPECT_FALSE(timeline.HasNoCommandIn(0, effect, 1.0f, 2.0f));
    timeline.LearnCommandGap(0, effect, 1.0f);
    // The window excludes its upper end, so the new command exactly at 1.5 does not spoil it.
    EXPECT_TRUE(timeline.HasNoCommandIn(0, effect, 1.0f, 1.5f));

    // A rebuild keeps what still holds: the same begin at the same position.
    effect.SetTiming(0.0f, 20.0f, 0);
    timeline.NoticeChanges(effects);
    timeline.Rebuild(effects);
    EXPECT_TRUE(timeline.HasNoCommandIn(0, effect, 1.0f, 1.5f));
    effect.SetTiming(-3.75f, 20.0f, 0);  // the commands now fall at -2.25 and 1.25
    EXPECT_FALSE(timeline.HasNoCommandIn(0, effect, 1.0f, 1.5f));  // seen before any rebuild
    timeline.NoticeChanges(effects);
    timeline.Rebuild(effects);
    timeline.LearnCommandGap(0, effect, 1.0f);
    EXPECT_FALSE(timeline.HasNoCommandIn(0, effect, 1.0f, 1.5f));
    // Ends exactly at the moved command: 5 - 3.75 = 1.25, which the window excludes.
    EXPECT_TRUE(timeline.HasNoCommandIn(0, effect, 1.0f, 1.25f));
    timeline.MarkMoved();
    timeline.Rebuild(effects);
    // The window is still free of commands, but a rebuild after MarkMoved drops what was learnt,
    // unlike the earlier one after NoticeChanges, which kept it for an unchanged begin.
    EXPECT_FALSE(timeline.HasNoCommandIn(0, effect, 1.0f, 1.25f));
}

}  // namespace
