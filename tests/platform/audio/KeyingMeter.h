#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace tavo::test {

// One keying instant found in samples: where the envelope crosses half the peak.
struct KeyingEdge {
    double position;  // [samples]
    bool rising;
};

// Finds the keying instants in samples of a keyed sine of one frequency whose carrier runs on through the
// silences. The carrier's phase is fitted over the whole signal; the envelope is the signal divided by the
// carrier wherever the carrier is well away from zero, and each crossing of half the peak is interpolated
// through the two such samples on either side of it (inverse cubic, so that the curve of a short ramp does
// not bias it). A crossing counts only when the envelope goes on to 3/4 (or down to 1/4) before turning
// back, so noise around half the peak cannot split an edge.
inline std::vector<KeyingEdge> findKeying(const float* samples, std::size_t count, double sampleRate, double frequency,
                                          double peak)
{
    const double omega = 2 * std::numbers::pi * frequency / sampleRate;  // [rad per sample]
    double inPhase = 0.0;
    double quadrature = 0.0;
    for (std::size_t n = 0; n < count; ++n) {
        inPhase += samples[n] * std::cos(omega * static_cast<double>(n));
        quadrature += samples[n] * std::sin(omega * static_cast<double>(n));
    }
    const double phase = std::atan2(inPhase, quadrature);

    // The envelope at sample n, or nothing where the carrier is too close to zero to divide by.
    auto level = [&](std::size_t n, double& out) {
        const double carrier = std::sin(omega * static_cast<double>(n) + phase);
        if (std::abs(carrier) < 0.3)
            return false;
        out = samples[n] / carrier / peak;
        return true;
    };
    // The usable sample next to `from` in direction `step` (+1 or -1), or false at the signal's ends.
    auto neighbour = [&](std::size_t from, int step, std::size_t& at, double& value) {
        for (std::size_t n = from; step > 0 ? n + 1 < count : n > 0;) {
            n = step > 0 ? n + 1 : n - 1;
            if (level(n, value)) {
                at = n;
                return true;
            }
        }
        return false;
    };
    // Where the envelope passes 0.5 between usable samples `a` and `b` (levels `la` < or > `lb`).
    auto crossing = [&](std::size_t a, double la, std::size_t b, double lb) {
        const double linear = static_cast<double>(a) + (0.5 - la) / (lb - la) * static_cast<double>(b - a);
        std::size_t a0 = 0, b1 = 0;
        double la0 = 0, lb1 = 0;
        if (!neighbour(a, -1, a0, la0) || !neighbour(b, +1, b1, lb1))
            return linear;
        const double x[4] = {static_cast<double>(a0), static_cast<double>(a), static_cast<double>(b),
                             static_cast<double>(b1)};
        const double y[4] = {la0, la, lb, lb1};
        for (int i = 0; i < 3; ++i) {
            if ((y[i + 1] - y[i]) * (lb - la) <= 0)
                return linear;  // not monotonic over the four: keep the straight line
        }
        double result = 0;
        for (int i = 0; i < 4; ++i) {
            double term = x[i];
            for (int j = 0; j < 4; ++j) {
                if (j != i)
                    term *= (0.5 - y[j]) / (y[i] - y[j]);
            }
            result += term;
        }
        return result;
    };

    std::vector<KeyingEdge> edges;
    bool on = false;
    bool candidate = false;
    double candidateAt = 0.0;
    double previousLevel = 0.0;
    std::size_t previousAt = 0;
    bool havePrevious = false;
    for (std::size_t n = 0; n < count; ++n) {
        double value = 0;
        if (!level(n, value))
            continue;
        const bool crossed = on ? (previousLevel >= 0.5 && value < 0.5) : (previousLevel < 0.5 && value >= 0.5);
        if (!candidate && crossed && havePrevious) {
            candidate = true;
            candidateAt = crossing(previousAt, previousLevel, n, value);
        }
        if (candidate) {
            if (on ? value <= 0.25 : value >= 0.75) {
                edges.push_back({candidateAt, !on});
                on = !on;
                candidate = false;
            } else if (on ? value >= 0.5 : value < 0.5) {
                candidate = false;  // turned back: noise, not an edge
            }
        }
        previousLevel = value;
        previousAt = n;
        havePrevious = true;
    }
    return edges;
}

inline std::vector<KeyingEdge> findKeying(const std::vector<float>& samples, double sampleRate, double frequency,
                                          double peak)
{
    return findKeying(samples.data(), samples.size(), sampleRate, frequency, peak);
}

}  // namespace tavo::test
