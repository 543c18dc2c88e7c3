#pragma once

#include <QString>

#include <deque>
#include <memory>

namespace tavo::platform {
class Clock;
class EventPump;
}  // namespace tavo::platform

namespace tavo::sessions {

class RunView;

// The text run's echo in the memo, shown when the character sounds rather than when it is handed to the
// tone output, which sounds it a latency later. Changes are kept in order and shown from the event loop once
// their time has come; what the memo holds at the end is the same as with an immediate echo.
class DeferredEcho {
public:
    DeferredEcho(RunView& view, const platform::Clock& clock, platform::EventPump& pump);
    ~DeferredEcho();
    DeferredEcho(const DeferredEcho&) = delete;
    DeferredEcho& operator=(const DeferredEcho&) = delete;

    // Adds `text` at the end of the memo at program time `showAt`, or at once when that has come.
    void append(const QString& text, double showAt);
    void showAll();  // every change still to come, now
    void dropAll();  // forgets them: the memo is about to be rebuilt

private:
    struct Change {
        double at;  // [program s]
        QString text;
    };
    void showDue();

    RunView& view_;
    const platform::Clock& clock_;
    platform::EventPump& pump_;
    std::deque<Change> pending_;
    std::shared_ptr<DeferredEcho*> self_;  // lets a timer that outlives the echo find it gone
};

}  // namespace tavo::sessions
