#include "platform/audio/LatencyPlanner.h"

#include "platform/time/Clock.h"

#include <gtest/gtest.h>

using tavo::platform::kClockScale;
using tavo::platform::LatencyPlanner;

namespace {

LatencyPlanner::Settings settings()
{
    LatencyPlanner::Settings s;
    s.rise = 0.004;
    s.period = 0.005;
    s.reserve = 0.100;
    s.buffer = 0.020;
    s.maxBuffer = 0.060;
    s.growth = 1.5;
    s.underrunSpacing = 1.0;
    return s;
}

// [program s] what L must hold for the device for a look-ahead of `lookahead` real seconds.
double needed(double lookahead) { return (lookahead + 0.002 + 0.005) * kClockScale; }

}  // namespace

TEST(LatencyPlanner, StartsFromTheBufferAskedAndRaisesTheReserveOnlyWhereAScheduleStarts)
{
    LatencyPlanner planner(settings());
    const double first = needed(0.020) + 0.100 * kClockScale;
    EXPECT_NEAR(planner.latency(), first, 1e-12);
    EXPECT_NEAR(planner.maxStampLag(), 0.100 * kClockScale, 1e-12);

    // A look-ahead seen shorter than assumed leaves more room at once; a longer one at once leaves less ...
    planner.observeLookahead(0.015, 1.0);
    EXPECT_NEAR(planner.maxStampLag(), first - needed(0.015), 1e-12);
    planner.observeLookahead(0.032, 2.0);
    EXPECT_NEAR(planner.latency(), first, 1e-12);
    EXPECT_NEAR(planner.maxStampLag(), first - needed(0.032), 1e-12);
    // ... while L in force waits for the next schedule, and then follows.
    EXPECT_NEAR(planner.planned(), needed(0.032) + 0.100 * kClockScale, 1e-12);
    planner.scheduleStarts();
    EXPECT_NEAR(planner.latency(), needed(0.032) + 0.100 * kClockScale, 1e-12);
    EXPECT_NEAR(planner.maxStampLag(), 0.100 * kClockScale, 1e-12);
    // A stray look-ahead is forgotten after two windows without one like it.
    for (double at = 3.0; at < 30.0; at += 0.5)
        planner.observeLookahead(0.015, at);
    EXPECT_NEAR(planner.planned(), needed(0.015) + 0.100 * kClockScale, 1e-12);
    EXPECT_NEAR(planner.latency(), needed(0.032) + 0.100 * kClockScale, 1e-12);  // until a schedule starts
}

TEST(LatencyPlanner, UnderrunsGrowTheBufferOnceASecondUpToItsCeilingAndTellItOnce)
{
    struct Step {
        double at;      // [program s] an underrun
        double buffer;  // [real s] asked afterwards
    };
    const Step steps[] = {{10.0, 0.030}, {10.4, 0.030}, {11.0, 0.030}, {12.5, 0.045}, {14.0, 0.060}, {20.0, 0.060}};
    LatencyPlanner planner(settings());
    EXPECT_FALSE(planner.grown());
    for (const Step& s : steps) {
        planner.underrun(s.at);
        EXPECT_NEAR(planner.buffer(), s.buffer, 1e-12) << "at " << s.at;
        EXPECT_TRUE(planner.grown());
        // Edges must come earlier at once; L follows when the next schedule starts.
        EXPECT_NEAR(planner.planned(), needed(s.buffer) + 0.100 * kClockScale, 1e-12);
    }
    planner.scheduleStarts();
    EXPECT_NEAR(planner.maxStampLag(), 0.100 * kClockScale, 1e-12);
}

TEST(LatencyPlanner, ALatencyTheUserSetsStaysAsItIs)
{
    LatencyPlanner::Settings s = settings();
    s.requested = 0.300;
    LatencyPlanner planner(s);
    planner.observeLookahead(0.050, 1.0);
    planner.underrun(1.0);
    planner.scheduleStarts();
    EXPECT_EQ(planner.latency(), 0.300);
    EXPECT_NEAR(planner.maxStampLag(), 0.300 - needed(0.050), 1e-12);
}
