#include "conditions/BandMixer.h"
#include "platform/ToneRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace tavo::conditions {

namespace {

constexpr double kRate = 48000.0;
constexpr double kPitch = 700.0;  // [Hz]

// The main tone keyed down for `seconds` (or silent), through the band; the samples that come out.
std::vector<float> throughBand(const BandConditions& conditions, double seconds, bool keyDown = true,
                               std::size_t block = 4800)
{
    platform::ToneRenderer tone(kRate);
    if (keyDown)
        tone.toneOn(kPitch, 0.0);
    BandMixer mixer(conditions, kRate);
    const auto total = static_cast<std::size_t>(seconds * kRate);
    std::vector<float> out(total);
    std::vector<float> gain(block), added(block);
    for (std::size_t done = 0; done < total;) {
        const std::size_t n = std::min(block, total - done);
        tone.render(out.data() + done, n);
        // Keyed throughout, so that the band stays open also where the main tone is silent.
        mixer.mix(kPitch, true, gain.data(), added.data(), n);
        platform::ApplyBand(out.data() + done, gain.data(), added.data(), n);
        done += n;
    }
    return out;
}

// The complex amplitude of the component at `hz` (a sine of peak A gives |result| = A).
std::complex<double> amplitudeAt(const std::vector<float>& x, double hz, std::size_t from = 0,
                                 std::size_t to = SIZE_MAX)
{
    to = std::min(to, x.size());
    std::complex<double> sum;
    const double w = 2 * std::numbers::pi * hz / kRate;
    for (std::size_t n = from; n < to; ++n)
        sum += static_cast<double>(x[n]) * std::polar(1.0, -w * static_cast<double>(n));
    return 2.0 * sum / static_cast<double>(to - from);
}

double power(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    to = std::min(to, x.size());
    double sum = 0.0;
    for (std::size_t n = from; n < to; ++n)
        sum += static_cast<double>(x[n]) * x[n];
    return sum / static_cast<double>(to - from);
}

double db(double ratio) { return 10.0 * std::log10(ratio); }

BandConditions noise(double snr, double bandwidth)
{
    BandConditions c;
    c.seed = 2024;
    c.noise.on = true;
    c.noise.snrDb = snr;
    c.noise.bandwidthHz = bandwidth;
    return c;
}

}  // namespace

TEST(BandMixer, TheNoiseInTheFiltersBandHasThePowerTheRatioAsks)
{
    for (const double bandwidth : {100.0, 500.0, 2400.0}) {
        for (const double snr : {-10.0, -5.0, 0.0, 10.0, 20.0, 30.0}) {
            SCOPED_TRACE(testing::Message() << snr << " dB in " << bandwidth << " Hz");
            const auto out = throughBand(noise(snr, bandwidth), 20.0);
            // The tone by its own frequency (the noise's share there is a few thousandths of it at -10 dB), the
            // noise as what is left; the first second, where the band fades in, left out.
            const auto from = static_cast<std::size_t>(kRate);
            const double tone = std::norm(amplitudeAt(out, kPitch, from)) / 2;
            const double noisePower = power(out, from) - tone;
            EXPECT_NEAR(db(tone / noisePower), snr, 0.5);
        }
    }
}

TEST(BandMixer, TheNoiseLiesInTheFiltersBandAroundTheTone)
{
    const auto out = throughBand(noise(0.0, 500.0), 10.0, false);
    // Mean power near the tone and an octave of bandwidths away, over 1 s pieces.
    const auto spectrum = [&out](double hz) {
        double sum = 0.0;
        for (std::size_t piece = 1; piece < 10; ++piece)
            sum += std::norm(amplitudeAt(out, hz, piece * 48000, (piece + 1) * 48000));
        return sum;
    };
    const double centre = spectrum(kPitch);
    EXPECT_GT(db(centre / spectrum(kPitch + 150)), -3.0);    // inside the band: flat
    EXPECT_LT(db(spectrum(kPitch + 1000) / centre), -30.0);  // a filter's skirt, not hiss
    EXPECT_LT(db(spectrum(kPitch - 600) / centre), -25.0);
}

