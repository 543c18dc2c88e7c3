#include "conditions/LiveConditions.h"

#include "conditions/BandMixer.h"
#include "engine/CodeEngine.h"
#include "platform/time/Clock.h"
#include "platform/audio/FileToneOutput.h"
#include "platform/time/ManualClock.h"
#include "platform/audio/SilentToneOutput.h"
#include "platform/time/SteadyClock.h"
#include "support/FakeServices.h"
#include "support/SoundFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace tavo::conditions {

namespace {

// Records the band each output is given, as a live output would build it for its rate.
class BandRecordingTone : public test::RecordingTone {
public:
    using RecordingTone::RecordingTone;
    void setMixer(const platform::SignalMixerFactory& make) override
    {
        ++given;
        mixer = make ? make(48000.0) : nullptr;
    }
    int given = 0;
    std::unique_ptr<platform::SignalMixer> mixer;
};

// A run of dits 60 ms long with 60 ms between them, as stamps [program s] from `start`: on, off, on, ...
std::vector<double> ditStamps(double start, int dits)
{
    std::vector<double> stamps;
    for (int i = 0; i < 2 * dits; ++i)
        stamps.push_back(start + 0.06 * i);
    return stamps;
}

// What the samples of a keyed run carry: the tone's power in the middle of its marks over the power in the
// middle of its spaces (the band alone), and the longest stretch of digital silence between the first mark's
// start and the last's end [samples].
struct RunHeard {
    RunHeard(const std::vector<float>& samples, const std::vector<double>& positions)
    {
        double marks = 0.0, spaces = 0.0;
        std::size_t markCount = 0, spaceCount = 0;
        for (std::size_t i = 0; i + 1 < positions.size(); ++i) {
            // The middle half of each mark and space, clear of the edges' ramps.
            const double quarter = (positions[i + 1] - positions[i]) / 4;
            const auto from = static_cast<std::size_t>(positions[i] + quarter);
            const auto to = static_cast<std::size_t>(positions[i + 1] - quarter);
            for (std::size_t n = from; n < to && n < samples.size(); ++n) {
                const double x = samples[n];
                (i % 2 == 0 ? marks : spaces) += x * x;
                (i % 2 == 0 ? markCount : spaceCount) += 1;
            }
        }
        const double noise = spaces / static_cast<double>(spaceCount);
        snrDb = 10.0 * std::log10((marks / static_cast<double>(markCount) - noise) / noise);
        std::size_t zeros = 0;
        const auto end = std::min(samples.size(), static_cast<std::size_t>(positions.back()));
        for (auto n = static_cast<std::size_t>(positions.front()); n < end; ++n) {
            zeros = samples[n] == 0.0f ? zeros + 1 : 0;
            longestSilence = std::max(longestSilence, zeros);
        }
    }
    double snrDb = 0.0;
    std::size_t longestSilence = 0;
};

}  // namespace

// The live output sounds the band of a sound file: noise at the ratio asked, in the spaces of a run as in its
// marks. The silent sink stands for the device (the same stream and mixer, fed at a device's pace).
TEST(LiveConditions, TheLiveOutputSoundsTheBandOfASoundFileAtTheSameRatio)
{
    BandConditions band;
    band.seed = 12;
    band.noise.on = true;
    band.noise.snrDb = 6.0;
    constexpr int kDits = 30;

    platform::SteadyClock clock;
    std::mutex mutex;
    std::condition_variable grown;
    std::vector<float> heard;
    platform::SilentToneOutput::Options options;
    options.monitor = [&](std::int64_t, const float* samples, std::size_t count) {
        std::lock_guard lock(mutex);
        heard.insert(heard.end(), samples, samples + count);
        grown.notify_all();
    };
    platform::SilentToneOutput sink(clock, options);
    sink.setMixer(MixerFactory(band));
    // Stamps ahead of the clock, so that every edge is in before its samples are made.
    const std::vector<double> live = ditStamps(clock.now() + 0.2, kDits);
    for (std::size_t i = 0; i < live.size(); ++i) {
        if (i % 2 == 0)
            sink.toneOn(700, live[i]);
        else
            sink.toneOff(live[i]);
    }
    std::vector<double> livePositions;
    for (const double stamp : live)
        livePositions.push_back(sink.positionOf(stamp + sink.latency()));
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(grown.wait_for(lock, std::chrono::seconds(30),
                                   [&] { return static_cast<double>(heard.size()) > livePositions.back() + 4800; }));
    }
    std::vector<float> liveSamples;
    {
        std::lock_guard lock(mutex);
        liveSamples = heard;
    }

    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("band.wav")).toStdString();
    platform::ManualClock fileClock;
    auto opened = platform::FileToneOutput::open(path, fileClock, 48000);
    ASSERT_TRUE(opened.output) << opened.error;
    opened.output->setMixer(MixerFactory(band));
    const std::vector<double> file = ditStamps(0.2, kDits);
    for (std::size_t i = 0; i < file.size(); ++i) {
        fileClock.advanceTo(file[i]);
        if (i % 2 == 0)
            opened.output->toneOn(700, file[i]);
        else
            opened.output->toneOff(file[i]);
    }
    fileClock.advanceTo(file.back() + 0.5);
    ASSERT_EQ(opened.output->finish(), "");
    SF_INFO info{};
    const std::vector<float> fileSamples = test::readSoundFile(path, info);
    std::vector<double> filePositions;
    for (const double stamp : file)
        filePositions.push_back(platform::programToRealSeconds(stamp + opened.output->latency()) * 48000.0);

    const RunHeard fromLive(liveSamples, livePositions);
    const RunHeard fromFile(fileSamples, filePositions);
    EXPECT_NEAR(fromLive.snrDb, band.noise.snrDb, 1.0);
    EXPECT_NEAR(fromFile.snrDb, band.noise.snrDb, 1.0);
    EXPECT_LT(fromLive.longestSilence, 2u) << "digital silence inside the run";
    EXPECT_LT(fromFile.longestSilence, 2u) << "digital silence inside the run";
}

TEST(LiveConditions, GivesTheOutputItsBandAndTheEngineItsHandAndTakesThemBack)
{
    test::FakeWorld world;
    BandRecordingTone tone(world.clock);
    records::CodeAttributes live;
    live.DurationOfDots = 100;
    engine::CodeEngine engine(world.clock, world.pump, tone, live);
    LiveConditions band(engine, tone);

    BandConditions on;
    on.noise.on = true;
    on.fist.on = true;
    on.fist.jitterPercent = 30.0;
    band.apply(on);
    EXPECT_EQ(tone.given, 1);
    EXPECT_NE(tone.mixer, nullptr);
    for (int i = 0; i < 20; ++i)
        engine.SendDot();
    int uneven = 0;
    for (const auto& mark : tone.marks())
        uneven += std::abs(mark.lengthMs - 100.0) > 1.0 ? 1 : 0;
    EXPECT_GT(uneven, 10);

    band.apply(BandConditions{});  // everything off: no mixer, exact elements
    EXPECT_EQ(tone.given, 2);
    EXPECT_EQ(tone.mixer, nullptr);
    tone.edges.clear();
    for (int i = 0; i < 20; ++i)
        engine.SendDot();
    for (const auto& mark : tone.marks())
        EXPECT_NEAR(mark.lengthMs, 100.0, 1e-6);
}

}  // namespace tavo::conditions
