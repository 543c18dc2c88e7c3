/*
 * Tests ToneRenderer, which turns tone-on and tone-off edges at fractional sample instants into a
 * keyed carrier. Each test queues edges with toneOn or toneOff, then calls render, either through
 * renderAll or directly. It then measures the output: edge positions through findKeying, the
 * steepest step between samples, the steady amplitude, the phase across a retune, sameness across
 * chunk sizes, late edges and a full queue. An edge whose instant is already rendered starts at
 * the next free sample instead.
 */
#include "platform/audio/ToneRenderer.h"

#include "platform/audio/KeyingMeter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using tavo::platform::ToneRenderer;
using tavo::test::findKeying;

namespace {

struct Edge {
    double at;         // [samples]
    double frequency;  // 0 for off
};

// Queues every edge first and expects each one to be accepted. Then it renders `length` samples in
// calls of `chunk` (0 means one call), so the last call may be shorter: 10000 samples in chunks of
// 4097 are rendered as 4097, 4097 and 1806.
std::vector<float> renderAll(ToneRenderer& r, const std::vector<Edge>& edges, std::size_t length, std::size_t chunk = 0)
{
    for (const Edge& e : edges) {
        if (e.frequency > 0)
            EXPECT_TRUE(r.toneOn(e.frequency, e.at));
        else
            EXPECT_TRUE(r.toneOff(e.at));
    }
    std::vector<float> out(length);
    if (chunk == 0)
        chunk = length;
    for (std::size_t done = 0; done < length; done += chunk)
        r.render(out.data() + done, std::min(chunk, length - done));
    return out;
}

// The largest change between neighbouring samples that a carrier of `frequency` keyed with ramps no shorter
// than `shortestRamp` samples can make; a step in the envelope would exceed it many times over.
double cleanSlope(double peak, double frequency, double rate, double shortestRamp)
{
    // The carrier's largest change per sample is 2π·f/rate, and π/2/shortestRamp is added for the
    // envelope, with a 5% margin. For example, peak 0.5, 600 Hz at 48 kHz and 240-sample ramps
    // give 0.5·(0.0785+0.0065)·1.05 ≈ 0.0447.
    return peak * (2 * std::numbers::pi * frequency / rate + std::numbers::pi / 2 / shortestRamp) * 1.05;
}

struct PlacementCase {
    const char* name;
    double rate;
    double riseSeconds;
    double frequency;
    std::vector<double> instants;  // alternately on and off [samples]; one mark long enough to show the phase
    double shortestRamp;           // [samples] the ramps the closest edges must still have
};

}  // namespace

TEST(ToneRenderer, PlacesEveryEdgeAtItsInstantWithCleanRamps)
{
    // shortestRamp is the rise in samples (0.005 s at 48 kHz is 240) unless two edges lie closer
    // together, when it is the distance between them: 2000.0 to 2048.0 gives 48, and 5000.75 to
    // 5060.5 gives 59.75.
    const std::vector<PlacementCase> cases = {
        {"20 wpm at fractional instants", 48000, 0.005, 600, {1000.37, 3880.37, 6760.91, 15400.12}, 240},
        {"dots shorter than the rise", 48000, 0.005, 600, {1000.5, 1096.25, 2000.0, 2048.0, 3000.0, 9000.0}, 48},
        {"gap shorter than the rise", 48000, 0.005, 700, {1000.0, 5000.75, 5060.5, 9000.0}, 59.75},
        {"44.1 kHz, long rise", 44100, 0.010, 450.5, {2000.2, 6410.8, 8000.0, 12000.4}, 441},
        {"no ramp at all", 48000, 0.0, 1000, {1000.5, 2000.25, 3000.0, 4000.75}, 0.5},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        ToneRenderer r(c.rate, c.riseSeconds);
        std::vector<Edge> edges;
        for (std::size_t i = 0; i < c.instants.size(); ++i)
            edges.push_back({c.instants[i], i % 2 == 0 ? c.frequency : 0.0});
        // Renders 2000 samples past the last instant so the final fall and silence after it are
        // included; the cast drops the fraction.
        const auto samples = renderAll(r, edges, static_cast<std::size_t>(c.instants.back()) + 2000);
        const auto found = findKeying(samples, c.rate, c.frequency, r.peak());
        ASSERT_EQ(found.size(), c.instants.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].rising, i % 2 == 0);
            // With a ramp, the found centre must lie within 0.05 sample of the instant; without
            // one, a whole sample of slack is allowed.
            EXPECT_NEAR(found[i].position, c.instants[i], c.riseSeconds > 0 ? 0.05 : 1.0) << "edge " << i;
        }
        // The case with no rise is left out, since an unramped edge is a step that this bound
        // would flag.
        if (c.riseSeconds > 0) {
            double steepest = 0;
            for (std::size_t n = 1; n < samples.size(); ++n)
                steepest = std::max(steepest, static_cast<double>(std::abs(samples[n] - samples[n - 1])));
            EXPECT_LE(steepest, cleanSlope(r.peak(), c.frequency, c.rate, c.shortestRamp));
        }
    }
}