TEST(BandMixer, FadingSwingsAsDeepAsItsDepth)
{
    for (const double rate : {0.2, 1.0, 2.0}) {
        for (const double depth : {3.0, 10.0, 20.0, 30.0}) {
            SCOPED_TRACE(testing::Message() << depth << " dB at " << rate << " Hz");
            BandConditions c;
            c.seed = 77;
            c.fading.on = true;
            c.fading.rateHz = rate;
            c.fading.depthDb = depth;
            const auto out = throughBand(c, 20.0 / rate);
            // The level over 10 ms windows (seven cycles of the tone).
            double high = -1e9, low = 1e9;
            const std::size_t window = 480;
            for (std::size_t from = 0; from + window <= out.size(); from += window) {
                const double level = db(power(out, from, from + window));
                high = std::max(high, level);
                low = std::min(low, level);
            }
            EXPECT_NEAR(high - low, depth, 2.0);
            EXPECT_NEAR(high, db(0.125), 0.1);  // the peaks are the clean tone's level
        }
    }
}

TEST(BandMixer, OtherStationsSoundAtTheirOffsetsAndComeAndGo)
{
    BandConditions c;
    c.seed = 5;
    c.interference.on = true;
    c.interference.stations = 3;
    c.interference.station[0] = {300.0, -6.0, 18, InterferingStation::Text::CqCalls};
    c.interference.station[1] = {-450.0, -10.0, 24, InterferingStation::Text::Callsigns};
    c.interference.station[2] = {650.0, 0.0, 30, InterferingStation::Text::Words};
    const auto out = throughBand(c, 60.0, false);
    const double quiet = std::abs(amplitudeAt(out, kPitch + 100));
    for (std::size_t i = 0; i < 3; ++i) {
        const InterferingStation& s = c.interference.station[i];
        SCOPED_TRACE(testing::Message() << "station at " << s.offsetHz << " Hz");
        EXPECT_GT(db(std::norm(amplitudeAt(out, kPitch + s.offsetHz)) / (quiet * quiet)), 20.0);
        // Over 0.5 s pieces: some with the station sounding, some with it silent.
        int sounding = 0, silent = 0;
        for (std::size_t piece = 0; piece < 120; ++piece) {
            const double level = std::abs(amplitudeAt(out, kPitch + s.offsetHz, piece * 24000, (piece + 1) * 24000));
            (level > 0.01 ? sounding : silent) += 1;
        }
        EXPECT_GT(sounding, 10);
        EXPECT_GT(silent, 5);
    }
    EXPECT_LT(std::abs(amplitudeAt(out, kPitch)), 1e-3);  // the main tone's place is free
}

TEST(BandMixer, TheSameSeedMakesTheSameBandInAnyBlocks)
{
    BandConditions c = noise(5.0, 500.0);
    c.fading.on = true;
    c.statics.on = true;
    c.interference.on = true;
    c.interference.stations = 2;
    c.fist.on = true;
    const auto a = throughBand(c, 5.0, true, 4800);
    const auto b = throughBand(c, 5.0, true, 333);
    EXPECT_EQ(a, b);
    c.seed += 1;
    EXPECT_NE(a, throughBand(c, 5.0));
}

TEST(BandMixer, TheBandIsClosedUntilTheToneIsKeyedAndClosesAfterwards)
{
    BandMixer mixer(noise(0.0, 500.0), kRate);
    std::vector<float> gain(48000), added(48000);
    mixer.mix(kPitch, false, gain.data(), added.data(), gain.size());
    EXPECT_TRUE(std::all_of(added.begin(), added.end(), [](float a) { return a == 0.0f; }));
    mixer.mix(kPitch, true, gain.data(), added.data(), gain.size());
    EXPECT_TRUE(std::any_of(added.begin(), added.end(), [](float a) { return a != 0.0f; }));
    const auto seconds = static_cast<int>(BandMixer::kHoldSeconds);
    for (int i = 0; i < seconds + 2; ++i)
        mixer.mix(kPitch, false, gain.data(), added.data(), gain.size());
    EXPECT_TRUE(std::all_of(added.begin(), added.end(), [](float a) { return a == 0.0f; }));
}

TEST(BandMixer, OnlyConditionsThatChangeSamplesMakeAMixer)
{
    BandConditions c;
    EXPECT_FALSE(MixerFactory(c));
    c.fist.on = true;  // timing only: the engine's business
    EXPECT_FALSE(MixerFactory(c));
    c.statics.on = true;
    EXPECT_TRUE(MixerFactory(c));
    EXPECT_NE(FixedSeed(BandConditions{}).seed, 0u);
    c.seed = 42;
    EXPECT_EQ(FixedSeed(c).seed, 42u);
}

}  // namespace tavo::conditions
