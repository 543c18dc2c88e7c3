#include "course/CharacterDrill.h"
#include "engine/CharacterSender.h"
#include "engine/CodeEngine.h"
#include "records/CodeAttributes.h"
#include "support/VirtualTime.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace tavo::course {

namespace {

constexpr double kLatency = 0.1;  // [program s] the recording output's L

// A drill on the virtual clock, sounding through the real engine into a recording tone output. The timing is
// 20 wpm: dots 60 ms, dashes 180 ms, 60 ms after each.
struct DrillRig {
    test::VirtualClock clock;
    test::VirtualPump pump{clock};
    test::RecordingTone tone{clock, kLatency};
    records::CodeAttributes live = [] {
        records::CodeAttributes a;
        a.DurationOfDots = 60;
        a.DurationOfDashes = 180;
        a.PauseAfterDotsDashes = 60;
        return a;
    }();
    engine::CodeEngine engine{clock, pump, tone, live};
    std::vector<DrillAnswer> answers;
    std::vector<double> keyTimes;             // [program s] when each scripted key was pressed
    std::vector<double> answeredAt;           // [program s] when each answer was recorded
    std::vector<std::size_t> firstEdge;       // the index of each asked character's first edge
    std::vector<std::uint8_t> asked;          // every character asked, in order
    std::vector<std::uint8_t> corrected;      // every character shown and sounded again
    std::vector<std::size_t> correctionEdge;  // where each correction's edges begin
    std::function<void()> onAsking;           // the test's script for each character asked
    CharacterDrill drill{clock, pump, engine,
                         CharacterDrill::Hooks{[this] {
                                                   asked.push_back(drill.current());
                                                   firstEdge.push_back(tone.edges.size());
                                                   if (onAsking)
                                                       onAsking();
                                               },
                                               [this](const DrillAnswer& a) {
                                                   answers.push_back(a);
                                                   answeredAt.push_back(clock.now());
                                               },
                                               [this](std::uint8_t c) {
                                                   corrected.push_back(c);
                                                   correctionEdge.push_back(tone.edges.size());
                                               }},
                         7};

    // [program s] the sounded length of `c` from its first tone-on to its last tone-off.
    double soundLength(std::uint8_t c) const
    {
        double s = 0.0;
        const auto pattern = *engine::StandardPattern(c);
        for (char e : pattern)
            s += (e == '.' ? live.DurationOfDots : live.DurationOfDashes) / 1000.0;
        return s + (static_cast<double>(pattern.size()) - 1.0) * live.PauseAfterDotsDashes / 1000.0;
    }
    // The stamp of the last tone-off of asked character `i`, as the engine handed it to the output.
    double lastOffStamp(std::size_t i) const
    {
        const std::size_t elements = engine::StandardPattern(asked[i])->size();
        const auto& edge = tone.edges.at(firstEdge[i] + 2 * elements - 1);
        EXPECT_FALSE(edge.on);
        return edge.stamp;
    }

