#pragma once

#include <cstdint>

namespace tavo::records {

// "Delay for fast CPU": a factor that stretches every duration. It is stored with a 40-bit significand, as
// the options file and the dialog have always kept it, so that products such as 1.5 x 79 round the same way.
// Converting a value into it rounds to 40 significant bits, ties away from zero.
class DelayFactor {
public:
    constexpr DelayFactor() = default;
    static DelayFactor fromValue(long double value);

    long double value() const { return value_; }
    // Round(value x ms) of the exact product, nearest with ties to even, as a signed 32-bit count of
    // milliseconds.
    std::int32_t scale(std::int32_t milliseconds) const;

    friend bool operator==(DelayFactor a, DelayFactor b) { return a.value_ == b.value_; }

private:
    long double value_ = 1.0L;
};

// Rounds x to 40 significant bits, ties away from zero.
long double roundTo40Bits(long double x);

}  // namespace tavo::records
