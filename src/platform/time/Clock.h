#pragma once

namespace tavo::platform {

// The program measures time the way the original timer device did: its counter runs at the interval timer's
// input clock (1.193182 MHz) and each tick is taken as 8.36e-7 s. Measured seconds therefore run 0.25 % short
// of real ones and every wait lasts 1.0025 times its nominal span. Users' ears are tuned to that rhythm, so
// every clock of ours keeps the same scale.
inline constexpr double kTimerTickRate = 1193182.0;                        // [ticks per real second]
inline constexpr double kTimerTickSeconds = 8.36e-07;                      // [program seconds per tick]
inline constexpr double kClockScale = kTimerTickRate * kTimerTickSeconds;  // [program s per real s] = 0.9975

// Monotonic program time in seconds (on the scale above). Only differences are meaningful.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

// Converts a span of program seconds into real seconds, e.g. to place a tone edge in a sample stream.
inline constexpr double programToRealSeconds(double programSeconds) { return programSeconds / kClockScale; }

}  // namespace tavo::platform
