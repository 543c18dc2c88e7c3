#pragma once

#include "conditions/BandConditions.h"

#include <string>

namespace tavo::conditions {

// The ranges a user may choose (BandConditions.h), as one table for every place where settings come in.
struct Range {
    double low;
    double high;
};
inline constexpr Range kSnrRange{-10.0, 30.0};           // [dB]
inline constexpr Range kBandwidthRange{100.0, 2400.0};   // [Hz]
inline constexpr Range kFadeRateRange{0.05, 2.0};        // [Hz]
inline constexpr Range kFadeDepthRange{0.0, 30.0};       // [dB]
inline constexpr Range kCrashRateRange{1.0, 600.0};      // [per minute]
inline constexpr Range kCrashLevelRange{-20.0, 20.0};    // [dB]
inline constexpr Range kOffsetRange{-800.0, 800.0};      // [Hz]
inline constexpr Range kStationLevelRange{-30.0, 10.0};  // [dB]
inline constexpr Range kStationWpmRange{5.0, 40.0};
inline constexpr Range kStationsRange{1.0, 3.0};
inline constexpr Range kJitterRange{0.0, 50.0};         // [%]
inline constexpr Range kDahWeightRange{2.0, 4.5};       // [dits]
inline constexpr Range kSpaceVarianceRange{0.0, 50.0};  // [%]

inline bool InRange(double value, Range range) { return value >= range.low && value <= range.high; }

// The first setting out of its range, as "the signal-to-noise ratio must be from -10 to 30 (dB)"; empty when
// all are within. Settings of a part that is off are checked too: they are kept, and may be turned on.
std::string OutOfRange(const BandConditions& conditions);

}  // namespace tavo::conditions
