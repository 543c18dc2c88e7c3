#pragma once

#include "platform/time/Clock.h"

namespace tavo::platform {

// A program clock that moves only when told to, for work that runs without real time (rendering a text
// into a sound file): the waits advance it instantly.
class ManualClock : public Clock {
public:
    double now() const override { return now_; }
    // Moves the clock forward to `t` [program seconds]; it never goes back.
    void advanceTo(double t)
    {
        if (t > now_)
            now_ = t;
    }

private:
    double now_ = 0.0;
};

}  // namespace tavo::platform
