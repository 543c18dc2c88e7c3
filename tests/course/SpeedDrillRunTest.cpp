#include "course/SpeedDrillRun.h"

#include "engine/CodeEngine.h"
#include "records/CodeAttributes.h"
#include "support/VirtualTime.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavo::course {
namespace {

// A drill on the virtual clock: the real engine sounding into a recording tone output; answers are typed at
// virtual times from the pump's script.
class SpeedDrillRunTest : public ::testing::Test {
protected:
    SpeedDrillRunTest()
    {
        bool edited = false;
        records::Update_Code_Attributes(20, 20, user, edited);
        user.CodeSpeed = 20;
        user.CharSpeed = 20;
        user.FreqOfTone = 650;
        timing.Live = user;
    }

    SpeedDrillRun::Hooks hooks()
    {
        return {[this](int index, int wpm) {
                    soundingAt.push_back(clock.now());
                    speeds.push_back(wpm);
                    if (onSounding)
                        onSounding(index);
                },
                [this](const DrillItemResult& result, int) {
                    answers.push_back(result);
                    answeredAt.push_back(clock.now());
                    EXPECT_EQ(timing.Live, user) << "the user's timing is in force while the learner answers";
                },
                [this](const SpeedDrillSession& session, bool completed) {
                    finishedScore = session.score();
                    finishedCompleted = completed;
                }};
    }

    // Runs the event loop until the session has ended; the script must end it.
    void runToEnd(const SpeedDrillRun& run)
    {
        for (int events = 0; run.running() && events < 1000; ++events)
            pump.waitForEvent();
        ASSERT_FALSE(run.running());
    }

    // The drill's elements at `wpm` [ms], worked out by hand: a unit is 1025 ms / speed rounded (ties to even),
    // a dot one unit and a dash three, with no delay factor (1).
    static double dotMs(int wpm)
    {
        switch (wpm) {
        case 20: return 51.0;  // 51.25
        case 22: return 47.0;  // 46.59
        default: ADD_FAILURE() << "no hand-worked timing for " << wpm << " wpm"; return 0.0;
        }
    }
    static double dashMs(int wpm) { return 3.0 * dotMs(wpm); }

    test::VirtualClock clock;
    test::VirtualPump pump{clock};
    test::RecordingTone tone{clock};
    records::CodeAttributes user;
    records::TimingState timing;
    engine::CodeEngine engine{clock, pump, tone, timing.Live};
    DrillSounder sounder{engine, timing};

