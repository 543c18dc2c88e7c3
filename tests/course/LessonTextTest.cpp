/*
 * Tests the pieces that make a lesson's practice text. LessonWeights sets how often each character
 * is dealt, and WeakestInLesson picks the weak characters from per-character counts. LessonDealer
 * deals whole bags by those weights from a seed, and MakeLessonText fills the set minutes with
 * lines timed as SoundLines sounds them. symbolsOf reads a text back into symbols by passing one
 * character or bracketed prosign at a time through ParseOrder. The checks cover every lesson of
 * kDefaultOrder and a range of speeds and run lengths.
 */
#include "course/LessonText.h"

#include "records/CodeAttributes.h"
#include "sessions/CopyScore.h"

#include <gtest/gtest.h>

#include <map>

namespace tavo::course {
namespace {

// Fills a timing from the two speeds. A refusal by Update_Code_Attributes is recorded as a
// failure, and the timing is returned anyway.
records::CodeAttributes speeds(int codeSpeed, int charSpeed)
{
    records::CodeAttributes timing;
    bool edited = false;
    EXPECT_TRUE(records::Update_Code_Attributes(codeSpeed, charSpeed, timing, edited));
    return timing;
}

// The symbols of a practice text, its prosigns read back.
std::vector<Symbol> symbolsOf(const std::vector<std::string>& lines)
{
    std::vector<Symbol> symbols;
    for (const std::string& line : lines)
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == ' ')
                continue;
            if (line[i] == '<') {
                const std::size_t close = line.find('>', i);
                // A second symbol is appended before parsing, and only the first entry of the
                // parsed order is kept. For "<AR> K", close finds the '>', the substring is
                // "<AR>", and i jumps to close so the loop carries on after the prosign.
                symbols.push_back(ParseOrder(line.substr(i, close - i + 1) + " E").order[0]);
                i = close;
            } else {
                symbols.push_back(ParseOrder(line.substr(i, 1) + " <AR>").order[0]);
            }
        }
    return symbols;
}

