#pragma once

#include <functional>

namespace tavo::platform {

// The user interface runs on one thread and every wait of the code engine keeps dispatching window events,
// so buttons, menus and typed keys are handled while code sounds. Handlers may nest: a handler run from
// inside waitUntil() may itself call waitUntil() or waitForEvent().
class EventPump {
public:
    virtual ~EventPump() = default;

    // Dispatches every event that is pending now and returns; never blocks.
    virtual void processPendingEvents() = 0;

    // Dispatches events until the program clock reaches `deadline` (program seconds), sleeping in between
    // rather than spinning. Returns at once, after one dispatching pass, when the deadline has passed.
    virtual void waitUntil(double deadline) = 0;

    // Sleeps until at least one event has been dispatched (used by loops that wait for a flag that only an
    // event handler can change, such as the pause loop).
    virtual void waitForEvent() = 0;

    // Runs `action` from the event loop once the program clock reaches `deadline` (program seconds), in
    // whatever wait or loop is dispatching then; actions due together run in the order they were asked for.
    virtual void callAt(double deadline, std::function<void()> action) = 0;
};

}  // namespace tavo::platform
