#include "records/DelayFactor.h"

#include <cmath>
#include <limits>

namespace tavo::engine {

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
    // A 40-bit factor times a 16-bit duration is exact at 64 bits, so only the final rounding matters.
    const long double product = std::nearbyint(value_ * static_cast<long double>(milliseconds));
    constexpr long double lo = std::numeric_limits<std::int32_t>::min();
    constexpr long double hi = std::numeric_limits<std::int32_t>::max();
    if (std::isnan(product))
        return 0;
    // A factor loaded from a hand-edited options file may be huge; saturate rather than overflow.
    if (product <= lo)
        return std::numeric_limits<std::int32_t>::min();
    if (product >= hi)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(product);
}

}  // namespace tavo::engine