TEST(LessonWeights, FavourTheNewCharacterAndTheWeakest)
{
    struct Row {
        std::string characters;
        Symbol added;
        std::vector<Symbol> weakest;
        std::vector<std::pair<Symbol, int>> weights;
    };
    // The new character always weighs 3, each weakest character 2, and the rest 1. In the third
    // row U is both new and weak and keeps 3, while M becomes 2.
    const Row rows[] = {
        {"KM", 'M', {}, {{'K', 1}, {'M', 3}}},
        {"KMU", 'U', {'K'}, {{'K', 2}, {'M', 1}, {'U', 3}}},
        {"KMU", 'U', {'U', 'M'}, {{'K', 1}, {'M', 2}, {'U', 3}}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(LessonWeights(row.characters, row.added, row.weakest), row.weights) << row.characters;
}

TEST(LessonWeights, TheWeakestAreTakenFromTheLessonsCharactersOnly)
{
    // Q has counts but belongs to neither lesson, so it is never chosen. M is kept for KMU but
    // left out for KMURE. An empty map gives no weakest characters.
    const std::map<Symbol, sessions::CharacterCounts> counts{{'Q', {10, 0, 5, 5}}, {'K', {10, 6, 4, 0}},
                                                             {'M', {10, 9, 1, 0}}, {'U', {10, 10, 0, 0}},
                                                             {'R', {10, 2, 8, 0}}, {'E', {10, 7, 0, 3}}};
    EXPECT_EQ(WeakestInLesson(counts, "KMURE"), (std::vector<Symbol>{'R', 'K', 'E'}));
    EXPECT_EQ(WeakestInLesson(counts, "KMU"), (std::vector<Symbol>{'K', 'M'}));
    EXPECT_EQ(WeakestInLesson({}, "KMU"), (std::vector<Symbol>{}));
}

TEST(LessonDealer, DealsEveryCharacterInEachBagfulByItsWeight)
{
    // The weights sum to 1+2+1+3 = 7, the bag size.
    const std::vector<std::pair<Symbol, int>> weights{{'K', 1}, {'M', 2}, {'U', 1}, {'R', 3}};
    LessonDealer dealer(weights, 12345);
    ASSERT_EQ(dealer.bagSize(), 7u);
    // Every run of 7 draws must hold exactly the weights, across 50 bags, so the seed only orders
    // characters within a bag.
    for (int bag = 0; bag < 50; ++bag) {
        std::map<Symbol, int> dealt;
        for (int i = 0; i < 7; ++i)
            ++dealt[dealer.next()];
        EXPECT_EQ(dealt, (std::map<Symbol, int>{{'K', 1}, {'M', 2}, {'R', 3}, {'U', 1}})) << "bag " << bag;
    }
}

TEST(LessonText, EveryLessonHoldsItsCharactersOnlyAllOfThemAndTheNewOneMostOften)
{
    LessonRequest request;
    request.order = std::string(kDefaultOrder);
    request.timing = speeds(15, 20);
    request.minutes = 2;
    for (int lesson = 1; lesson <= LessonCount(request.order); ++lesson) {
        request.lesson = lesson;
        // Seeding with the lesson number gives each lesson its own text, and the same text on
        // every run.
        request.seed = static_cast<std::uint32_t>(lesson);
        const LessonText text = MakeLessonText(request);
        ASSERT_EQ(text.error, "") << lesson;
        std::map<Symbol, int> counts;
        for (Symbol s : symbolsOf(text.lines))
            ++counts[s];
        const std::string characters = LessonCharacters(request.order, lesson);
        // The same number of distinct symbols as the lesson has characters, together with each
        // being present below, rules out any foreign symbol.
        ASSERT_EQ(counts.size(), characters.size()) << "lesson " << lesson << ": every character, no other";
        for (char c : characters)
            EXPECT_GT(counts[static_cast<Symbol>(c)], 0) << "lesson " << lesson << ": " << c;
        const Symbol added = NewCharacter(request.order, lesson);
        for (const auto& [symbol, n] : counts) {
            if (symbol != added) {
                // The new character must be strictly more frequent than every other one, not just
                // tied.
                EXPECT_GT(counts[added], n) << "lesson " << lesson << ": the new " << added << " against " << symbol;
            }
        }
    }
}

TEST(LessonText, LastsTheSetMinutesAsTheRunSoundsIt)
{
    struct Row {
        int codeSpeed;
        int charSpeed;
        int minutes;
    };
    // Speeds range from 5 to 30 wpm and runs from 1 to 10 minutes.
    const Row rows[] = {{20, 20, 5}, {5, 20, 1}, {12, 20, 3}, {30, 30, 10}};
    for (const Row& row : rows) {
        LessonRequest request;
        request.order = std::string(kDefaultOrder);
        request.lesson = 6;
        request.seed = 99;
        request.minutes = row.minutes;
        request.timing = speeds(row.codeSpeed, row.charSpeed);
        const LessonText text = MakeLessonText(request);
        ASSERT_EQ(text.error, "");
        const double limit = 60.0 * row.minutes;
        EXPECT_LE(text.seconds, limit) << row.codeSpeed;
        // One more group would have passed the limit: no group lasts 15 s even at 5 wpm.
        EXPECT_GT(text.seconds, limit - 15.0) << row.codeSpeed;
        // The text's own time must equal what SoundLines totals for the same lines and timing.
        EXPECT_DOUBLE_EQ(SoundLines(text.lines, request.timing, request.selection).total, text.seconds);
        for (const std::string& line : text.lines)
            EXPECT_LE(line.size(), kMaxLineBytes);
    }
}

TEST(LessonText, TheSameSeedMakesTheSameText)
{
    LessonRequest request;
    request.order = std::string(kDefaultOrder);
    request.lesson = 10;
    request.timing = speeds(18, 20);
    request.seed = 7;
    const LessonText a = MakeLessonText(request);
    EXPECT_EQ(MakeLessonText(request).lines, a.lines);
    request.seed = 8;
    // A different seed must give different lines.
    EXPECT_NE(MakeLessonText(request).lines, a.lines);
}

TEST(LessonText, ShortRunsStillHoldEveryCharacter)
{
    LessonRequest request;
    request.order = std::string(kDefaultOrder);
    request.lesson = 40;
    request.minutes = 1;
    request.timing = speeds(3, 10);
    const LessonText text = MakeLessonText(request);
    ASSERT_EQ(text.error, "");
    std::map<Symbol, int> counts;
    for (Symbol s : symbolsOf(text.lines))
        ++counts[s];
    // Lesson 40 holds all 41 characters. At 3 wpm one minute cannot hold them all, so the text
    // runs past 60 s rather than leave a character out.
    EXPECT_EQ(counts.size(), 41u);
    EXPECT_GT(text.seconds, 60.0);
}

TEST(LessonText, RefusesWhatNoRunCouldSound)
{
    LessonRequest request;
    request.order = std::string(kDefaultOrder);
    // At 50 wpm even a short lesson needs many lines.
    request.timing = speeds(50, 50);
    request.lesson = 0;
    EXPECT_NE(MakeLessonText(request).error.find("no lesson 0"), std::string::npos);
    request.lesson = 41;
    EXPECT_NE(MakeLessonText(request).error.find("lessons 1 to 40"), std::string::npos);
    request.lesson = 3;
    // kMaxMinutes at 50 wpm would need more lines than the limit allows, so the request is refused
    // instead of cut short.
    request.minutes = kMaxMinutes;
    EXPECT_NE(MakeLessonText(request).error.find("more than the 300 lines"), std::string::npos);
}

}  // namespace
}  // namespace tavo::course
