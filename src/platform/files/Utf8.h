#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tavo::platform {

// One character decoded from UTF-8 by the standard's rules: no overlong forms, no surrogates, nothing beyond
// U+10FFFF.
struct Utf8Character {
    char32_t code;
    std::size_t length;  // [bytes] 1 to 4
};

// The character that `bytes` begins with, or nothing when they do not begin with a valid one (an empty
// input, a stray byte, or a sequence cut short).
std::optional<Utf8Character> DecodeUtf8(std::string_view bytes);

// True when `bytes` are valid UTF-8 (by the rules above, which QByteArrayView::isValidUtf8() holds for whole
// texts), except that the very end may hold the beginning of a character that was cut off (as when a line is
// kept only up to a length).
bool IsUtf8AllowingCutEnd(std::string_view bytes);

}  // namespace tavo::platform
