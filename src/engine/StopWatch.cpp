/*
 * Times spans on the program clock: each Stop adds the span since Start to Accumulated, and
 * Elapsed adds any running span to that total.
 */
#include "engine/StopWatch.h"

#include "platform/time/Clock.h"

namespace tavo::engine {

void TStopWatch::Start()
{
    // Starting again while running keeps the first start time.
    if (Running)
        return;
    StartTime = clock_.now();
    Running = true;
}

void TStopWatch::Stop()
{
    if (!Running)
        return;
    StopTime = clock_.now();
    Accumulated = StopTime - StartTime + Accumulated;
    Running = false;
}

void TStopWatch::Reset()
{
    // A span still running is dropped, not added.
    Running = false;
    Accumulated = 0.0;
}

double TStopWatch::Elapsed()
{
    if (!Running)
        return Accumulated;
    StopTime = clock_.now();
    return StopTime - StartTime + Accumulated;
}

}  // namespace tavo::engine
