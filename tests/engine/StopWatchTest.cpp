/*
 * Drives a stop watch from a virtual clock that the test moves by hand. It checks that Start while
 * running and Stop while stopped change nothing, that Elapsed adds the running span to the
 * finished ones, and that Reset clears both.
 */
#include "engine/StopWatch.h"
#include "support/VirtualTime.h"

#include <gtest/gtest.h>

namespace tavo::engine {
namespace {

TEST(StopWatch, AccumulatesFinishedSpansAndReadsWhileRunning)
{
    test::VirtualClock clock;
    TStopWatch watch(clock);
    EXPECT_FALSE(watch.GetRunning());
    EXPECT_EQ(watch.StartTime, 0.0);
    EXPECT_EQ(watch.StopTime, 0.0);
    EXPECT_EQ(watch.Elapsed(), 0.0);

    watch.Stop();  // not running: nothing happens
    EXPECT_EQ(watch.Accumulated, 0.0);

    clock.advanceTo(1.0);
    watch.Start();
    clock.advanceTo(2.0);
    watch.Start();  // already running: keeps its start
    EXPECT_EQ(watch.StartTime, 1.0);

    clock.advanceTo(3.0);
    // Started at 1, read at 3: 2 seconds. Reading while running also moves StopTime up to the
    // clock.
    EXPECT_EQ(watch.Elapsed(), 2.0);
    EXPECT_EQ(watch.StopTime, 3.0);
    EXPECT_TRUE(watch.GetRunning());

    clock.advanceTo(4.0);
    watch.Stop();
    EXPECT_FALSE(watch.GetRunning());
    // One span from 1 to 4, and the Start at 2 did not restart it.
    EXPECT_EQ(watch.Accumulated, 3.0);
    clock.advanceTo(9.0);
    watch.Stop();
    EXPECT_EQ(watch.Elapsed(), 3.0);  // stopped: the clock no longer counts

    watch.Start();
    clock.advanceTo(10.5);
    // 3 seconds kept plus 1.5 since the Start at 9.
    EXPECT_EQ(watch.Elapsed(), 4.5);
    watch.Stop();
    EXPECT_EQ(watch.Accumulated, 4.5);

    watch.Start();
    watch.Reset();
    EXPECT_FALSE(watch.GetRunning());
    EXPECT_EQ(watch.Elapsed(), 0.0);
}

}  // namespace
}  // namespace tavo::engine