    // Runs the drill for `seconds` of virtual time and stops it.
    void runFor(double seconds)
    {
        pump.waitUntil(clock.now() + seconds);
        drill.stop();
    }
};

// For each character asked, a key pressed `delay` after the heard end of its sound, planned from the stamp
// of its first tone-on (taken inside the first wait, once that edge exists) and the length it should sound.
void keyAfterEnd(DrillRig& rig, double delay, std::uint8_t wrongKey = 0)
{
    rig.onAsking = [&rig, delay, wrongKey] {
        const std::uint8_t c = rig.drill.current();
        const std::size_t first = rig.tone.edges.size();
        rig.pump.at(rig.clock.now(), [&rig, c, first, delay, wrongKey] {
            const double start = rig.tone.edges.at(first).stamp;
            const double keyAt = start + rig.soundLength(c) + kLatency + delay;
            rig.pump.at(keyAt, [&rig, c, wrongKey] {
                rig.keyTimes.push_back(rig.clock.now());
                rig.drill.keyPressed(wrongKey != 0 ? wrongKey : c);
            });
        });
    };
}

struct ResponseRow {
    const char* what;
    double delay;     // [s] from the heard end of the sound to the key
    double lateness;  // [s] how late the event loop returns from each wait
    bool wrongKey;
    const char* set = "E05QK";
};

void PrintTo(const ResponseRow& row, std::ostream* out) { *out << row.what; }

class ResponseTime : public ::testing::TestWithParam<ResponseRow> {};

// The response time is measured from the stamped end of the tone plus the output's latency, whatever the UI
// thread did meanwhile: a key may even come while the tone's end is still ahead (a negative time).
TEST_P(ResponseTime, RunsFromTheHeardEndOfTheStampedLastEdge)
{
    const ResponseRow& row = GetParam();
    DrillRig rig;
    rig.pump.lateness = row.lateness;
    rig.tone.setMaxStampLag(0.05);
    keyAfterEnd(rig, row.delay, row.wrongKey ? static_cast<std::uint8_t>('#') : 0);
    rig.drill.start(row.set, {}, 3.0, 1.0);
    rig.runFor(20.0);

    ASSERT_GE(rig.answers.size(), 5U) << row.what;
    std::map<std::uint8_t, int> seen;
    for (std::size_t i = 0; i < rig.answers.size(); ++i) {
        const DrillAnswer& a = rig.answers[i];
        ASSERT_EQ(a.character, rig.asked[i]);
        ++seen[a.character];
        ASSERT_TRUE(a.responseSeconds.has_value()) << row.what;
        // The key's time (when it was handled, also inside the character's own waits) less the off's stamp
        // plus L, to within 1 ms.
        const double expected = rig.keyTimes.at(i) - (rig.lastOffStamp(i) + kLatency);
        EXPECT_NEAR(*a.responseSeconds, expected, 0.001) << row.what << ", character " << a.character;
        EXPECT_NEAR(*a.responseSeconds, row.delay, 0.001) << row.what << ", character " << a.character;
        EXPECT_EQ(a.right(), !row.wrongKey) << row.what;
    }
    EXPECT_GE(seen.size(), 3U) << "several characters asked";
}

INSTANTIATE_TEST_SUITE_P(
    CharacterDrill, ResponseTime,
    ::testing::Values(ResponseRow{"after the end", 0.350, 0.0, false}, ResponseRow{"slow", 1.8, 0.0, false},
                      ResponseRow{"just within the limit", 2.99, 0.0, false},
                      ResponseRow{"before the end is heard, after the sending", -0.030, 0.0, false},
                      ResponseRow{"while the character still sounds", -0.080, 0.0, false},
                      ResponseRow{"during the last mark", -0.150, 0.0, false, "05QK"},
                      ResponseRow{"with a late event loop", 0.420, 0.004, false},
                      ResponseRow{"early, with a late event loop", -0.070, 0.004, false},
                      ResponseRow{"a wrong key", 0.500, 0.0, true}));

TEST(CharacterDrill, NoAnswerWithinTheLimitShowsAndSoundsTheCharacterAgain)
{
    DrillRig rig;
    rig.drill.start("KM", {}, 2.0, 1.0);
    rig.pump.waitUntil(2.7);  // the first character (at most 0.54 s), L and the limit
    ASSERT_EQ(rig.answers.size(), 1U);
    const DrillAnswer& a = rig.answers[0];
    EXPECT_EQ(a.character, rig.asked[0]);
    EXPECT_EQ(a.typed, 0);
    EXPECT_FALSE(a.responseSeconds.has_value());
    EXPECT_FALSE(a.right());
    // The limit runs from the heard end of the sound.
    EXPECT_NEAR(rig.answeredAt[0], rig.lastOffStamp(0) + kLatency + 2.0, 1e-9);
    ASSERT_EQ(rig.corrected.size(), 1U);
    EXPECT_EQ(rig.corrected[0], rig.asked[0]);
    // The correction sounds the same character again.
    const std::string once{*engine::StandardPattern(rig.asked[0])};
    EXPECT_EQ(rig.tone.pattern(120), once + once);
    rig.runFor(5.0);
    EXPECT_GE(rig.asked.size(), 2U) << "the drill goes on after the correction";
}

TEST(CharacterDrill, AWrongKeyIsCorrectedAndKeysDuringTheCorrectionAreIgnored)
{
    DrillRig rig;
    bool first = true;
    rig.onAsking = [&] {
        if (!first)
            return;
        first = false;
        // A wrong key 0.4 s after the character has sounded, then keys while the correction sounds.
        rig.pump.at(rig.clock.now() + 1.0, [&] { rig.drill.keyPressed('#'); });
        rig.pump.at(rig.clock.now() + 1.05, [&] { rig.drill.keyPressed(rig.drill.current()); });
        rig.pump.at(rig.clock.now() + 1.1, [&] { rig.drill.keyPressed(rig.drill.current()); });
    };
    rig.drill.start("KM", {}, 3.0, 1.0);
    rig.pump.waitUntil(1.9);
    ASSERT_EQ(rig.answers.size(), 1U);
    EXPECT_EQ(rig.answers[0].typed, '#');
    EXPECT_FALSE(rig.answers[0].right());
    ASSERT_EQ(rig.corrected.size(), 1U);
    EXPECT_EQ(rig.corrected[0], rig.asked[0]);
    const std::string once{*engine::StandardPattern(rig.asked[0])};
    EXPECT_EQ(rig.tone.pattern(120), once + once);
    rig.runFor(3.0);
}

TEST(CharacterDrill, ARightAnswerBringsTheNextCharacterAfterAShortGap)
{
    DrillRig rig;
    keyAfterEnd(rig, 0.2);
    rig.drill.start("KMRS", {}, 3.0, 1.0);
    rig.runFor(6.0);
    ASSERT_GE(rig.answers.size(), 3U);
    EXPECT_TRUE(rig.corrected.empty());
    for (std::size_t i = 1; i < rig.answers.size(); ++i) {
        EXPECT_NE(rig.asked[i], rig.asked[i - 1]) << "never the same character twice running";
        // The next character's first tone is stamped the gap after the key.
        EXPECT_NEAR(rig.tone.edges.at(rig.firstEdge[i]).stamp, rig.answeredAt[i - 1] + kNextGapSeconds, 1e-9);
    }
}

TEST(CharacterDrill, StopEndsTheDrillAndItsTimer)
{
    DrillRig rig;
    rig.drill.start("KM", {}, 1.0, 1.0);
    rig.drill.stop();
    rig.pump.waitUntil(10.0);
    EXPECT_TRUE(rig.answers.empty());
    EXPECT_TRUE(rig.corrected.empty());
    EXPECT_FALSE(rig.drill.running());
    rig.drill.keyPressed('K');
    EXPECT_TRUE(rig.answers.empty());
}

TEST(CharacterDrill, ATimerDueAfterTheDrillIsGoneDoesNothing)
{
    test::VirtualClock clock;
    test::VirtualPump pump{clock};
    test::RecordingTone tone{clock, kLatency};
    records::CodeAttributes live;
    engine::CodeEngine engine{clock, pump, tone, live};
    int answers = 0;
    {
        CharacterDrill drill{clock, pump, engine, {{}, [&](const DrillAnswer&) { ++answers; }, {}}, 3};
        drill.start("KM", {}, 1.0, 1.0);
    }
    EXPECT_FALSE(pump.idle()) << "the time limit's timer is still set";
    const std::size_t edges = tone.edges.size();
    pump.waitUntil(clock.now() + 10.0);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(tone.edges.size(), edges);
}

TEST(CharacterDrill, RefusesFewerThanTwoCharactersThatHaveAKey)
{
    DrillRig rig;
    EXPECT_THROW(rig.drill.start("k\x05\x14K", {}, 3.0, 1.0), std::invalid_argument);
    EXPECT_FALSE(rig.drill.running());
}

TEST(CharacterDrill, DrillableCharactersAreThoseWithAKeyInUpperCaseOnce)
{
    EXPECT_EQ(DrillableCharacters("kmKM5?\x05\x14\xb6\xc4/"), "KM5?/");
    EXPECT_EQ(DrillKey('q'), 'Q');
    EXPECT_EQ(DrillKey('?'), '?');
}

DrillAnswer rightIn(std::uint8_t c, double s) { return DrillAnswer{c, c, s}; }
DrillAnswer wrongKey(std::uint8_t c) { return DrillAnswer{c, '#', 0.4}; }
DrillAnswer noKey(std::uint8_t c) { return DrillAnswer{c, 0, std::nullopt}; }

struct WeightRow {
    const char* what;
    std::vector<DrillAnswer> answers;
    double weight;
};

TEST(CharacterDrill, WeightsFavourSlowAndWrongAnswers)
{
    const std::vector<WeightRow> rows{
        {"never answered", {}, kUnseenWeight},
        {"fast and right", {rightIn('K', 0.4), rightIn('K', 0.5)}, 1.0},
        {"one slow", {rightIn('K', 0.4), rightIn('K', 1.0)}, 2.0},
        {"one wrong", {rightIn('K', 0.4), wrongKey('K')}, 3.0},
        {"one missing", {noKey('K'), rightIn('K', 0.4)}, 3.0},
        {"slow and wrong", {rightIn('K', 1.5), wrongKey('K'), noKey('K')}, 6.0},
        // Only the latest five answers count: the two old misses are forgotten.
        {"old misses",
         {noKey('K'), wrongKey('K'), rightIn('K', 0.3), rightIn('K', 0.3), rightIn('K', 0.3), rightIn('K', 0.3),
          rightIn('K', 2.0)},
         2.0},
    };
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(DrillWeight(row.answers, 1.0), row.weight) << row.what;
}

TEST(CharacterDrill, ChoiceDrawsSlowAndWrongCharactersMoreOften)
{
    DrillRig rig;
    DrillHistory history;
    history['E'] = {rightIn('E', 0.3), rightIn('E', 0.3), rightIn('E', 0.3)};          // weight 1
    history['M'] = {rightIn('M', 1.4), rightIn('M', 1.2), rightIn('M', 0.3)};          // weight 3
    history['K'] = {wrongKey('K'), noKey('K'), rightIn('K', 1.3), rightIn('K', 0.2)};  // weight 6
    rig.drill.start("EKM", history, 3.0, 1.0);
    rig.drill.stop();
    std::map<std::uint8_t, int> drawn;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i)
        ++drawn[rig.drill.choose()];
    // The one asked first is left out of every later draw; the others keep their weights' proportion.
    const std::uint8_t first = rig.asked.at(0);
    EXPECT_EQ(drawn[first], 0);
    std::map<std::uint8_t, double> weight{{'E', 1.0}, {'M', 3.0}, {'K', 6.0}};
    double total = 0.0;
    for (const auto& [c, w] : weight)
        total += c == first ? 0.0 : w;
    for (const auto& [c, w] : weight) {
        if (c != first) {
            EXPECT_NEAR(drawn[c] / static_cast<double>(draws), w / total, 0.02) << c;
        }
    }
}

