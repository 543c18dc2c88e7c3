#include "listen/ToneDetector.h"
#include "sending/Decoder.h"
#include "sending/SyntheticKeying.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace tavo::listen {
namespace {

using sending::KeyingEdge;

// A keyed tone as a practice oscillator or a receiver gives it: 5 ms raised-cosine edges, a pitch that may
// wander, a level that may fade, white noise at a signal-to-noise ratio in 2500 Hz (the tone's power while
// keyed over the noise's power in 2500 Hz), and loud short bursts of noise (static crashes) where asked.
struct Sound {
    double rate = 8000.0;
    std::function<double(double)> pitchHz = [](double) { return 600.0; };  // of the time [s]
    std::function<double(double)> gain = [](double) { return 1.0; };       // of the time [s]
    double snrDb = 100.0;
    std::vector<double> crashesS;  // [s] where a crash begins
    double crashMs = 30.0;
    std::uint32_t seed = 7;
};

std::vector<float> Render(const std::vector<KeyingEdge>& edges, double endMs, const Sound& sound)
{
    const auto n = static_cast<std::size_t>(endMs / 1000.0 * sound.rate);
    std::vector<float> out(n);
    // Box and Muller's normal draws from the generator's own bits: the same sound with every standard library.
    std::mt19937 random(sound.seed);
    const auto uniform = [&] { return (static_cast<double>(random()) + 0.5) / 4294967296.0; };
    const auto gauss = [&](std::mt19937&) {
        return std::sqrt(-2.0 * std::log(uniform())) * std::cos(2.0 * std::numbers::pi * uniform());
    };
    // Power 0.5 for a tone of amplitude 1; white noise of variance v spreads it over rate/2.
    const double noiseSigma = std::sqrt(0.5 / std::pow(10.0, sound.snrDb / 10.0) / 2500.0 * sound.rate / 2.0);
    const double ramp = 0.005 * sound.rate;
    std::size_t next = 0;
    bool on = false;
    double since = -1e9;  // [samples] of the latest edge
    double phase = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / sound.rate;
        while (next < edges.size() && edges[next].timeMs / 1000.0 * sound.rate <= static_cast<double>(i)) {
            on = edges[next].on;
            since = edges[next].timeMs / 1000.0 * sound.rate;
            ++next;
        }
        const double x = std::min(1.0, (static_cast<double>(i) - since) / ramp);
        const double shape = 0.5 - 0.5 * std::cos(std::numbers::pi * x);
        const double envelope = on ? shape : 1.0 - shape;
        phase += sound.pitchHz(t) / sound.rate;
        double sample = envelope * sound.gain(t) * std::sin(2.0 * std::numbers::pi * phase);
        sample += noiseSigma * gauss(random);
        for (const double c : sound.crashesS)
            if (t >= c && t < c + sound.crashMs / 1000.0)
                sample += 3.0 * gauss(random);
        out[i] = static_cast<float>(sample * 0.1);
    }
    return out;
}

struct Heard {
    std::vector<ToneEdge> edges;
    std::string text;
    double pitchHz = 0.0;
    double ditMs = 0.0;
};

// The sound fed in blocks of `block` samples, as a sound server hands them over, and read by the decoder.
Heard Hear(const std::vector<float>& samples, double rate, std::optional<double> pitch = {}, std::size_t block = 441)
{
    ToneDetector detector(rate, pitch);
    sending::Decoder decoder;
    Heard heard;
    for (std::size_t i = 0; i < samples.size(); i += block) {
        detector.process(std::span(samples).subspan(i, std::min(block, samples.size() - i)));
        for (const ToneEdge& e : detector.takeEdges()) {
            heard.edges.push_back(e);
            decoder.edge({e.down, e.timeMs});
        }
        decoder.advanceTo(detector.settledMs());
    }
    detector.finish();
    for (const ToneEdge& e : detector.takeEdges()) {
        heard.edges.push_back(e);
        decoder.edge({e.down, e.timeMs});
    }
    decoder.advanceTo(detector.settledMs() + 10000.0);
    heard.text = decoder.text();
    while (!heard.text.empty() && heard.text.back() == ' ')
        heard.text.pop_back();
    heard.pitchHz = detector.pitchHz();
    heard.ditMs = detector.ditMs();
    return heard;
}

