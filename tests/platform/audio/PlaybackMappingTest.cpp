#include "platform/audio/PlaybackMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using tavo::platform::PlaybackMapping;

namespace {

constexpr double kTruth = 5.0;     // [s] where sample 0 really plays
constexpr double kPeriod = 0.010;  // [s] one observation per callback

// A small deterministic jitter of +-0.2 ms, as the reports show when all is well.
double jitter(int i) { return 0.0002 * std::sin(i * 2.3999); }

struct Observation {
    double origin;
    bool discontinuity = false;
};

struct Check {
    double at;  // [s]
    bool anchored;
    double origin;  // expected when anchored
    double tolerance;
};

struct Scenario {
    const char* name;
    std::function<Observation(double t, int i)> observe;
    std::vector<Check> checks;
};

}  // namespace

TEST(PlaybackMapping, EstimateAnchorsOnceSteadyAndFollowsOnlyRealChanges)
{
    const std::vector<Scenario> scenarios = {
        {"settles only after the start-up gap",
         [](double t, int i) { return Observation{t < 0.6 ? kTruth + 0.010 * std::sin(37 * t) : kTruth + jitter(i)}; },
         {{0.59, false, 0, 0}, {0.80, false, 0, 0}, {0.90, true, kTruth, 0.0003}, {3.0, true, kTruth, 0.0002}}},
        {"ignores single stray reports",
         [](double t, int i) { return Observation{kTruth + jitter(i) + (i % 37 == 0 && t > 1 ? 0.030 : 0.0)}; },
         {{1.0, true, kTruth, 0.0003}, {8.0, true, kTruth, 0.0003}}},
        {"follows a step that persists without a report",
         [](double t, int i) { return Observation{kTruth + jitter(i) + (t >= 2 ? 0.008 : 0.0)}; },
         {{2.45, true, kTruth, 0.0003}, {2.8, true, kTruth + 0.008, 0.0003}}},
        {"re-anchors at once on an underrun, past a first report that is off",
         [](double t, int i) {
             const bool flagged = t >= 2 && t < 2 + kPeriod / 2;
             return Observation{kTruth + jitter(i) + (t >= 2 ? 0.050 : 0.0) + (flagged ? 0.007 : 0.0), flagged};
         },
         {{1.9, true, kTruth, 0.0003},
          {2.0, true, kTruth + 0.057, 0.0003},
          {2.05, true, kTruth + 0.050, 0.0003},
          {4.0, true, kTruth + 0.050, 0.0003}}},
        {"re-anchors on a large jump that persists",
         [](double t, int i) { return Observation{kTruth + jitter(i) + (t >= 2 ? 0.080 : 0.0)}; },
         {{2.4, true, kTruth, 0.0003}, {2.6, true, kTruth + 0.080, 0.0005}}},
        {"ignores a brief large spike",
         [](double t, int i) { return Observation{kTruth + jitter(i) + (t >= 2 && t < 2.3 ? 0.080 : 0.0)}; },
         {{2.29, true, kTruth, 0.0003}, {4.0, true, kTruth, 0.0003}}},
        {"follows a crystal 100 ppm off",
         [](double t, int i) { return Observation{kTruth + 1e-4 * t + jitter(i)}; },
         {{30.0, true, kTruth + 30e-4, 0.0002}, {60.0, true, kTruth + 60e-4, 0.0002}}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        PlaybackMapping mapping;
        int i = 0;
        for (const Check& check : s.checks) {
            for (; i * kPeriod <= check.at; ++i) {
                const double t = i * kPeriod;
                const Observation o = s.observe(t, i);
                mapping.observe(t, o.origin, o.discontinuity);
            }
            ASSERT_EQ(mapping.anchored(), check.anchored) << "at " << check.at;
            if (check.anchored) {
                EXPECT_NEAR(mapping.estimate(), check.origin, check.tolerance) << "at " << check.at;
            }
        }
    }
}

TEST(PlaybackMapping, TheOriginInForceMovesOnlyWhereTheCallerLetsIt)
{
    PlaybackMapping mapping;
    int i = 0;
    auto observeUntil = [&](double until, double offset) {
        for (; i * kPeriod <= until; ++i)
            mapping.observe(i * kPeriod, kTruth + offset + jitter(i), false);
    };
    observeUntil(1.0, 0.0);
    ASSERT_TRUE(mapping.anchored());
    const double anchored = mapping.origin();
    EXPECT_NEAR(anchored, kTruth, 0.0003);

    // The device's playback moves 8 ms mid-schedule: the estimate follows, the origin in force does not.
    observeUntil(3.0, 0.008);
    EXPECT_NEAR(mapping.estimate(), kTruth + 0.008, 0.0003);
    EXPECT_EQ(mapping.origin(), anchored);

    // Inside spaces it moves a sample at a time, toward the estimate and no further.
    const double sample = 1.0 / 48000;
    for (int space = 1; space <= 3; ++space) {
        mapping.correctInSpace(sample);
        EXPECT_NEAR(mapping.origin(), anchored + space * sample, 1e-12);
    }
    // At the next schedule's start it takes the estimate whole.
    mapping.reanchor();
    EXPECT_EQ(mapping.origin(), mapping.estimate());
    // An estimate within the dead band leaves spaces alone.
    const double before = mapping.origin();
    mapping.correctInSpace(sample);
    EXPECT_EQ(mapping.origin(), before);
}

TEST(PlaybackMapping, AfterAPauseAnchorsOnTheFirstReportAndTheEstimateFollowsTheNext)
{
    constexpr double kRequest = 0.005;  // [s] a sound server's request period
    PlaybackMapping mapping;
    for (int i = 0; i * kPeriod <= 1.0; ++i)
        mapping.observe(i * kPeriod, kTruth + jitter(i), false);
    ASSERT_TRUE(mapping.anchored());

    // The device stood still for 7 s: sample 0 now plays 7 s later. The first report is 4 ms off.
    mapping.restart();
    EXPECT_FALSE(mapping.anchored());
    const double resumed = 8.0;
    const double moved = kTruth + 7.0;
    mapping.observe(resumed, moved + 0.004, false);
    ASSERT_TRUE(mapping.anchored());
    EXPECT_EQ(mapping.origin(), moved + 0.004);
    for (int k = 1; k <= 20; ++k)
        mapping.observe(resumed + k * kRequest, moved + jitter(k), false);
    // The estimate has left the stray report behind at once; the origin in force waits for a space.
    EXPECT_NEAR(mapping.estimate(), moved, 0.0003);
    EXPECT_EQ(mapping.origin(), moved + 0.004);
}
