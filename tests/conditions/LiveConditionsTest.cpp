#include "conditions/LiveConditions.h"
#include "engine/CodeEngine.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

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

}  // namespace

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
