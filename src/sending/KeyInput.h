#pragma once

#include <array>
#include <optional>
#include <vector>

namespace tavo::sending {

// The contacts a key or a pair of paddles closes: the dit paddle, the dah paddle and a straight key. Keyboard
// keys, mouse buttons and a serial port's status lines all come down to these.
enum class Contact { Dit, Dah, Straight };
inline constexpr std::size_t kContactCount = 3;

// A contact closing (down) or opening at `timeMs` [program ms: the program clock's seconds x 1000].
struct KeyEvent {
    Contact contact = Contact::Straight;
    bool down = false;
    double timeMs = 0.0;

    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// [program ms] A contact state that lasts less than this is a bounce or a glitch, not keying.
inline constexpr double kDebounceMs = 5.0;

// Debounces each contact on its own. A change is taken once the contact has stayed in its new state for
// kDebounceMs, and keeps the time at which it settled there, so keyed lengths stay exact; a pulse (closed or
// open) shorter than that is ignored whole. Events of one contact must come in time order; a repeated state
// (an auto-repeating key's presses) changes nothing.
class Debouncer {
public:
    void input(const KeyEvent& event);
    // The changes that have held for kDebounceMs by `nowMs`, in time order.
    std::vector<KeyEvent> advanceTo(double nowMs);
    // [program ms] When the earliest change still waiting will have held long enough; nothing when none waits.
    std::optional<double> nextDeadline() const;
    // The contact's state as taken (debounced).
    bool isDown(Contact contact) const;
    // [program ms] Up to when no change can still be taken dated earlier: the earliest change waiting, else
    // `nowMs`. A keyer driven from this may run to there and no further.
    double settledUntil(double nowMs) const;
    // Forgets every change still waiting and takes every contact as open, without an event (a key that was
    // unplugged, a window that lost the keyboard).
    void reset();

private:
    struct Line {
        bool taken = false;    // the debounced state
        bool raw = false;      // the latest state reported
        double sinceMs = 0.0;  // when `raw` began
    };
    void settle(double nowMs);  // takes every change that has held long enough by `nowMs` into out_

    std::array<Line, kContactCount> lines_{};
    std::vector<KeyEvent> out_;  // changes taken and not yet given out
};

}  // namespace tavo::sending
