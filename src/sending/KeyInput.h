#pragma once

#include <array>
#include <optional>
#include <vector>

namespace tavo::sending {

// The contacts a key or a pair of paddles closes: the dit paddle, the dah paddle and a straight key. Keyboard
// keys, mouse buttons and a serial port's status lines all come down to these.
enum class Contact { Dit, Dah, Straight };
inline constexpr std::size_t kContactCount = 3;

// A contact closing (down) or opening at `timeMs` [program ms: the program clock's seconds x 1000]. `bounces`
// marks a bare mechanical contact (a key on a serial port's lines); keyboards and mice debounce in their own
// firmware, so their edges come clean.
struct KeyEvent {
    Contact contact = Contact::Straight;
    bool down = false;
    double timeMs = 0.0;
    bool bounces = false;

    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// [program ms] After a bouncing contact changes, its changes for this long are bounces, not keying.
inline constexpr double kDebounceMs = 5.0;

// Debounces each contact on its own, without delaying it. A clean edge is taken as it comes. A bouncing
// contact's change is taken at once, at its own time, so that the element starts with the first touch (a
// leading-edge debounce); for kDebounceMs after it the contact's changes are ignored, and if at the end of
// that time it stands in the other state, that change is taken then (a pulse shorter than kDebounceMs is a
// kDebounceMs one). Events of one contact must come in time order; a repeated state (an auto-repeating key's
// presses) changes nothing.
class Debouncer {
public:
    void input(const KeyEvent& event);
    // The changes taken by `nowMs`, in time order.
    std::vector<KeyEvent> advanceTo(double nowMs);
    // [program ms] When a change held back by a bounce time will be taken; nothing when none is.
    std::optional<double> nextDeadline() const;
    // The contact's state as taken (debounced).
    bool isDown(Contact contact) const;
    // [program ms] Up to when no change can still be taken dated earlier. A change held back is dated at the
    // end of its bounce time, never before the present, so a keyer may always run to `nowMs`.
    double settledUntil(double nowMs) const;
    // Forgets every change still waiting and takes every contact as open, without an event (a key that was
    // unplugged, a window that lost the keyboard).
    void reset();

private:
    struct Line {
        bool taken = false;        // the debounced state
        bool raw = false;          // the latest state reported
        double quietFromMs = 0.0;  // the bounce time of the latest change taken ends here
        double takenMs = 0.0;      // when the latest change was taken
    };
    void take(std::size_t contact, bool down, double atMs, bool bounces);
    void settle(double nowMs);  // takes every change whose bounce time is over by `nowMs` into out_

    std::array<Line, kContactCount> lines_{};
    std::vector<KeyEvent> out_;  // changes taken and not yet given out
};

}  // namespace tavo::sending
