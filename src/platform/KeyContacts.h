#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace tavo::platform {

class EventPump;

// The contacts a learner sends with: the two paddles of an iambic key and a straight key. Keyboard keys, mouse
// buttons and the modem-status lines of a serial port all close and open these.
enum class KeyContact : std::uint8_t { Dit, Dah, Straight };
inline constexpr int kKeyContactCount = 3;

// A contact closing (key down) or opening (key up) at `stamp` [program seconds], the moment it was seen.
struct ContactEdge {
    KeyContact contact = KeyContact::Straight;
    bool closed = false;
    double stamp = 0.0;
};

// A mechanical contact bounces for a few milliseconds when it closes or opens. A change of a contact is passed
// on only once the contact has kept its new state for `minPulse` [program seconds] (5 ms: shorter than any
// element up to 40 wpm needs by far, a 40 wpm dit is 30 ms); a pulse that reverses sooner is dropped whole.
// The change passed on keeps the stamp at which it was first seen, so the hold-off delays the call but never
// moves the keying. Runs on the user-interface thread; the confirmation comes from the event pump.
class ContactDebounce {
public:
    static constexpr double kMinPulse = 0.005;  // [program s]

    ContactDebounce(EventPump& pump, std::function<void(const ContactEdge&)> confirmed, double minPulse = kMinPulse);
    ContactDebounce(const ContactDebounce&) = delete;
    ContactDebounce& operator=(const ContactDebounce&) = delete;

    void feed(const ContactEdge& edge);
    // Forgets the contacts' states (a port opened anew); confirmations still due are dropped.
    void reset();
    // The state last passed on.
    bool closed(KeyContact contact) const { return state_[static_cast<int>(contact)].confirmed; }

private:
    struct State {
        bool confirmed = false;  // what was passed on last
        bool pending = false;    // a change waits for its confirmation
        ContactEdge change;      // the change that waits
        std::uint64_t generation = 0;
    };

    EventPump& pump_;
    std::function<void(const ContactEdge&)> confirmed_;
    double minPulse_;
    std::array<State, kKeyContactCount> state_{};
    // Confirmations still due hold this weakly: one that comes after the object has gone does nothing.
    std::shared_ptr<ContactDebounce*> self_ = std::make_shared<ContactDebounce*>(this);
};

}  // namespace tavo::platform