TEST(ToneRenderer, HoldsSteadyAmplitudeAndExactSilence)
{
    ToneRenderer r(48000);
    const auto samples = renderAll(r, {{1000, 600}, {10000, 0}, {20000, 800}, {30000, 0}}, 40000);
    // The ramps are centred on their instants, so more than half a rise from any edge the output
    // must be exactly zero, not merely small.
    const double half = r.riseSamples() / 2;
    auto peakIn = [&](std::size_t from, std::size_t to) {
        double m = 0;
        for (std::size_t n = from; n < to; ++n)
            m = std::max(m, static_cast<double>(std::abs(samples[n])));
        return m;
    };
    EXPECT_EQ(peakIn(0, static_cast<std::size_t>(1000 - half)), 0.0);
    EXPECT_EQ(peakIn(static_cast<std::size_t>(10000 + half) + 1, static_cast<std::size_t>(20000 - half)), 0.0);
    EXPECT_EQ(peakIn(static_cast<std::size_t>(30000 + half) + 1, samples.size()), 0.0);
    // These windows lie well clear of every ramp; both pitches hold the same 0.5 peak, and no ramp
    // may overshoot it.
    EXPECT_NEAR(peakIn(2000, 9000), 0.5, 1e-3);
    EXPECT_NEAR(peakIn(21000, 29000), 0.5, 1e-3);
    EXPECT_LE(peakIn(0, samples.size()), 0.5 + 1e-6);
}

TEST(ToneRenderer, RetuneKeepsThePhase)
{
    const double rate = 48000;
    const double retuneAt = 5000.3;
    ToneRenderer r(rate);
    const auto samples = renderAll(r, {{100, 600}, {retuneAt, 900}, {10000, 0}}, 11000, 333);

    // Fit the first tone's phase on its steady part, then predict every sample on both sides of the retune.
    const double w1 = 2 * std::numbers::pi * 600 / rate;
    const double w2 = 2 * std::numbers::pi * 900 / rate;
    // Over whole cycles, Σ sin(w·n+φ)cos(w·n) ≈ (N/2)·sin φ and Σ sin(w·n+φ)sin(w·n) ≈ (N/2)·cos
    // φ, so atan2(i, q) gives φ.
    double i = 0, q = 0;
    for (std::size_t n = 400; n < 4800; ++n) {
        i += samples[n] * std::cos(w1 * static_cast<double>(n));
        q += samples[n] * std::sin(w1 * static_cast<double>(n));
    }
    const double phase = std::atan2(i, q);
    // The retune at 5000.3 applies from sample 5001, which is 6 samples into a 333-sample call.
    // The model keeps the phase reached there and then advances by w2, so a phase jump would
    // exceed 1e-4.
    const auto first = static_cast<std::size_t>(std::ceil(retuneAt));
    double worst = 0;
    for (std::size_t n = 400; n < 9700; ++n) {
        const double theta = n < first ? w1 * static_cast<double>(n) + phase
                                       : w1 * static_cast<double>(first) + phase + w2 * static_cast<double>(n - first);
        worst = std::max(worst, std::abs(samples[n] - 0.5 * std::sin(theta)));
    }
    EXPECT_LT(worst, 1e-4);
}

TEST(ToneRenderer, ChunkSizesDoNotChangeTheSound)
{
    const std::vector<Edge> edges = {{500.5, 600}, {3000.25, 750}, {4000.75, 0}, {4100, 600}, {9000, 0}};
    ToneRenderer whole(48000);
    const auto reference = renderAll(whole, edges, 10000);
    // Different chunk sizes split the edges at different offsets within a call; with 4097, for
    // example, the edge at 4100 falls 3 samples into the second call.
    for (std::size_t chunk : {1u, 7u, 480u, 4097u}) {
        ToneRenderer r(48000);
        const auto samples = renderAll(r, edges, 10000, chunk);
        double worst = 0;
        for (std::size_t n = 0; n < samples.size(); ++n)
            worst = std::max(worst, static_cast<double>(std::abs(samples[n] - reference[n])));
        EXPECT_LT(worst, 1e-6) << "chunk " << chunk;
    }
}

TEST(ToneRenderer, LateEdgeStartsAWholeRampAtTheFirstFreeSample)
{
    ToneRenderer r(48000);
    std::vector<float> samples(6000);
    r.render(samples.data(), 1000);
    // The first 1000 samples are already rendered, so this rise starts at sample 1000 and is found
    // centred half a rise later, while the off at 4000 keeps its instant.
    EXPECT_TRUE(r.toneOn(600, 400.0));  // its instant was rendered already
    EXPECT_TRUE(r.toneOff(4000.0));
    r.render(samples.data() + 1000, 5000);
    const auto found = findKeying(samples, 48000, 600, r.peak());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NEAR(found[0].position, 1000 + r.riseSamples() / 2, 0.05);
    EXPECT_NEAR(found[1].position, 4000.0, 0.05);
}

TEST(ToneRenderer, IgnoresRepeatsAndSaysWhenFull)
{
    ToneRenderer r(48000);
    EXPECT_TRUE(r.toneOff(10));  // off while off: nothing
    EXPECT_TRUE(r.toneOn(600, 100));
    EXPECT_TRUE(r.toneOn(600, 200));  // same pitch while on: nothing
    EXPECT_TRUE(r.sounding());
    // taken starts at 1 for the on at 100, since the repeats took no room. Offs and ons then
    // alternate 100 samples apart until canAccept fails, so the count reaches kCapacity. Rendering
    // plays the queued edges out and frees room again.
    std::size_t taken = 1;
    for (double at = 300; r.canAccept(); at += 100, ++taken)
        EXPECT_TRUE(taken % 2 == 1 ? r.toneOff(at) : r.toneOn(600, at));
    EXPECT_EQ(taken, ToneRenderer::kCapacity);
    EXPECT_FALSE(r.toneOn(600, 1e9));
    std::vector<float> samples(100000);
    r.render(samples.data(), samples.size());
    EXPECT_TRUE(r.canAccept());
}