constexpr std::string_view kText = "CQ CQ DE K1ABC K1ABC PSE K THE QUICK BROWN FOX 73";

sending::test::SyntheticSender Keyed(double wpm, double jitter = 0.0, double startMs = 500.0)
{
    sending::test::SyntheticSender sender(11, startMs);
    sending::test::KeyingStyle style;
    style.wpm = wpm;
    style.jitter = jitter;
    sender.send(kText, style);
    return sender;
}

// Clean keying at any rate, pitch and speed: every edge where it was keyed, the pitch and speed found.
struct CleanCase {
    double rate;
    double pitchHz;
    double wpm;
};

class CleanKeying : public testing::TestWithParam<CleanCase> {};

TEST_P(CleanKeying, EdgesLieWhereTheyWereKeyed)
{
    const CleanCase c = GetParam();
    const auto sender = Keyed(c.wpm);
    Sound sound;
    sound.rate = c.rate;
    sound.pitchHz = [&](double) { return c.pitchHz; };
    const Heard heard = Hear(Render(sender.edges, sender.nowMs() + 500.0, sound), c.rate);
    EXPECT_EQ(heard.text, kText);
    EXPECT_NEAR(heard.pitchHz, c.pitchHz, 3.0);
    EXPECT_NEAR(heard.ditMs, 1200.0 / c.wpm, 0.1 * 1200.0 / c.wpm);
    ASSERT_EQ(heard.edges.size(), sender.edges.size());
    for (std::size_t i = 0; i < heard.edges.size(); ++i) {
        EXPECT_EQ(heard.edges[i].down, sender.edges[i].on) << i;
        EXPECT_NEAR(heard.edges[i].timeMs, sender.edges[i].timeMs, 6.0) << i;  // the ramp's middle is 2.5 ms in
    }
}

INSTANTIATE_TEST_SUITE_P(ToneDetector, CleanKeying,
                         testing::Values(CleanCase{8000.0, 600.0, 20.0}, CleanCase{48000.0, 1100.0, 30.0},
                                         CleanCase{44100.0, 250.0, 15.0}, CleanCase{22050.0, 750.0, 40.0},
                                         CleanCase{6000.0, 450.0, 12.0}));

// Noise, drift, fading and a human hand: the text still reads.
struct HardCase {
    const char* name;
    double snrDb;
    double wpm;
    double jitter;
    double driftHz;
    double fadeDb;
};

class HardKeying : public testing::TestWithParam<HardCase> {};

TEST_P(HardKeying, ReadsTheText)
{
    const HardCase c = GetParam();
    const auto sender = Keyed(c.wpm, c.jitter);
    Sound sound;
    sound.snrDb = c.snrDb;
    sound.pitchHz = [&](double t) { return 650.0 + c.driftHz * std::sin(2.0 * std::numbers::pi * t / 20.0); };
    sound.gain = [&](double t) { return std::pow(10.0, -c.fadeDb / 20.0 * (0.5 - 0.5 * std::cos(0.2 * t))); };
    const Heard heard = Hear(Render(sender.edges, sender.nowMs() + 500.0, sound), sound.rate);
    EXPECT_EQ(heard.text, kText);
}

INSTANTIATE_TEST_SUITE_P(ToneDetector, HardKeying,
                         testing::Values(HardCase{"Noise", 0.0, 20.0, 0.0, 0.0, 0.0},
                                         HardCase{"DeepNoise", -3.0, 20.0, 0.0, 0.0, 0.0},
                                         HardCase{"Drift", 6.0, 20.0, 0.0, 30.0, 0.0},
                                         HardCase{"Fading", 10.0, 20.0, 0.0, 0.0, 10.0},
                                         HardCase{"Hand", 3.0, 18.0, 0.08, 10.0, 0.0}),
                         [](const testing::TestParamInfo<HardCase>& param) { return std::string(param.param.name); });

TEST(ToneDetector, FollowsADriftingPitch)
{
    const auto sender = Keyed(20.0);
    Sound sound;
    sound.snrDb = 10.0;
    sound.pitchHz = [](double t) { return 600.0 + 30.0 * std::sin(2.0 * std::numbers::pi * t / 20.0); };
    const Heard heard = Hear(Render(sender.edges, sender.nowMs() + 500.0, sound), sound.rate);
    ASSERT_FALSE(heard.edges.empty());
    for (const ToneEdge& e : heard.edges)
        EXPECT_NEAR(e.pitchHz, sound.pitchHz(e.timeMs / 1000.0), 8.0) << e.timeMs;
}

