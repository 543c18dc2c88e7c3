#include "platform/audio/ToneStream.h"

#include "platform/audio/KeyingMeter.h"
#include "platform/audio/ToneRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace tavo::platform;

namespace {

constexpr double kRate = 48000.0;
constexpr double kRise = 0.005;              // [s]
constexpr double kHalf = kRise / 2 * kRate;  // [samples] half a ramp
constexpr std::size_t kKept = 9600;          // [samples] kept to be written again
constexpr std::size_t kRequest = 1200;       // [samples] asked for at a time

// A device that lets the samples it was given be replaced until they play. In these tests an edge's stamp is
// its sample position.
struct RewritableDevice {
    ToneStream stream{kRate, kRise, kKept};
    std::vector<float> held;  // what the device holds, sample n at n
    struct Rewrite {
        std::int64_t from;
        std::int64_t count;
    };
    std::vector<Rewrite> rewrites;

    // The audio thread's turn: the samples before `settle` play, the edges handed over are taken, the samples
    // they changed are written again (back over them and forward again), then `frames` new ones.
    void turn(std::int64_t settle, std::size_t frames)
    {
        stream.settle(settle);
        const std::int64_t end = stream.position();
        const std::int64_t from = stream.take([](const ToneEdge& e) { return e.stamp; });
        ASSERT_EQ(stream.position(), end);  // taking edges writes nothing new
        if (from < end) {
            ASSERT_GE(from, stream.settled());
            std::vector<float> again(static_cast<std::size_t>(end - from));
            stream.written(from, again.data());
            std::copy(again.begin(), again.end(), held.begin() + from);
            rewrites.push_back({from, end - from});
        }
        std::vector<float> fresh(frames);
        stream.render(fresh.data(), frames);
        held.insert(held.end(), fresh.begin(), fresh.end());
        ASSERT_EQ(static_cast<std::int64_t>(held.size()), stream.position());  // no sample lost or doubled
    }
    // Turns until `end` samples are written, playing `behind` samples behind the written end.
    void runTo(std::int64_t end, std::int64_t behind)
    {
        while (stream.position() < end)
            turn(stream.position() - behind, kRequest);
    }
    void post(double frequency, double position) { stream.post(frequency, position); }
};

// What a renderer makes that is given every edge before it renders anything.
std::vector<float> freshRender(const std::vector<std::pair<double, double>>& edges, std::size_t length)
{
    ToneRenderer r(kRate, kRise);
    for (const auto& [position, frequency] : edges) {
        if (frequency > 0)
            r.toneOn(frequency, position);
        else
            r.toneOff(position);
    }
    std::vector<float> out(length);
    r.render(out.data(), length);
    return out;
}

// The first sample at which two renderings differ by more than a millionth.
std::int64_t firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    for (std::size_t n = 0; n < std::min(a.size(), b.size()); ++n) {
        if (std::abs(a[n] - b[n]) > 1e-6f)
            return static_cast<std::int64_t>(n);
    }
    return static_cast<std::int64_t>(std::min(a.size(), b.size()));
}

float largestDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    EXPECT_EQ(a.size(), b.size());
    float d = 0;
    for (std::size_t n = 0; n < std::min(a.size(), b.size()); ++n)
        d = std::max(d, std::abs(a[n] - b[n]));
    return d;
}

}  // namespace

TEST(ToneStreamRewriting, WritesAgainFromTheFirstChangedSampleWhatAFreshRenderMakes)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> late;   // {position, frequency} handed over once 9600 are written
        std::int64_t from;                             // where the first ramp that changes begins; -1 for no change
        std::vector<std::pair<double, double>> heard;  // where they sound, when not where they were placed
    };
    // Before them, in time: a tone from 1000 to 3000. Written to 9600, playing at 5400, settled at 6000.
    const std::vector<Case> cases = {
        {"a mark inside the written samples", {{7000, 700}, {8000, 0}}, 7000 - 120, {}},
        {"a mark reaching past the written end", {{9000, 700}, {11000, 0}}, 9000 - 120, {}},
        {"a mark beyond the written end", {{10000, 700}, {11000, 0}}, -1, {}},
        {"an off while silent", {{7000, 0}}, -1, {}},
        // A tone-on already too late for its instant: a whole ramp from the first sample that may change.
        {"a mark placed before the settled sample", {{5800, 700}, {8000, 0}}, 6000, {{6000 + 120, 700}, {8000, 0}}},
        {"a retune of a mark inside", {{7000, 700}, {7500, 800}, {8000, 0}}, 7000 - 120, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RewritableDevice device;
        device.post(700, 1000);
        device.post(0, 3000);
        device.runTo(9600, 4200);
        ASSERT_TRUE(device.rewrites.empty());  // edges in time change nothing written
        const std::vector<float> before = device.held;
        for (const auto& [position, frequency] : c.late)
            device.post(frequency, position);
        device.turn(6000, kRequest);
        std::vector<std::pair<double, double>> all = {{1000, 700}, {3000, 0}};
        const auto& heard = c.heard.empty() ? c.late : c.heard;
        all.insert(all.end(), heard.begin(), heard.end());
        const std::vector<float> fresh = freshRender(all, 9600);
        if (c.from < 0) {
            EXPECT_TRUE(device.rewrites.empty());
        } else {
            ASSERT_EQ(device.rewrites.size(), 1u);
            // From the first sample that differs: at or just after the start of the ramp (its first samples
            // lie within a millionth of silence).
            const std::int64_t from = device.rewrites[0].from;
            EXPECT_EQ(from, firstDifference(before, fresh));
            EXPECT_GE(from, c.from);
            EXPECT_LE(from, c.from + 24);
            EXPECT_EQ(device.rewrites[0].count, 9600 - from);  // up to the written end, no further
        }
        // Nothing before the rewrite changed.
        const auto unchanged = c.from < 0 ? 9600 : device.rewrites[0].from;
        EXPECT_TRUE(std::equal(before.begin(), before.begin() + unchanged, device.held.begin()));
        device.runTo(14400, 4200);
        EXPECT_LT(largestDifference(device.held, freshRender(all, device.held.size())), 1e-6f);
    }
}

