#pragma once

#include "platform/EventPump.h"

namespace tavo::platform {

class ManualClock;

// The event pump of work that runs without a window and without real time: a wait moves the manual clock
// straight to its deadline. There are no events, so nothing can ever end a wait for one.
class InstantEventPump : public EventPump {
public:
    explicit InstantEventPump(ManualClock& clock) : clock_(clock) {}

    void processPendingEvents() override {}
    void waitUntil(double deadline) override;
    // Throws std::logic_error: without events such a wait would never end.
    void waitForEvent() override;

private:
    ManualClock& clock_;
};

}  // namespace tavo::platform