    std::vector<double> soundingAt;
    std::vector<int> speeds;
    std::vector<DrillItemResult> answers;
    std::vector<double> answeredAt;
    std::function<void(int)> onSounding;
    int finishedScore = -1;
    bool finishedCompleted = false;
};

TEST_F(SpeedDrillRunTest, AScriptedSessionRisesFallsScoresAndSoundsEachItemAtItsSpeed)
{
    SpeedDrillSettings settings;
    settings.items = 4;
    settings.stepWpm = 2;
    settings.list = DrillList::Words;
    SpeedDrillRun run(sounder, pump, clock, hooks());
    // Item 1 answered after it sounded, item 2 typed while it still sounds, item 3 after, item 4 left empty.
    const std::vector<std::pair<double, std::string>> script{{3.0, "me"}, {0.05, "MX"}, {3.0, " M E "}, {3.0, ""}};
    onSounding = [&](int index) {
        const auto& [after, typed] = script[static_cast<std::size_t>(index)];
        pump.at(clock.now() + after, [&run, typed = typed] { run.submit(typed); });
    };
    ASSERT_TRUE(run.start(SpeedDrillSession(StartingDrillSpeed(timing.Live), settings),
                          DrillItems(DrillList::Words, 1, {"ME"}, {})));
    runToEnd(run);

    EXPECT_EQ(speeds, (std::vector<int>{20, 22, 20, 22}));
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_TRUE(answers[0].right);
    EXPECT_FALSE(answers[1].right);
    EXPECT_EQ(answers[1].item, "ME") << "the right answer the window shows";
    EXPECT_TRUE(answers[2].right);
    EXPECT_FALSE(answers[3].right);
    EXPECT_TRUE(finishedCompleted);
    EXPECT_EQ(finishedScore, 20 + 20);
    EXPECT_EQ(timing.Live, user) << "the user's own Code Attributes after the drill";

    // Each item sounds M E (dash dash dot) at its own speed, through the engine's timing.
    const auto marks = tone.marks();
    ASSERT_EQ(marks.size(), 12u);
    for (std::size_t item = 0; item < 4; ++item) {
        const int wpm = speeds[item];
        EXPECT_NEAR(marks[item * 3].lengthMs, dashMs(wpm), 0.01) << "item " << item;
        EXPECT_NEAR(marks[item * 3 + 1].lengthMs, dashMs(wpm), 0.01) << "item " << item;
        EXPECT_NEAR(marks[item * 3 + 2].lengthMs, dotMs(wpm), 0.01) << "item " << item;
        EXPECT_GE(marks[item * 3].startMs, soundingAt[item] * 1000.0 - 0.01);
    }
    EXPECT_LT(dashMs(22), dashMs(20));

    // The answer typed while item 2 sounded is taken when its sound has ended, not before.
    const double item2EndMs = marks[5].startMs + marks[5].lengthMs;
    EXPECT_GE(answeredAt[1] * 1000.0, item2EndMs);
    EXPECT_LT(answeredAt[1], soundingAt[1] + 0.05 + 1.0);
    // The next item comes after the pause: longer after a wrong answer, whose right answer is read meanwhile.
    EXPECT_NEAR(soundingAt[1] - answeredAt[0], SpeedDrillRun::kPauseAfterRight, 1e-9);
    EXPECT_NEAR(soundingAt[2] - answeredAt[1], SpeedDrillRun::kPauseAfterWrong, 1e-9);
}

TEST_F(SpeedDrillRunTest, CodeAttributesCommittedWhileAnItemSoundsAreKept)
{
    SpeedDrillSettings settings;
    settings.items = 1;
    SpeedDrillRun run(sounder, pump, clock, hooks());
    records::CodeAttributes committed = user;
    committed.FreqOfTone = 800;
    onSounding = [&](int) {
        pump.at(clock.now() + 0.05, [&] { timing.Live = committed; });  // Code Attributes' OK, nested in a wait
        pump.at(clock.now() + 5.0, [&] { run.submit("ME"); });
    };
    user = committed;  // what the answer hook expects in force
    ASSERT_TRUE(run.start(SpeedDrillSession(20, settings), DrillItems(DrillList::Words, 1, {"ME"}, {})));
    runToEnd(run);
    EXPECT_EQ(timing.Live, committed);
}

TEST_F(SpeedDrillRunTest, StopEndsTheSessionBeforeTheNextCharacterUnrecordedAndPutsTheTimingBack)
{
    SpeedDrillSettings settings;
    settings.items = 5;
    SpeedDrillRun run(sounder, pump, clock, hooks());
    onSounding = [&](int) { pump.at(clock.now() + 0.01, [&] { run.stop(); }); };
    ASSERT_TRUE(run.start(SpeedDrillSession(20, settings), DrillItems(DrillList::Words, 1, {"MMMM"}, {})));
    EXPECT_FALSE(run.running());
    EXPECT_FALSE(finishedCompleted);
    EXPECT_EQ(finishedScore, 0);
    EXPECT_EQ(tone.marks().size(), 2u) << "the M that sounded ends, no other character follows";
    EXPECT_EQ(timing.Live, user);
    EXPECT_TRUE(pump.idle()) << "nothing left to come";
    run.submit("MMMM");
    EXPECT_TRUE(answers.empty()) << "an answer after the end is ignored";
}

TEST_F(SpeedDrillRunTest, NoSessionStartsWhileTheEngineSoundsSomethingElse)
{
    SpeedDrillSettings settings;
    SpeedDrillRun run(sounder, pump, clock, hooks());
    bool started = true;
    pump.at(0.01,
            [&] { started = run.start(SpeedDrillSession(20, settings), DrillItems(DrillList::Words, 1, {"ME"}, {})); });
    engine.SendDash();  // a text run's element, say
    EXPECT_FALSE(started);
    EXPECT_FALSE(run.running());
    EXPECT_EQ(tone.marks().size(), 1u);
}

// The window that owns a run may go while the run's next item is due (closed for good with the program). Its
// timer must then do nothing: here a new run is made in the very place of the old one, as a window made again
// may be, and answered later; a timer that kept the old run's address would sound the new run's next item at
// the old run's time.
TEST_F(SpeedDrillRunTest, ATimerDueAfterTheRunIsGoneDoesNothing)
{
    SpeedDrillSettings settings;
    settings.items = 3;
    std::optional<SpeedDrillRun> run;
    run.emplace(sounder, pump, clock, hooks());
    ASSERT_TRUE(run->start(SpeedDrillSession(20, settings), DrillItems(DrillList::Words, 1, {"E"}, {})));
    run->submit("E");
    const double oldRunsNext = clock.now() + SpeedDrillRun::kPauseAfterRight;
    run.reset();

    pump.waitUntil(clock.now() + 0.5);
    run.emplace(sounder, pump, clock, hooks());
    ASSERT_TRUE(run->start(SpeedDrillSession(20, settings), DrillItems(DrillList::Words, 1, {"E"}, {})));
    run->submit("E");
    const double newRunsNext = clock.now() + SpeedDrillRun::kPauseAfterRight;
    ASSERT_GT(newRunsNext, oldRunsNext + 0.1);
    pump.waitUntil(newRunsNext + 0.5);
    ASSERT_EQ(soundingAt.size(), 3u) << "each run's first item, then the new run's second";
    EXPECT_NEAR(soundingAt[2], newRunsNext, 1e-9) << "not at " << oldRunsNext;
    run.reset();
    pump.waitUntil(clock.now() + 5.0);
    EXPECT_EQ(soundingAt.size(), 3u);
}

TEST_F(SpeedDrillRunTest, RepeatSoundsTheItemAgainAtItsSpeedWithoutAnAnswer)
{
    SpeedDrillSettings settings;
    settings.items = 1;
    SpeedDrillRun run(sounder, pump, clock, hooks());
    ASSERT_TRUE(run.start(SpeedDrillSession(20, settings), DrillItems(DrillList::Words, 1, {"E"}, {})));
    run.repeat();
    EXPECT_EQ(tone.marks().size(), 2u);
    EXPECT_TRUE(answers.empty());
    run.submit("e");
    EXPECT_FALSE(run.running());
    EXPECT_EQ(finishedScore, 20);
}

}  // namespace
}  // namespace tavo::course
