#pragma once

#include "platform/time/EventPump.h"

#include <functional>
#include <map>
#include <utility>

namespace tavo::platform {

class ManualClock;

// The event pump of work that runs without a window and without real time: a wait moves the manual clock
// straight to its deadline. There are no events, so nothing can ever end a wait for one.
class InstantEventPump : public EventPump {
public:
    explicit InstantEventPump(ManualClock& clock) : clock_(clock) {}

    void processPendingEvents() override;
    void waitUntil(double deadline) override;
    // Runs the action when a wait moves the clock to its deadline, or at once when that has passed.
    void callAt(double deadline, std::function<void()> action) override;
    // Throws std::logic_error: without events such a wait would never end.
    void waitForEvent() override;

private:
    void runDue();

    ManualClock& clock_;
    std::multimap<std::pair<double, long>, std::function<void()>> actions_;
    long seq_ = 0;
};

}  // namespace tavo::platform