TEST(ToneStreamRewriting, ACutFadesOutFromTheSettledSampleAndSilencesEverythingWrittenAfter)
{
    RewritableDevice device;
    device.post(700, 1000);
    device.post(0, 20000);  // handed over ahead: written up to 9600 as sounding
    device.runTo(9600, 4200);
    device.stream.post(ToneEdge{0.0, ToneEdge::kCut, false});
    const std::vector<float> before = device.held;
    device.turn(6000, kRequest);
    ASSERT_EQ(device.rewrites.size(), 1u);
    // The fall begins at the settled sample; written again from the first one that differs.
    EXPECT_GE(device.rewrites[0].from, 6000);
    EXPECT_LE(device.rewrites[0].from, 6003);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 6000, device.held.begin()));
    device.runTo(24000, 4200);
    const auto found = tavo::test::findKeying(device.held, kRate, 700, 0.5);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NEAR(found[1].position, 6000 + kHalf, 0.5);
    // The off handed over before the cut was dropped with it: silence from the end of the fall on.
    EXPECT_TRUE(std::all_of(device.held.begin() + 6000 + static_cast<std::ptrdiff_t>(2 * kHalf), device.held.end(),
                            [](float v) { return v == 0.0f; }));
}

TEST(ToneStreamRewriting, KeepsNoMoreThanItWasToldAndNeverSettlesBack)
{
    RewritableDevice device;
    device.runTo(30000, 20000);  // played far behind: only the latest kKept samples may change
    device.stream.settle(0);
    EXPECT_EQ(device.stream.settled(), 30000 - static_cast<std::int64_t>(kKept));
    device.stream.settle(26000);
    device.stream.settle(25000);
    EXPECT_EQ(device.stream.settled(), 26000);
    // A tone placed before what may change starts at the first sample that may.
    device.post(700, 100);
    device.post(0, 29000);
    device.turn(26000, kRequest);
    ASSERT_EQ(device.rewrites.size(), 1u);
    EXPECT_GE(device.rewrites[0].from, 26000);
    EXPECT_LE(device.rewrites[0].from, 26003);
}

namespace {

// A band that is easy to check: each sample's gain and addition follow from its index, and the mixer counts the
// samples it is asked for.
class IndexedBand : public SignalMixer {
public:
    explicit IndexedBand(std::int64_t* made) : made_(made) {}
    void mix(double, const float*, float* gain, float* added, std::size_t count) override
    {
        for (std::size_t k = 0; k < count; ++k, ++*made_) {
            gain[k] = 0.5f;
            added[k] = static_cast<float>(*made_ % 100) * 1e-3f;
        }
    }

private:
    std::int64_t* made_;
};

}  // namespace

TEST(ToneStreamBand, AddsTheBandOnceForEverySampleAndKeepsItWhenSamplesAreWrittenAgain)
{
    RewritableDevice device;
    std::int64_t made = 0;
    device.stream.setMixer(std::make_unique<IndexedBand>(&made));
    device.post(700, 1000);
    device.post(0, 3000);
    device.runTo(9600, 4200);
    device.post(700, 7000);  // written again from about 6880
    device.post(0, 8000);
    device.turn(6000, kRequest);
    device.runTo(14400, 4200);
    ASSERT_FALSE(device.rewrites.empty());
    EXPECT_EQ(made, device.stream.position());  // the band made once for each sample, never again
    const std::vector<float> clean = freshRender({{1000, 700}, {3000, 0}, {7000, 700}, {8000, 0}}, 14400);
    std::vector<float> expected(clean.size());
    for (std::size_t n = 0; n < clean.size(); ++n)
        expected[n] = clean[n] * 0.5f + static_cast<float>(n % 100) * 1e-3f;
    EXPECT_LT(largestDifference(device.held, expected), 1e-6f);

    // No band: the tone alone again, from the next block on.
    device.stream.setMixer(nullptr);
    device.runTo(19200, 4200);
    const std::size_t back = device.held.size() - kRequest;
    EXPECT_TRUE(std::all_of(device.held.begin() + static_cast<std::ptrdiff_t>(back), device.held.end(),
                            [](float s) { return s == 0.0f; }));
}
