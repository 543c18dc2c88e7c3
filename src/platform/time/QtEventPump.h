#pragma once

#include "platform/time/EventPump.h"

namespace tavo::platform {

class Clock;

// The event pump of the live program, on the running Qt event loop (a QCoreApplication must exist). A wait
// sleeps in the event loop until a precise single-shot timer of its own fires at the deadline, dispatching
// whatever events come meanwhile, so the processor stays idle and nested waits each keep their own deadline.
class QtEventPump : public EventPump {
public:
    explicit QtEventPump(const Clock& clock) : clock_(clock) {}

    void processPendingEvents() override;
    void waitUntil(double deadline) override;
    void waitForEvent() override;
    void callAt(double deadline, std::function<void()> action) override;

private:
    const Clock& clock_;
};

}  // namespace tavo::platform
