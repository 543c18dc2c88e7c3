/*
 * Checks a set of band conditions against the range table and words the first failure as a
 * sentence for the user. The checks run in a fixed order (noise, fading, static, interference and
 * each station, then the fist), so a set with several faults always names the same one.
 */
#include "conditions/ConditionRanges.h"

#include <sstream>

namespace tavo::conditions {

namespace {

// Uses the stream's default formatting of six significant digits, so 0.05 prints as "0.05" and
// 2400 as "2400".
std::string number(double value)
{
    std::ostringstream s;
    s << value;
    return s.str();
}

// For example, ("the bandwidth", {100, 2400}, "Hz") gives "the bandwidth must be from 100 to 2400
// (Hz)". An empty unit leaves off the parenthesis.
std::string must(const char* what, Range range, const char* unit)
{
    std::string text = std::string(what) + " must be from " + number(range.low) + " to " + number(range.high);
    if (*unit != '\0')
        text += std::string(" (") + unit + ")";
    return text;
}

}  // namespace

std::string OutOfRange(const BandConditions& c)
{
    // InRange is false for NaN, so a NaN setting is reported here as out of range.
    if (!InRange(c.noise.snrDb, kSnrRange))
        return must("the signal-to-noise ratio", kSnrRange, "dB");
    if (!InRange(c.noise.bandwidthHz, kBandwidthRange))
        return must("the bandwidth", kBandwidthRange, "Hz");
    if (!InRange(c.fading.rateHz, kFadeRateRange))
        return must("the fading rate", kFadeRateRange, "Hz");
    if (!InRange(c.fading.depthDb, kFadeDepthRange))
        return must("the fading depth", kFadeDepthRange, "dB");
    if (!InRange(c.statics.crashesPerMinute, kCrashRateRange))
        return must("the static's rate", kCrashRateRange, "crashes a minute");
    if (!InRange(c.statics.levelDb, kCrashLevelRange))
        return must("the static's level", kCrashLevelRange, "dB");
    if (!InRange(c.interference.stations, kStationsRange))
        return must("the number of other stations", kStationsRange, "");
    // All three entries are checked whatever `stations` says, so an unused station's bad values
    // are still reported.
    for (const InterferingStation& s : c.interference.station) {
        if (!InRange(s.offsetHz, kOffsetRange))
            return must("a station's offset", kOffsetRange, "Hz");
        if (!InRange(s.levelDb, kStationLevelRange))
            return must("a station's level", kStationLevelRange, "dB");
        if (!InRange(s.wpm, kStationWpmRange))
            return must("a station's speed", kStationWpmRange, "wpm");
    }
    if (!InRange(c.fist.jitterPercent, kJitterRange))
        return must("the fist's jitter", kJitterRange, "%");
    if (!InRange(c.fist.dahWeight, kDahWeightRange))
        return must("the dah weight", kDahWeightRange, "dits");
    if (!InRange(c.fist.spaceVariancePercent, kSpaceVarianceRange))
        return must("the variance of the spaces", kSpaceVarianceRange, "%");
    return {};
}

}  // namespace tavo::conditions
