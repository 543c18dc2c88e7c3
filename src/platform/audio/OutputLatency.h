#pragma once

#include <optional>

namespace tavo::platform {

// The latency L between a stamp and its sound, and how late a stamp may come, for an output that renders
// samples at most `lookahead` before they play.
struct OutputLatency {
    double latency = 0.0;      // L [program seconds]
    double maxStampLag = 0.0;  // [program seconds]
};

// Room left for the user-interface thread's lateness by default. Waits in the event loop return up to about
// 100 ms late on a loaded virtual machine, and an edge later than the margin stretches its element. A larger
// margin costs little to the ear: a fresh schedule (a key, a new run) starts this far in the past, Pause
// cuts at once and the echo waits for the sound, so only a key typed while another character sounds, which
// chains after it, is heard up to the margin later.
inline constexpr double kLatencyMargin = 0.120;  // [real seconds]

// `lookahead` and `rise` in real seconds; `requested` (program seconds) replaces the default L, which is
// lookahead + rise / 2 + margin: an edge's ramp begins half a rise before its instant and must not be
// rendered before the edge has arrived.
OutputLatency planLatency(double lookahead, double rise, std::optional<double> requested);

// TAVO_AUDIO_LATENCY_MS, when set to a number of milliseconds from 1 to 5000, as program seconds. Any other
// value is ignored with a notice on stderr.
std::optional<double> latencyFromEnvironment();

}  // namespace tavo::platform
