#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tavo::conditions {

// What the band adds to the signal a learner copies. Everything off is today's clean tone, bit for bit.
// Ranges are the settings a user may choose; values outside them are refused where they come in (command line,
// saved settings, the window), never clamped in silence.
struct NoiseSettings {
    bool on = false;
    double snrDb = 10.0;         // -10 .. +30: tone power while keyed (peak^2 / 2) over noise power in the band
    double bandwidthHz = 500.0;  // 100 .. 2400: the simulated receiver filter, centred on the tone
};

struct FadingSettings {
    bool on = false;
    double rateHz = 0.2;    // 0.05 .. 2
    double depthDb = 10.0;  // 0 .. 30
};

struct StaticSettings {
    bool on = false;
    double crashesPerMinute = 20.0;  // 1 .. 600
    double levelDb = 0.0;            // -20 .. +20, crash peak relative to the tone's peak
};

struct InterferingStation {
    double offsetHz = 300.0;  // -800 .. +800 from the tone
    double levelDb = -6.0;    // -30 .. +10 relative to the main signal
    int wpm = 18;             // 5 .. 40
    enum class Text { CqCalls, Callsigns, Words } text = Text::CqCalls;
};

struct InterferenceSettings {
    bool on = false;
    int stations = 1;  // 1 .. 3
    std::array<InterferingStation, 3> station{{{300.0, -6.0, 18, InterferingStation::Text::CqCalls},
                                               {-450.0, -10.0, 24, InterferingStation::Text::Callsigns},
                                               {650.0, -14.0, 14, InterferingStation::Text::Words}}};
};

struct FistSettings {
    bool on = false;
    enum class Profile { Custom, StraightKey, Bug } profile = Profile::Custom;
    double jitterPercent = 10.0;         // 0 .. 50: standard deviation of each element's length, % of its ideal length
    double dahWeight = 3.0;              // 2 .. 4.5: dah length in dits
    double spaceVariancePercent = 10.0;  // 0 .. 50: standard deviation of spaces, % of their ideal length
};

struct BandConditions {
    NoiseSettings noise;
    FadingSettings fading;
    StaticSettings statics;
    InterferenceSettings interference;
    FistSettings fist;
    std::uint64_t seed = 0;  // 0: a new seed each time (live); files use the given seed

    bool anyOn() const { return noise.on || fading.on || statics.on || interference.on || fist.on; }
};

}  // namespace tavo::conditions
