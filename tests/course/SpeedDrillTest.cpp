/*
 * Unit tests of the drill's pure rules. They cover the speed step clamped between 5 and 50 wpm,
 * the starting speed taken from the user's code speed, answer matching, the Code Attributes
 * derived at a drill speed, session scoring and the drawing of items from lists. Each table-driven
 * test puts a case's inputs into its failure message, so a failing row can be found.
 */
#include "course/SpeedDrill.h"

#include "records/CodeAttributes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace tavo::course {
namespace {

TEST(NextDrillSpeed, RisesOnARightAnswerFallsOnAWrongOneWithinTheFloorAndTheCeiling)
{
    // The speed an item sounded at, whether the answer was right, the step in wpm, and the
    // expected speed of the next item.
    struct Case {
        int wpm;
        bool right;
        int step;
        int next;
    };
    // A step that would cross a limit stops at it rather than being refused: 7 wrong with step 5
    // gives 5, not 2, and 48 right with step 5 gives 50, not 53.
    const Case cases[] = {
        {15, true, 1, 16}, {15, false, 1, 14}, {20, true, 3, 23}, {20, false, 3, 17},
        {5, false, 1, 5},  {6, false, 1, 5},   {7, false, 5, 5},  {5, true, 1, 6},     // the floor: 5 wpm
        {50, true, 1, 50}, {49, true, 1, 50},  {48, true, 5, 50}, {50, false, 1, 49},  // the ceiling: 50 wpm
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextDrillSpeed(c.wpm, c.right, c.step), c.next)
            << c.wpm << (c.right ? " right" : " wrong") << " step " << c.step;
}

TEST(StartingDrillSpeed, IsTheUsersCodeSpeedWithinTheDrillsSpeeds)
{
    records::CodeAttributes user;
    // Code speeds below 5 rise to 5, those above 50 fall to 50, and those between are taken as
    // they are (13 stays 13).
    for (const auto& [code, start] : std::vector<std::pair<int, int>>{{13, 13}, {3, 5}, {5, 5}, {50, 50}, {60, 50}}) {
        user.CodeSpeed = static_cast<std::int16_t>(code);
        EXPECT_EQ(StartingDrillSpeed(user), start) << code;
    }
}

TEST(DrillAnswerRight, IgnoresCaseAndSpacesButNothingElse)
{
    struct Case {
        const char* item;
        const char* typed;
        bool right;
    };
    // Only letter case and blanks are ignored: "5 NN" matches "5NN", but swapped characters, a
    // missing or extra character, or a dropped "/P" fail, and an empty answer is never right.
    const Case cases[] = {
        {"DL2ABC", "DL2ABC", true},    {"DL2ABC", "dl2abc", true},
        {"DL2ABC", "  dl2abc ", true}, {"DL2ABC/P", "DL2ABC/P", true},
        {"DL2ABC/P", "DL2ABC", false}, {"DL2ABC", "DL2AB", false},
        {"DL2ABC", "DL2ABCD", false},  {"DL2ABC", "", false},
        {"QRZ?", "qrz?", true},        {"73", "37", false},
        {"THE", "TEH", false},         {"5NN", "5 NN", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrillAnswerRight(c.item, c.typed), c.right) << c.item << " / \"" << c.typed << "\"";
}

// The timing at each drill speed, worked out by hand from the derivation's rule: a unit is 1025 ms / speed
// (rounded, ties to even); dots, dashes and the pause after each are 1, 3 and 1 units of the character speed;
// the character and word gaps are 3 and 7 units of the code speed plus 13 % of the time a 50-unit word loses at
// the character speed.
TEST(DrillTiming, IsTheCodeAttributesDerivationAtTheDrillSpeed)
{
    records::CodeAttributes user;
    user.CodeSpeed = 12;
    user.CharSpeed = 20;
    user.FreqOfTone = 700;
    // The hand-set dot length of 77 must not survive: the expected dot at every speed is the
    // derived one, and CustomTiming comes back false.
    user.DurationOfDots = 77;  // hand-set durations do not follow the drill
    user.CustomTiming = true;

    struct Case {
        int wpm;
        int charSpeed;  // the user's 20, or the drill's speed once it is higher
        int dot, dash, after, character, word;
    };
    // At 12 wpm the unit is 1025 / 12 = 85.4, rounded to 85, and 1025 / 20 = 51.25, rounded to 51.
    // A 50-unit word loses 50 x (85 - 51) = 1700 ms, 13 % of that is 221, so the character gap is
    // 255 + 221 = 476.
    const Case cases[] = {
        // 12 wpm: units of 85 and 51 ms, 13 % of 50 x 34 = 221
        {12, 20, 51, 153, 51, 3 * 85 + 221, 7 * 85 + 221},
        // 5 wpm: units of 205 and 51 ms, 13 % of 50 x 154 = 1001
        {5, 20, 51, 153, 51, 3 * 205 + 1001, 7 * 205 + 1001},
        // 20 wpm: no gap stretched
        {20, 20, 51, 153, 51, 153, 357},
        // 31 wpm: above the user's character speed, a unit of 33 ms for both
        {31, 31, 33, 99, 33, 99, 231},
    };
    for (const Case& c : cases) {
        // A fresh derivation per speed from the same user attributes; the user's own record is not
        // changed by it.
        const records::CodeAttributes drill = DrillTiming(user, c.wpm);
        EXPECT_EQ(drill.CodeSpeed, c.wpm);
        // The character speed is the higher of the user's 20 and the drill speed, so at 31 both
        // units are 1025 / 31 = 33.06, rounded to 33, and no gap is stretched.
        EXPECT_EQ(drill.CharSpeed, c.charSpeed) << c.wpm;
        EXPECT_FALSE(drill.CustomTiming) << c.wpm;
        EXPECT_EQ(drill.DurationOfDots, c.dot) << c.wpm;
        EXPECT_EQ(drill.DurationOfDashes, c.dash) << c.wpm;
        EXPECT_EQ(drill.PauseAfterDotsDashes, c.after) << c.wpm;
        EXPECT_EQ(drill.PauseBetweenCharacters, c.character) << c.wpm;
        EXPECT_EQ(drill.PauseBetweenWords, c.word) << c.wpm;
        EXPECT_EQ(drill.FreqOfTone, 700) << "the user's tone";
        EXPECT_EQ(drill.DelayForFastCPU, user.DelayForFastCPU) << "and delay factor";
    }
}

TEST(SpeedDrillSession, ScoresTheSumOfTheSpeedsOfRightAnswers)
{
    SpeedDrillSettings settings;
    settings.items = 6;
    settings.stepWpm = 2;
    // Starts at 20 wpm, and each answer moves the speed by 2.
    SpeedDrillSession session(20, settings);
    // right at 20, right at 22, wrong at 24, right at 22, wrong at 24, wrong at 22
    const std::vector<std::pair<const char*, const char*>> answers{{"CQ", "cq"}, {"DL2ABC", "DL2ABC"}, {"THE", "TE"},
                                                                   {"73", "73"}, {"QTH", ""},          {"K1AB", "K1A"}};
    std::vector<int> speeds;
    for (const auto& [item, typed] : answers) {
        ASSERT_FALSE(session.finished());
        // The wpm returned is the speed the item sounded at, before this answer's step. So right
        // at 20 leads to 22, right at 22 to 24, wrong at 24 back to 22, and so on.
        speeds.push_back(session.answer(item, typed).wpm);
    }
    EXPECT_TRUE(session.finished());
    EXPECT_EQ(speeds, (std::vector<int>{20, 22, 24, 22, 24, 22}));
    // Only right answers score, each with the speed it sounded at: 20 + 22 + 22 = 64. The wrong
    // answers at 24 add nothing.
    EXPECT_EQ(session.score(), 20 + 22 + 22);
    EXPECT_EQ(session.rightCount(), 3);
    EXPECT_EQ(session.bestWpm(), 22) << "the highest speed of a right answer, not the highest sounded";
    // speed() is still the starting 20 after the session ends, not the speed the last answer would
    // lead to.
    EXPECT_EQ(session.speed(), 20);
    EXPECT_EQ(session.results()[2].typed, "TE");
    EXPECT_FALSE(session.results()[2].right);
}

TEST(SpeedDrillSession, AFasterRightSessionScoresMoreThanASlowerOrALessAccurateOne)
{
    SpeedDrillSettings settings;
    settings.items = 10;
    // Plays a 10-item session from `start`, with every wrongEvery-th answer wrong, counting from
    // the first (i = 0). A wrongEvery of 0 makes all answers right.
    const auto play = [&](int start, int wrongEvery) {
        SpeedDrillSession s(start, settings);
        for (int i = 0; !s.finished(); ++i)
            s.answer("CQ", wrongEvery != 0 && i % wrongEvery == 0 ? "X" : "CQ");
        return s.score();
    };
    EXPECT_GT(play(25, 0), play(15, 0)) << "speed counts";
    // With wrongEvery 3, the answers at i = 0, 3, 6 and 9 are wrong, so fewer right answers score
    // and the speed climbs less.
    EXPECT_GT(play(15, 0), play(15, 3)) << "accuracy counts";
    // i % 1 is always 0, so every answer is wrong and the score is 0.
    EXPECT_EQ(play(15, 1), 0) << "nothing right, nothing scored";
}

TEST(DrillItems, DrawsFromTheChosenListAndNeverTheSameItemTwiceInARow)
{
    const std::vector<std::string> words{"THE", "AND", "WATER"};
    const std::vector<std::string> abbreviations{"CQ", "QTH", "73"};
    const auto drawn = [&](DrillList list, std::vector<std::string> w, std::vector<std::string> a) {
        DrillItems items(list, 7, std::move(w), std::move(a));
        std::vector<std::string> out;
        // Three hundred draws, each compared with the one before it.
        for (int i = 0; i < 300; ++i) {
            out.push_back(items.next());
            if (i > 0) {
                EXPECT_NE(out[out.size() - 1], out[out.size() - 2]);
            }
        }
        return out;
    };
    const auto in = [](const std::vector<std::string>& list, const std::string& item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    };
    for (const auto& item : drawn(DrillList::Words, words, abbreviations))
        EXPECT_TRUE(in(words, item)) << item;
    for (const auto& item : drawn(DrillList::Abbreviations, words, abbreviations))
        EXPECT_TRUE(in(abbreviations, item)) << item;
    // With the Callsigns list, no item comes from either list passed in.
    for (const auto& item : drawn(DrillList::Callsigns, words, abbreviations))
        EXPECT_FALSE(in(words, item) || in(abbreviations, item)) << item;
    int fromWords = 0;
    int fromAbbreviations = 0;
    int callsigns = 0;
    // Mixed draws from the words, the abbreviations and callsigns; each source must supply more
    // than 50 of the 300 draws.
    for (const auto& item : drawn(DrillList::Mixed, words, abbreviations))
        (in(words, item) ? fromWords : in(abbreviations, item) ? fromAbbreviations : callsigns)++;
    EXPECT_GT(fromWords, 50);
    EXPECT_GT(fromAbbreviations, 50);
    EXPECT_GT(callsigns, 50);
    // With an empty words list, Mixed still draws but yields no item from the words list.
    for (const auto& item : drawn(DrillList::Mixed, {}, abbreviations))
        EXPECT_FALSE(in(words, item)) << "an empty list is never drawn from";
}

}  // namespace
}  // namespace tavo::course
