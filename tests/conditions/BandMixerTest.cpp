#include "conditions/BandMixer.h"
#include "platform/audio/ToneRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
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
    // Where the main tone is silent, a tone far too faint to be heard keys it, so that the band stays open.
    const std::vector<float> faint(block, 1e-30f);
    for (std::size_t done = 0; done < total;) {
        const std::size_t n = std::min(block, total - done);
        tone.render(out.data() + done, n);
        mixer.mix(kPitch, keyDown ? out.data() + done : faint.data(), gain.data(), added.data(), n);
        platform::ApplyBand(out.data() + done, gain.data(), added.data(), n);
        done += n;
    }
    return out;
}

// As an output hands it over: the main tone keyed at `edges` [s] (on, off, on, ...), each edge given to the renderer
// only with the block in which its ramp begins.
std::vector<float> keyedThroughBand(const BandConditions& conditions, const std::vector<double>& edges, double seconds,
                                    std::size_t block)
{
    platform::ToneRenderer tone(kRate);
    BandMixer mixer(conditions, kRate);
    const auto total = static_cast<std::size_t>(seconds * kRate);
    std::vector<float> out(total);
    std::vector<float> gain(block), added(block);
    std::size_t next = 0;
    for (std::size_t done = 0; done < total;) {
        const std::size_t n = std::min(block, total - done);
        for (; next < edges.size() && edges[next] * kRate - tone.riseSamples() < static_cast<double>(done + n);
             ++next) {
            if (next % 2 == 0)
                tone.toneOn(kPitch, edges[next] * kRate);
            else
                tone.toneOff(edges[next] * kRate);
        }
        tone.render(out.data() + done, n);
        mixer.mix(kPitch, out.data() + done, gain.data(), added.data(), n);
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

    // The band opening where the tone starts after silence, closing once it has been silent long enough and
    // opening again, in blocks of any size.
    c.seed = 9;
    const double again = 1.4 + BandMixer::kHoldSeconds + 1.0;
    const std::vector<double> edges{0.5123, 0.6, 0.71, 0.95, 1.31, 1.4, again, again + 0.1, again + 0.25, again + 0.5};
    const double seconds = again + 1.0;
    const auto whole = keyedThroughBand(c, edges, seconds, 4800);
    for (const std::size_t block : {64u, 333u, 1000u, 2048u}) {
        SCOPED_TRACE(testing::Message() << "blocks of " << block);
        const auto cut = keyedThroughBand(c, edges, seconds, block);
        std::size_t first = 0;
        while (first < whole.size() && std::abs(whole[first] - cut[first]) < 1e-6f)
            ++first;
        EXPECT_EQ(first, whole.size()) << "first different at " << static_cast<double>(first) / kRate << " s";
    }
}

TEST(BandMixer, TheBandIsClosedUntilTheToneIsKeyedAndClosesAfterwards)
{
    BandMixer mixer(noise(0.0, 500.0), kRate);
    std::vector<float> gain(48000), added(48000), silent(48000), keyed(48000);
    platform::ToneRenderer tone(kRate);
    tone.toneOn(kPitch, 0.0);
    tone.render(keyed.data(), keyed.size());
    mixer.mix(kPitch, silent.data(), gain.data(), added.data(), gain.size());
    EXPECT_TRUE(std::all_of(added.begin(), added.end(), [](float a) { return a == 0.0f; }));
    mixer.mix(kPitch, keyed.data(), gain.data(), added.data(), gain.size());
    EXPECT_TRUE(std::any_of(added.begin(), added.end(), [](float a) { return a != 0.0f; }));
    const auto seconds = static_cast<int>(BandMixer::kHoldSeconds);
    for (int i = 0; i < seconds + 2; ++i)
        mixer.mix(kPitch, silent.data(), gain.data(), added.data(), gain.size());
    EXPECT_TRUE(std::all_of(added.begin(), added.end(), [](float a) { return a == 0.0f; }));
}

namespace {

// One crash as heard: where it starts, the largest sample it reaches and how long its level takes to fall
// by 20 dB from there.
struct Crash {
    std::size_t start = 0;
    double peak = 0.0;
    double fallSeconds = 0.0;
};

// Static alone, the main tone keyed throughout: what the band adds (the crashes, nothing else), the tone's
// peak, and each crash found in it, from the level over 2 ms windows.
struct StaticHeard {
    explicit StaticHeard(double perMinute, double levelDb, double seconds, double bandwidth = 500.0)
    {
        BandConditions c;
        c.seed = 31;
        c.statics.on = true;
        c.statics.crashesPerMinute = perMinute;
        c.statics.levelDb = levelDb;
        c.noise.bandwidthHz = bandwidth;
        platform::ToneRenderer tone(kRate);
        tone.toneOn(kPitch, 0.0);
        BandMixer mixer(c, kRate);
        const auto total = static_cast<std::size_t>(seconds * kRate);
        added.resize(total);
        std::vector<float> samples(4800), gain(4800);
        for (std::size_t done = 0; done < total; done += samples.size()) {
            tone.render(samples.data(), samples.size());
            mixer.mix(kPitch, samples.data(), gain.data(), added.data() + done, samples.size());
        }
        // The tone as the band leaves it: turned down for the head-room, and steady (no fading).
        tonePeak = gain.back() * platform::ToneRenderer::kDefaultPeak;
        const std::size_t window = 96;
        std::vector<double> level;
        for (std::size_t from = 0; from + window <= total; from += window) {
            double peak = 0.0;
            for (std::size_t n = from; n < from + window; ++n)
                peak = std::max(peak, std::abs(static_cast<double>(added[n])));
            level.push_back(peak);
        }
        double loudest = 0.0;
        for (const double l : level)
            loudest = std::max(loudest, l);
        // A crash starts where the level passes a tenth of the loudest after it was below a hundredth.
        bool armed = true;
        for (std::size_t w = 1; w < level.size(); ++w) {
            if (level[w] < loudest * 0.01)
                armed = true;
            if (armed && level[w] > loudest * 0.1) {
                armed = false;
                Crash crash;
                crash.start = w * window;
                std::size_t top = w;
                for (std::size_t v = w; v < std::min(level.size(), w + 25); ++v)
                    top = level[v] > level[top] ? v : top;
                crash.peak = level[top];
                std::size_t fall = top;
                while (fall < level.size() && level[fall] > crash.peak / 10)
                    ++fall;
                crash.fallSeconds = static_cast<double>((fall - top) * window) / kRate;
                crashes.push_back(crash);
            }
        }
    }
    std::vector<float> added;
    double tonePeak = 0.0;
    std::vector<Crash> crashes;
};

}  // namespace

// The static level is the loudest crashes' peak against the tone's peak; each crash's own level lies up to 6 dB
// below it.
TEST(BandMixer, StaticCrashesPeakAtTheirLevelAgainstTheTonesPeak)
{
    for (const double levelDb : {-20.0, -6.0, 0.0, 10.0, 20.0}) {
        for (const double bandwidth : {100.0, 500.0, 2400.0}) {
            SCOPED_TRACE(testing::Message() << levelDb << " dB in " << bandwidth << " Hz");
            const StaticHeard heard(30.0, levelDb, 120.0, bandwidth);
            ASSERT_GT(heard.crashes.size(), 20u);
            double loudest = 0.0;
            std::vector<double> peaks;
            for (const Crash& crash : heard.crashes) {
                loudest = std::max(loudest, crash.peak);
                peaks.push_back(db(crash.peak / heard.tonePeak) * 2);
            }
            std::sort(peaks.begin(), peaks.end());
            EXPECT_NEAR(db(loudest / heard.tonePeak) * 2, levelDb, 1.5) << "the loudest crash";
            EXPECT_LT(peaks[peaks.size() / 2], levelDb - 1.0) << "the median crash";
            EXPECT_GT(peaks[peaks.size() / 2], levelDb - 8.0) << "the median crash";
        }
    }
}

TEST(BandMixer, StaticCrashesComeAtTheirRateAndDieAwayWithinTheirDecay)
{
    for (const double perMinute : {6.0, 30.0, 60.0}) {
        SCOPED_TRACE(testing::Message() << perMinute << " a minute");
        const double minutes = 4.0;
        const StaticHeard heard(perMinute, 0.0, minutes * 60.0);
        const double expected = perMinute * minutes;
        // Poisson: within four standard deviations; crashes that overlap are counted once.
        EXPECT_NEAR(static_cast<double>(heard.crashes.size()), expected * 0.97, 4 * std::sqrt(expected));
        // 20 dB down within 2.3 time constants of 15-120 ms (the noise's own swings added): never a hiss that
        // stays, and as a rule no click either.
        std::vector<double> falls;
        for (const Crash& crash : heard.crashes) {
            EXPECT_LT(crash.fallSeconds, 0.45);
            falls.push_back(crash.fallSeconds);
        }
        std::sort(falls.begin(), falls.end());
        EXPECT_GT(falls[falls.size() / 2], 0.03);
        EXPECT_LT(falls[falls.size() / 2], 0.25);
    }
}

// Every part at the top of its range: nothing reaches full scale.
TEST(BandMixer, EveryPartAtItsLoudestStaysClearOfClipping)
{
    BandConditions c = noise(-10.0, 2400.0);
    c.statics.on = true;
    c.statics.crashesPerMinute = 600.0;
    c.statics.levelDb = 20.0;
    c.interference.on = true;
    c.interference.stations = 3;
    for (auto& station : c.interference.station) {
        station.levelDb = 10.0;
        station.offsetHz = 0.0;  // stations on top of the tone: their peaks add to it
    }
    for (const auto& without : {"nothing", "noise", "stations"}) {
        SCOPED_TRACE(testing::Message() << "without " << without);
        BandConditions d = c;
        d.noise.on = std::string(without) != "noise";
        d.interference.on = std::string(without) != "stations";
        const auto out = throughBand(d, 60.0);
        float loudest = 0.0f;
        for (const float sample : out)
            loudest = std::max(loudest, std::abs(sample));
        EXPECT_LT(loudest, 1.0f);
    }
}

// Rates the callers refuse never reach the mixer's arithmetic: whatever it is given, it makes samples that are
// numbers, clear of clipping, and returns.
TEST(BandMixer, RatesOutOfRangeAreTakenToTheNearestThatWorks)
{
    BandConditions all = noise(10.0, 500.0);
    all.fading.on = true;
    all.statics.on = true;
    all.interference.on = true;
    all.interference.stations = 3;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double sampleRate;
        std::function<void(BandConditions&)> change;
    };
    const std::vector<Case> cases{
        {"a sample rate of 0", 0.0, [](BandConditions&) {}},
        {"a negative sample rate", -48000.0, [](BandConditions&) {}},
        {"a sample rate that is no number", nan, [](BandConditions&) {}},
        {"a bandwidth of 0", kRate, [](BandConditions& c) { c.noise.bandwidthHz = 0.0; }},
        {"a bandwidth beyond the sample rate", 8000.0, [](BandConditions& c) { c.noise.bandwidthHz = 2400.0; }},
        {"no crashes a minute", kRate, [](BandConditions& c) { c.statics.crashesPerMinute = 0.0; }},
        {"endless crashes", kRate, [=](BandConditions& c) { c.statics.crashesPerMinute = inf; }},
        {"a fading rate of 0", kRate, [](BandConditions& c) { c.fading.rateHz = 0.0; }},
        {"a fading rate that is no number", kRate, [=](BandConditions& c) { c.fading.rateHz = nan; }},
        {"a station at 0 wpm", kRate, [](BandConditions& c) { c.interference.station[1].wpm = 0; }},
        {"a signal-to-noise ratio that is no number", kRate, [=](BandConditions& c) { c.noise.snrDb = nan; }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        BandConditions c = all;
        test.change(c);
        BandMixer mixer(c, test.sampleRate);
        platform::ToneRenderer tone(kRate);
        tone.toneOn(kPitch, 100.0);
        std::vector<float> samples(4800), gain(4800), added(4800);
        bool numbers = true;
        float loudest = 0.0f;
        for (int block = 0; block < 40; ++block) {
            tone.render(samples.data(), samples.size());
            mixer.mix(kPitch, samples.data(), gain.data(), added.data(), samples.size());
            platform::ApplyBand(samples.data(), gain.data(), added.data(), samples.size());
            for (const float x : samples) {
                numbers = numbers && std::isfinite(x);
                loudest = std::max(loudest, std::abs(x));
            }
        }
        EXPECT_TRUE(numbers);
        EXPECT_LT(loudest, 1.0f);
    }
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
