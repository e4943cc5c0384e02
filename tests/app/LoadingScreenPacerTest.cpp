// When the loading screen draws a new frame: a visible step of the bar once a sixtieth of a
// second has passed, the complete bar, and the first report after the loading began.
#include <gtest/gtest.h>

#include "app/LoadingScreenPacer.h"

namespace {

TEST(LoadingScreenPacer, DrawsAVisibleStepAtMostSixtyTimesASecond)
{
    struct Step {
        const char* what;
        float barWidth;
        bool complete;
        double seconds;
        bool draws;
    };
    const double t = 10.0;
    const double frame = 1.0 / 60.0;
    const Step steps[] = {
        {"the first report", 0.0f, false, t, true},
        {"a whole pixel at once", 1.0f, false, t + 0.001, false},
        {"the same bar a sixtieth later", 0.0f, false, t + frame, false},
        {"less than a pixel, a sixtieth later", 0.9f, false, t + frame, false},
        {"a whole pixel, a sixtieth later", 1.0f, false, t + frame, true},
        {"many pixels at once", 200.0f, false, t + frame + 0.001, false},
        {"just under a sixtieth after the last frame", 200.0f, false, t + 2 * frame - 0.001, false},
        {"the complete bar at once", 260.2f, true, t + 2 * frame - 0.0005, true},
        {"the complete bar again", 260.2f, true, t + 3 * frame, false},
    };
    CLoadingScreenPacer pacer;
    for (const Step& step : steps) {
        EXPECT_EQ(pacer.ShouldDraw(step.barWidth, step.complete, step.seconds), step.draws) << step.what;
        if (step.draws)
            pacer.Drawn(step.barWidth, step.seconds);
    }
    pacer.Reset();
    EXPECT_TRUE(pacer.ShouldDraw(260.2f, true, t + 3 * frame)) << "the first report of a new loading";
}

} // namespace
