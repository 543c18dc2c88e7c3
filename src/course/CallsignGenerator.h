#pragma once

#include "selection/RandomSource.h"

#include <cstdint>
#include <string>

namespace tavo::course {

// Amateur radio callsigns as they are heard on the air: a prefix of one or two characters (a country's, such as
// K, G, DL, 9A or VK), a digit, a suffix of one to three letters, and now and then "/P" (portable) or "/M"
// (mobile). Every callsign is upper-case ASCII, so every character has a Morse code. The same seed gives the same
// callsigns.
class CallsignGenerator {
public:
    explicit CallsignGenerator(std::uint32_t seed) : random_(seed) {}

    std::string next();

    // One callsign in how many carries "/P" or "/M".
    static constexpr std::uint32_t kPortableOneIn = 8;

private:
    selection::RandomSource random_;
};

}  // namespace tavo::course
