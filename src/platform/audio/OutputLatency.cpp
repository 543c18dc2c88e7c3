/*
 * Turns a device look-ahead and edge rise into a latency plan, and reads a user-set L from the
 * environment.
 */
#include "platform/audio/OutputLatency.h"

#include "platform/time/Clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tavo::platform {

OutputLatency planLatency(double lookahead, double rise, std::optional<double> requested)
{
    // Example: look-ahead 0.025 and rise 0.005 give a needed 0.0275, scaled to program seconds by
    // `kClockScale`.
    const double needed = (lookahead + rise / 2) * kClockScale;
    OutputLatency plan;
    plan.latency = requested ? *requested : needed + kLatencyMargin * kClockScale;
    // A requested L below the needed part gives a lag of 0, never a negative one.
    plan.maxStampLag = std::max(0.0, plan.latency - needed);
    return plan;
}

std::optional<double> latencyFromEnvironment()
{
    const char* text = std::getenv("TAVO_AUDIO_LATENCY_MS");
    if (text == nullptr || *text == '\0')
        return std::nullopt;
    char* end = nullptr;
    const double ms = std::strtod(text, &end);
    // The negated range test also rejects NaN; trailing text such as "80ms" makes `*end` non-zero
    // and is rejected.
    if (*end != '\0' || !(ms >= 1.0 && ms <= 5000.0)) {
        std::fprintf(stderr, "TAVO_AUDIO_LATENCY_MS=\"%s\" ignored: give a number of milliseconds from 1 to 5000.\n",
                     text);
        return std::nullopt;
    }
    return ms / 1000.0;
}

}  // namespace tavo::platform
