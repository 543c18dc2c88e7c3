#pragma once

#include <cstdint>

namespace tavo::platform {

// The contacts a learner sends with: the two paddles of an iambic key and a straight key. Keyboard keys, mouse
// buttons and the modem-status lines of a serial port all close and open these. They come raw: a contact that
// bounces is debounced by whoever keys from it.
enum class KeyContact : std::uint8_t { Dit, Dah, Straight };
inline constexpr int kKeyContactCount = 3;

// A contact closing (key down) or opening (key up) at `stamp` [program seconds], the moment it was seen.
struct ContactEdge {
    KeyContact contact = KeyContact::Straight;
    bool closed = false;
    double stamp = 0.0;
};

}  // namespace tavo::platform