// A seed asks the same characters on every system. The expected characters were worked out apart from this
// code, with xoshiro256** seeded through splitmix64 (seed 7, stream 0) written out in another language, and each
// draw taken as the character whose share of the line of weights holds uniform() x their sum.
TEST(CharacterDrill, ASeedAsksTheSameCharactersWithEveryStandardLibrary)
{
    struct Row {
        const char* characters;
        DrillHistory history;
        std::string expected;  // the character asked first, then 24 draws that leave it out
    };
    DrillHistory weighted;
    weighted['M'] = {rightIn('M', 1.4), rightIn('M', 1.2), rightIn('M', 0.3)};          // weight 3
    weighted['K'] = {wrongKey('K'), noKey('K'), rightIn('K', 1.3), rightIn('K', 0.2)};  // weight 6
    weighted['E'] = {rightIn('E', 0.3)};                                                // weight 1
    const std::vector<Row> rows{
        {"KMRSU", {}, "KUMRRRRMMRURUSUUUSUSSRSRU"},
        {"EKM", weighted, "KMEMMMMEEMMMMMMMMMMMMMMMM"},
    };
    for (const Row& row : rows) {
        DrillRig rig;  // seed 7
        rig.drill.start(row.characters, row.history, 3.0, 1.0);
        rig.drill.stop();
        std::string asked(1, static_cast<char>(rig.asked.at(0)));
        for (int i = 0; i < 24; ++i)
            asked.push_back(static_cast<char>(rig.drill.choose()));
        EXPECT_EQ(asked, row.expected) << row.characters;
    }
}

