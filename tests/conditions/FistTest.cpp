/*
 * Tests `Fist`, an element timing a `CodeEngine` can be given, by sending alternating dits and
 * dahs through the engine in a fake world and measuring the marks and gaps the recording tone
 * captured. The tests compare mean and relative spread against the settings. With no hand every
 * element is exact; jitter, dah weight and space variance show up in the measurements; the Bug and
 * StraightKey profiles impose their own values; and equal seeds key identically.
 */
#include "conditions/Fist.h"
#include "engine/CodeEngine.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace tavo::conditions {

namespace {

struct Spread {
    double mean;
    double relativeDeviation;  // standard deviation over mean
};

// Uses the sample standard deviation (dividing by n−1) over the mean, so it needs at least two
// values. For {99, 101}: mean 100, deviation √2 ≈ 1.414, relative deviation 0.01414.
Spread spreadOf(const std::vector<double>& values)
{
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    double square = 0.0;
    for (double v : values)
        square += (v - mean) * (v - mean);
    return {mean, std::sqrt(square / static_cast<double>(values.size() - 1)) / mean};
}

// A sender keying dits and dahs through the engine with `fist` as its hand; the marks and the spaces between
// them as the recording output saw their stamps [ms].
struct Keyed {
    std::vector<double> dits, dahs, spaces;
};

// The record keys a 100 ms dit, a 300 ms dah and a 100 ms gap, so an exact hand gives a weight of
// 3.
Keyed keyThroughEngine(engine::ElementTiming* hand, int pairs)
{
    test::FakeWorld world;
    records::CodeAttributes live;
    live.DurationOfDots = 100;
    live.DurationOfDashes = 300;
    live.PauseAfterDotsDashes = 100;
    engine::CodeEngine engine(world.clock, world.pump, world.tone, live);
    engine.setElementTiming(hand);
    for (int i = 0; i < pairs; ++i) {
        engine.SendDot();
        engine.SendDash();
    }
    Keyed keyed;
    const auto marks = world.tone.marks();
    // Each pair sends a dot and then a dash, so even-indexed marks are dits and odd-indexed marks
    // are dahs.
    for (std::size_t i = 0; i < marks.size(); ++i) {
        (i % 2 == 0 ? keyed.dits : keyed.dahs).push_back(marks[i].lengthMs);
        // A gap is the next start minus this mark's end; for a mark starting at 0 ms lasting 100
        // ms and the next starting at 200 ms, the gap is 100 ms.
        if (i + 1 < marks.size())
            keyed.spaces.push_back(marks[i + 1].startMs - marks[i].startMs - marks[i].lengthMs);
    }
    return keyed;
}

}  // namespace

TEST(Fist, WithoutAHandEveryElementIsTheRecordsOwn)
{
    const Keyed keyed = keyThroughEngine(nullptr, 50);
    for (double d : keyed.dits)
        EXPECT_NEAR(d, 100.0, 1e-6);
    for (double d : keyed.dahs)
        EXPECT_NEAR(d, 300.0, 1e-6);
    for (double s : keyed.spaces)
        EXPECT_NEAR(s, 100.0, 1e-6);
}

TEST(Fist, MeasuredJitterWeightAndSpacesFollowTheSettings)
{
    struct Case {
        double jitter, weight, spaces;
    };
    for (const Case c : {Case{0.0, 3.0, 0.0}, Case{5.0, 3.0, 10.0}, Case{10.0, 3.5, 20.0}, Case{25.0, 2.5, 5.0},
                         Case{50.0, 4.5, 50.0}}) {
        SCOPED_TRACE(testing::Message() << "jitter " << c.jitter << " weight " << c.weight << " spaces " << c.spaces);
        FistSettings settings;
        settings.on = true;
        settings.jitterPercent = c.jitter;
        settings.dahWeight = c.weight;
        settings.spaceVariancePercent = c.spaces;
        Fist fist(settings, 12345, 1);
        const Keyed keyed = keyThroughEngine(&fist, 3000);
        const Spread dits = spreadOf(keyed.dits);
        const Spread dahs = spreadOf(keyed.dahs);
        const Spread spaces = spreadOf(keyed.spaces);
        // Whole milliseconds add a rounding spread of 0.29 ms, well inside the tolerance below 1 %.
        const auto near = [](double measured, double setting) {
            // A zero setting must measure under 0.5 %; otherwise the measurement may differ by up
            // to a tenth of the setting, so 5 % accepts 4.5 to 5.5 %.
            return setting == 0.0 ? measured * 100 < 0.5 : std::abs(measured * 100 - setting) <= 0.1 * setting;
        };
        EXPECT_TRUE(near(dits.relativeDeviation, c.jitter)) << dits.relativeDeviation;
        EXPECT_TRUE(near(dahs.relativeDeviation, c.jitter)) << dahs.relativeDeviation;
        EXPECT_TRUE(near(spaces.relativeDeviation, c.spaces)) << spaces.relativeDeviation;
        // The mean dit may drift by 1 ms plus a tenth of the jitter percentage in milliseconds; at
        // 50 % jitter that allows ±6 ms.
        EXPECT_NEAR(dits.mean, 100.0, 100.0 * (0.01 + c.jitter / 100 * 0.1));
        // The measured dah-to-dit ratio must be within 3 % of the weight.
        EXPECT_NEAR(dahs.mean / dits.mean, c.weight, c.weight * 0.03);
    }
}

TEST(Fist, ABugKeepsItsDitsEvenAndItsDahsLong)
{
    FistSettings settings;
    settings.on = true;
    settings.profile = FistSettings::Profile::Bug;
    settings.jitterPercent = 0.0;  // the profile's own values stand, not these
    settings.dahWeight = 2.0;
    Fist fist(settings, 7, 1);
    const Keyed keyed = keyThroughEngine(&fist, 2000);
    const Spread dits = spreadOf(keyed.dits);
    const Spread dahs = spreadOf(keyed.dahs);
    EXPECT_LT(dits.relativeDeviation, 0.015);  // the spring's, a fifth of the hand's 5 %
    EXPECT_NEAR(dahs.relativeDeviation, 0.05, 0.005);
    // The ratio comes out near 4 even though `dahWeight` was set to 2, because the profile's
    // values replace the settings.
    EXPECT_NEAR(dahs.mean / dits.mean, 4.0, 0.15);

    // The same settings with the StraightKey profile give a ratio of 3 and a 25 % spread in the
    // spaces, again regardless of the fields set above.
    settings.profile = FistSettings::Profile::StraightKey;
    Fist straight(settings, 7, 1);
    const Keyed hand = keyThroughEngine(&straight, 2000);
    EXPECT_NEAR(spreadOf(hand.dahs).mean / spreadOf(hand.dits).mean, 3.0, 0.1);
    EXPECT_NEAR(spreadOf(hand.spaces).relativeDeviation, 0.25, 0.025);
}

TEST(Fist, TheSameSeedKeysTheSameAndAnotherOtherwise)
{
    FistSettings settings;
    settings.on = true;
    Fist a(settings, 99, 1);
    Fist b(settings, 99, 1);
    // Only the seed differs from `a` and `b`.
    Fist c(settings, 100, 1);
    const Keyed ka = keyThroughEngine(&a, 100);
    const Keyed kb = keyThroughEngine(&b, 100);
    const Keyed kc = keyThroughEngine(&c, 100);
    EXPECT_EQ(ka.dits, kb.dits);
    EXPECT_EQ(ka.spaces, kb.spaces);
    // Only the dits are compared across seeds; an inequality anywhere in the run is enough.
    EXPECT_NE(ka.dits, kc.dits);
}

}  // namespace tavo::conditions
