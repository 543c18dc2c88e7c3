#pragma once

#include <cstdint>

namespace tavo::platform {

// The contacts a learner sends with: the two paddles of an iambic key and a straight key. Keyboard keys, mouse
// buttons and the modem-status lines of a serial port all close and open these. They come raw: a contact that
// bounces (a serial port's line: keyboards and mice debounce in their firmware) says so, and is debounced by
// whoever keys from it.
enum class KeyContact : std::uint8_t { Dit, Dah, Straight };
inline constexpr int kKeyContactCount = 3;

// A contact closing (key down) or opening (key up) at `stamp` [program seconds], the moment it happened as
// near as the input can tell.
struct ContactEdge {
    KeyContact contact = KeyContact::Straight;
    bool closed = false;
    double stamp = 0.0;
    bool bounces = false;
};

}  // namespace tavo::platform