struct SummaryRow {
    const char* what;
    std::vector<DrillAnswer> answers;
    double accuracy;
    std::optional<double> median;
    bool known;
};

TEST(CharacterDrill, ResultsGiveAccuracyMedianAndKnownUnderTheTarget)
{
    const std::vector<SummaryRow> rows{
        {"odd count",
         {rightIn('A', 0.9), rightIn('A', 0.2), rightIn('A', 0.5), rightIn('A', 0.4), rightIn('A', 0.7)},
         100.0,
         0.5,
         true},
        {"even count",
         {rightIn('A', 0.9), rightIn('A', 0.2), rightIn('A', 0.5), rightIn('A', 0.4), rightIn('A', 0.7),
          rightIn('A', 0.3)},
         100.0,
         0.45,
         true},
        {"median at the target is not under it",
         {rightIn('A', 1.0), rightIn('A', 1.0), rightIn('A', 1.0), rightIn('A', 0.2), rightIn('A', 1.2)},
         100.0,
         1.0,
         false},
        {"too few answers",
         {rightIn('A', 0.2), rightIn('A', 0.2), rightIn('A', 0.2), rightIn('A', 0.2)},
         100.0,
         0.2,
         false},
        {"wrong answers do not count in the median",
         {rightIn('A', 0.2), rightIn('A', 0.3), wrongKey('A'), rightIn('A', 0.4), noKey('A')},
         60.0,
         0.3,
         false},
        {"nine in ten right is known",
         {rightIn('A', 0.2), rightIn('A', 0.2), rightIn('A', 0.2), rightIn('A', 0.2), rightIn('A', 0.2),
          rightIn('A', 0.2), rightIn('A', 0.2), rightIn('A', 0.2), rightIn('A', 0.2), wrongKey('A')},
         90.0,
         0.2,
         true},
        {"answered early (negative)",
         {rightIn('A', -0.05), rightIn('A', -0.02), rightIn('A', 0.1), rightIn('A', 0.2), rightIn('A', 0.3)},
         100.0,
         0.1,
         true},
        {"no right answer", {noKey('A'), wrongKey('A')}, 0.0, std::nullopt, false},
    };
    for (const auto& row : rows) {
        const CharacterResult r = SummariseCharacter('A', row.answers, 1.0);
        EXPECT_DOUBLE_EQ(r.accuracy, row.accuracy) << row.what;
        ASSERT_EQ(r.medianSeconds.has_value(), row.median.has_value()) << row.what;
        if (row.median) {
            EXPECT_NEAR(*r.medianSeconds, *row.median, 1e-12) << row.what;
        }
        EXPECT_EQ(r.known, row.known) << row.what;
    }
    // Only the latest answers count: twenty fast ones after old misses.
    std::vector<DrillAnswer> many(10, noKey('A'));
    many.insert(many.end(), kResultAnswers, rightIn('A', 0.3));
    const CharacterResult r = SummariseCharacter('A', many, 1.0);
    EXPECT_EQ(r.answers, kResultAnswers);
    EXPECT_TRUE(r.known);
}

}  // namespace

}  // namespace tavo::course
