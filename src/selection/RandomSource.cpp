/*
 * Reads the system clock into a TimeOfDay and packs a TimeOfDay into a 32-bit seed, one byte per
 * field.
 */
#include "selection/RandomSource.h"

#include <QTime>

namespace tavo::selection {

TimeOfDay CurrentTimeOfDay()
{
    const QTime now = QTime::currentTime();
    // msec/10 turns 0..999 into hundredths 0..99.
    return {now.hour(), now.minute(), now.second(), now.msec() / 10};
}

std::uint32_t SeedFromTimeOfDay(const TimeOfDay& time)
{
    const auto byte = [](int v) { return static_cast<std::uint32_t>(v) & 0xFFu; };
    return byte(time.second) << 24 | byte(time.hundredths) << 16 | byte(time.hour) << 8 | byte(time.minute);
}

}  // namespace tavo::selection
