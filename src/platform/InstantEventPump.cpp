/*
 * Waits for work without real time: a deadline wait jumps the manual clock, and an event wait
 * throws.
 */
#include "platform/InstantEventPump.h"

#include "platform/ManualClock.h"

#include <stdexcept>

namespace tavo::platform {

void InstantEventPump::waitUntil(double deadline)
{
    clock_.advanceTo(deadline);
}

void InstantEventPump::waitForEvent()
{
    throw std::logic_error("waiting for an event where no event can come");
}

}  // namespace tavo::platform
