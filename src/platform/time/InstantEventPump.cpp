/*
 * Runs queued actions against a manual clock: a wait moves the clock to its deadline, then each
 * due action runs in deadline order, ties in request order.
 */
#include "platform/time/InstantEventPump.h"

#include "platform/time/ManualClock.h"

#include <stdexcept>

namespace tavo::platform {

void InstantEventPump::processPendingEvents() { runDue(); }

void InstantEventPump::waitUntil(double deadline)
{
    clock_.advanceTo(deadline);
    runDue();
}

void InstantEventPump::callAt(double deadline, std::function<void()> action)
{
    actions_.emplace(std::make_pair(deadline, seq_++), std::move(action));
    runDue();
}

void InstantEventPump::runDue()
{
    while (!actions_.empty() && actions_.begin()->first.first <= clock_.now()) {
        // Removed before it runs, so an action that calls callAt or waitUntil re-enters runDue
        // without meeting itself.
        auto action = std::move(actions_.begin()->second);
        actions_.erase(actions_.begin());
        action();
    }
}

void InstantEventPump::waitForEvent() { throw std::logic_error("waiting for an event where no event can come"); }

}  // namespace tavo::platform