TEST(ToneDetector, AFixedPitchHearsThatToneAndNotALouderOne)
{
    const auto sender = Keyed(20.0);
    auto other = Keyed(25.0, 0.0, 500.0);  // another station, louder, from the same moment
    Sound sound;
    sound.snrDb = 10.0;
    sound.pitchHz = [](double) { return 800.0; };
    std::vector<float> samples = Render(sender.edges, sender.nowMs() + 500.0, sound);
    Sound loud;
    loud.pitchHz = [](double) { return 500.0; };
    loud.gain = [](double) { return 3.0; };
    const std::vector<float> louder = Render(other.edges, sender.nowMs() + 500.0, loud);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] += louder[i];

    EXPECT_EQ(Hear(samples, sound.rate, 800.0).text, kText);
    const Heard automatic = Hear(samples, sound.rate);
    ASSERT_FALSE(automatic.edges.empty());
    EXPECT_NEAR(automatic.edges.front().pitchHz, 500.0, 3.0);
}

TEST(ToneDetector, StaticCrashesInTheSpacesMakeNoMarks)
{
    // A loud crash in the middle of every space between words (a crash over a mark may still cost it).
    const auto sender = Keyed(20.0);
    Sound sound;
    sound.snrDb = 10.0;
    for (std::size_t i = 1; i + 1 < sender.edges.size(); i += 2)
        if (sender.edges[i + 1].timeMs - sender.edges[i].timeMs > 300.0)
            sound.crashesS.push_back((sender.edges[i].timeMs + sender.edges[i + 1].timeMs) / 2000.0 - 0.015);
    ASSERT_GE(sound.crashesS.size(), 8U);
    const Heard heard = Hear(Render(sender.edges, sender.nowMs() + 500.0, sound), sound.rate);
    EXPECT_EQ(heard.text, kText);
}

TEST(ToneDetector, NoiseAloneOrSilenceIsNoTone)
{
    Sound sound;
    sound.snrDb = 0.0;
    const std::vector<float> noise = Render({}, 20000.0, sound);
    const Heard fromNoise = Hear(noise, sound.rate);
    EXPECT_TRUE(fromNoise.edges.empty());
    EXPECT_EQ(fromNoise.pitchHz, 0.0);
    const Heard fromSilence = Hear(std::vector<float>(160000, 0.0F), sound.rate);
    EXPECT_TRUE(fromSilence.edges.empty());
}

TEST(ToneDetector, TheFirstCharacterIsNotLostWhileTheToneIsSought)
{
    sending::test::SyntheticSender sender(3, 20.0);  // keying from the first moment
    sending::test::KeyingStyle style;
    style.wpm = 25.0;
    sender.send("B PARIS PARIS", style);
    Sound sound;
    sound.snrDb = 10.0;
    EXPECT_EQ(Hear(Render(sender.edges, sender.nowMs() + 500.0, sound), sound.rate).text, "B PARIS PARIS");
}

TEST(ToneDetector, EdgesAreReadyWithinAFractionOfADit)
{
    // The key goes up; the edge must be out well before a word gap has passed, for live display.
    const auto sender = Keyed(20.0);
    Sound sound;
    sound.snrDb = 10.0;
    const std::vector<float> samples = Render(sender.edges, sender.nowMs() + 500.0, sound);
    ToneDetector detector(sound.rate);
    std::vector<std::pair<ToneEdge, double>> seen;  // the edge and the sound heard when it came out [ms]
    const std::size_t block = 80;                   // 10 ms
    for (std::size_t i = 0; i < samples.size(); i += block) {
        detector.process(std::span(samples).subspan(i, std::min(block, samples.size() - i)));
        for (const ToneEdge& e : detector.takeEdges())
            seen.emplace_back(e, static_cast<double>(i + block) / sound.rate * 1000.0);
    }
    ASSERT_FALSE(seen.empty());
    const double dit = 60.0;
    for (const auto& [edge, heardAt] : seen) {
        if (edge.timeMs > 5000.0) {  // past the look-back, which is read at once when the tone is found
            EXPECT_LT(heardAt - edge.timeMs, 2.0 * dit) << edge.timeMs;
        }
    }
}

}  // namespace
}  // namespace tavo::listen
