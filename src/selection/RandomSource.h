#pragma once

#include <cstdint>
#include <functional>

namespace tavo::selection {

// A time of day as the generator's seed uses it.
struct TimeOfDay {
    int hour = 0;        // 0..23
    int minute = 0;      // 0..59
    int second = 0;      // 0..59
    int hundredths = 0;  // 0..99
};

// Where the time of day comes from; tests set it, the program reads the system clock.
using TimeOfDaySource = std::function<TimeOfDay()>;
TimeOfDay CurrentTimeOfDay();

// The seed packs the time of day into one word: seconds in bits 24-31, hundredths in 16-23, hours in 8-15,
// minutes in 0-7. Two generations started in the same hundredth of a second give the same text.
std::uint32_t SeedFromTimeOfDay(const TimeOfDay& time);

// A 32-bit linear congruential generator. Every draw advances the seed first; a draw in 0..n-1 is the high
// word of the 64-bit product of the new seed and n, so every value is (almost exactly) equally likely.
class RandomSource {
public:
    explicit RandomSource(std::uint32_t seed) : seed_(seed) {}

    std::uint32_t Draw(std::uint32_t n)
    {
        seed_ = seed_ * 134775813u + 1u;  // wraps modulo 2^32
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(seed_) * n) >> 32);
    }
    std::uint32_t seed() const { return seed_; }

private:
    std::uint32_t seed_;
};

}  // namespace tavo::selection
