#include "sessions/DeferredEcho.h"

#include "platform/time/Clock.h"
#include "platform/time/EventPump.h"
#include "sessions/RunView.h"

#include <algorithm>

namespace tavo::sessions {

namespace {

// A change this close to its time is shown already: timers count whole milliseconds and may ring a little
// early, and the ear does not tell 2 ms apart.
constexpr double kEarlySeconds = 0.002;  // [program s]

}  // namespace

DeferredEcho::DeferredEcho(RunView& view, const platform::Clock& clock, platform::EventPump& pump)
    : view_(view), clock_(clock), pump_(pump), self_(std::make_shared<DeferredEcho*>(this))
{
}

DeferredEcho::~DeferredEcho() { *self_ = nullptr; }

void DeferredEcho::append(const QString& text, double showAt)
{
    pending_.push_back({showAt, text});
    showDue();
    if (pending_.empty())
        return;
    std::weak_ptr<DeferredEcho*> self = self_;
    pump_.callAt(showAt, [self] {
        if (auto alive = self.lock(); alive && *alive != nullptr)
            (*alive)->showDue();
    });
}

void DeferredEcho::showDue()
{
    const double now = clock_.now();
    while (!pending_.empty() && pending_.front().at <= now + kEarlySeconds) {
        const Change change = std::move(pending_.front());
        pending_.pop_front();
        view_.appendMemoText(change.text);
    }
}

void DeferredEcho::showAll()
{
    while (!pending_.empty()) {
        const Change change = std::move(pending_.front());
        pending_.pop_front();
        view_.appendMemoText(change.text);
    }
}

void DeferredEcho::dropAll() { pending_.clear(); }

}  // namespace tavo::sessions
