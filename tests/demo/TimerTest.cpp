// The demo clock: stopped timers read zero, running ones count from their base.
#include <gtest/gtest.h>

#include "demo/Timer.h"

// These tests hold a running timer to bounds and order rather than exact readings, since time
// passes between calls; the zero of a timer that is not running is compared exactly.
TEST(Timer, ReadsZeroUnlessRunning)
{
    CTimer neverStarted;
    EXPECT_EQ(neverStarted.GetSeconds(), 0.0);

    CTimer stopped;
    ASSERT_TRUE(stopped.Start(5.0));
    ASSERT_TRUE(stopped.Stop());
    EXPECT_EQ(stopped.GetSeconds(), 0.0);
}

TEST(Timer, CountsFromItsBaseAndNeverGoesBack)
{
    CTimer timer;
    ASSERT_TRUE(timer.Start(10.0));
    double previous = timer.GetSeconds();
    EXPECT_GE(previous, 10.0);
    EXPECT_LT(previous, 11.0);
    // Equal readings pass: two calls may fall within one tick of the clock.
    for (int i = 0; i < 1000; ++i) {
        const double now = timer.GetSeconds();
        EXPECT_GE(now, previous);
        previous = now;
    }
}

TEST(Timer, RestartJumpsBackToTheNewBase)
{
    CTimer timer;
    timer.Start(100.0);
    EXPECT_GE(timer.GetSeconds(), 100.0);
    // Started again with no Stop between: the base 0 must replace 100, not add to it.
    timer.Start(0.0);
    EXPECT_LT(timer.GetSeconds(), 1.0);
}
