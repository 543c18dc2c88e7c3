#pragma once

#include "platform/time/Clock.h"

#include <chrono>
#include <cstdint>

namespace tavo::platform {

// The program clock of the live program: the system's monotonic clock on the program's time scale, counted
// from the moment the instance was made. Safe to read from any thread.
class SteadyClock : public Clock {
public:
    using Real = std::chrono::steady_clock;

    SteadyClock() : origin_(Real::now()) {}

    double now() const override { return toProgramTime(Real::now()); }

    // The real clock as a count of its ticks, which an atomic can hold (a device thread's latest call), and
    // how long ago such a count was taken.
    static std::int64_t ticks() { return Real::now().time_since_epoch().count(); }
    static Real::duration since(std::int64_t ticks) { return Real::duration(SteadyClock::ticks() - ticks); }

    double toProgramTime(Real::time_point t) const
    {
        return std::chrono::duration<double>(t - origin_).count() * kClockScale;
    }
    Real::time_point toRealTime(double programSeconds) const
    {
        return origin_ + std::chrono::duration_cast<Real::duration>(
                             std::chrono::duration<double>(programToRealSeconds(programSeconds)));
    }

private:
    Real::time_point origin_;
};

}  // namespace tavo::platform
