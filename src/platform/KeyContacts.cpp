#include "platform/KeyContacts.h"

#include "platform/EventPump.h"

#include <utility>

namespace tavo::platform {

ContactDebounce::ContactDebounce(EventPump& pump, std::function<void(const ContactEdge&)> confirmed, double minPulse)
    : pump_(pump), confirmed_(std::move(confirmed)), minPulse_(minPulse)
{
}

void ContactDebounce::feed(const ContactEdge& edge)
{
    State& s = state_[static_cast<int>(edge.contact)];
    if (s.pending) {
        if (edge.closed == s.change.closed)
            return;  // the same change seen twice
        // A reversal: within the hold-off the pending change was a bounce, later it stands and this is a new
        // change of its own. Either way the pending confirmation is void.
        ++s.generation;
        s.pending = false;
        if (edge.stamp - s.change.stamp < minPulse_ - 1e-9)  // a pulse of exactly minPulse stands
            return;
        s.confirmed = s.change.closed;
        confirmed_(s.change);
    }
    if (edge.closed == s.confirmed)
        return;
    s.pending = true;
    s.change = edge;
    const std::uint64_t generation = ++s.generation;
    const int index = static_cast<int>(edge.contact);
    pump_.callAt(edge.stamp + minPulse_, [self = std::weak_ptr<ContactDebounce*>(self_), index, generation] {
        const auto alive = self.lock();
        if (!alive)
            return;
        ContactDebounce& d = **alive;
        State& due = d.state_[index];
        if (!due.pending || due.generation != generation)
            return;
        due.pending = false;
        due.confirmed = due.change.closed;
        d.confirmed_(due.change);
    });
}

void ContactDebounce::reset()
{
    for (State& s : state_) {
        ++s.generation;
        s.pending = false;
        s.confirmed = false;
    }
}

}  // namespace tavo::platform
