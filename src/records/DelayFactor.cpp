#include "records/DelayFactor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavo::records {

long double roundTo40Bits(long double x)
{
    if (x == 0.0L || !std::isfinite(x))
        return x;
    int exponent = 0;
    const long double mantissa = std::frexp(x, &exponent);  // 0.5 <= |mantissa| < 1
    // Scaling by 2^40 is exact in the 64-bit significand; roundl breaks ties away from zero.
    return std::ldexp(std::round(std::ldexp(mantissa, 40)), exponent - 40);
}

DelayFactor DelayFactor::fromValue(long double value)
{
    DelayFactor d;
    d.value_ = roundTo40Bits(value);
    return d;
}

std::int32_t DelayFactor::scale(std::int32_t milliseconds) const
{
    // Round(value x ms), ties to even, of the exact product: a 40-bit factor and a 32-bit count are exact in a
    // double, their product need not be, but its rounding error is exact too (fma), which settles the ties.
    const auto factor = static_cast<double>(value_);
    const auto ms = static_cast<double>(milliseconds);
    const double product = factor * ms;
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (std::isnan(product))
        return 0;
    // A factor loaded from a hand-edited options file may be huge; saturate rather than overflow.
    if (product <= lo)
        return std::numeric_limits<std::int32_t>::min();
    if (product >= hi)
        return std::numeric_limits<std::int32_t>::max();
    // The product's own rounding can only have made or unmade a tie: below 2^31 its error is under 2^-23,
    // while a product that is not on a half lies at least a unit in its last place from one.
    const double error = std::fma(factor, ms, -product);  // product + error is the exact product
    double rounded = std::nearbyint(product);             // on a half: the even neighbour
    const double half = product - rounded;                // exact
    if (half == 0.5 && error > 0)
        rounded += 1.0;
    else if (half == -0.5 && error < 0)
        rounded -= 1.0;
    return static_cast<std::int32_t>(std::clamp(rounded, lo, hi));
}

}  // namespace tavo::records
