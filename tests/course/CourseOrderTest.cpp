/*
 * Checks the course-order functions against the default order and against text a user might type.
 * The default order is walked lesson by lesson through LessonCharacters, NewCharacter and
 * IntroducedCharacters. ParseOrder must turn spaced, mixed-case, whitespace-laden and prosign
 * input into the same compact order with an empty error. Malformed text must produce an error that
 * names the offending token. OrderText, SymbolText and SymbolPattern render an order or a symbol
 * back for display.
 */
#include "course/CourseOrder.h"

#include "records/CharacterSelection.h"

#include <gtest/gtest.h>

namespace tavo::course {
namespace {

TEST(CourseOrder, TheDefaultOrderMakesFortyLessonsEachAddingOneCharacter)
{
    // Lesson 1 holds two characters and each later lesson adds one, so forty lessons need an order
    // of 41 characters, as the lesson 40 row spells out.
    ASSERT_EQ(LessonCount(kDefaultOrder), 40);
    struct Row {
        int lesson;
        const char* characters;
        Symbol added;
        const char* introduced;  // what the lesson's introduction presents: both of lesson 1's, both being new
    };
    // Each row's characters are the order's first lesson+1 symbols: lesson 13 holds 14, ending
    // with the '.' it adds. Only lesson 1 introduces more than its added character.
    const Row rows[] = {
        {1, "KM", 'M', "KM"},
        {2, "KMU", 'U', "U"},
        {3, "KMUR", 'R', "R"},
        {13, "KMURESNAPTLWI.", '.', "."},
        {16, "KMURESNAPTLWI.JZ=", '=', "="},
        {40, "KMURESNAPTLWI.JZ=FOY,VG5/Q92H38B?47C1D60X", 'X', "X"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(LessonCharacters(kDefaultOrder, row.lesson), row.characters) << row.lesson;
        EXPECT_EQ(NewCharacter(kDefaultOrder, row.lesson), row.added) << row.lesson;
        EXPECT_EQ(IntroducedCharacters(kDefaultOrder, row.lesson), row.introduced) << row.lesson;
    }
    EXPECT_EQ(IntroducedCharacters("ET", 1), "ET") << "an order of two characters: one lesson";
    // OrderText puts spaces between the symbols for display, the reverse of the compact form that
    // ParseOrder yields.
    EXPECT_EQ(OrderText("KM.="), "K M . =");
}

TEST(CourseOrder, AnOrderIsReadWithOrWithoutSpacesInEitherCaseWithProsigns)
{
    struct Row {
        const char* text;
        std::string order;
    };
    // Rows cover spaces, lower case, tabs and line breaks, prosigns in angle brackets in either
    // case with or without spaces around them, and one byte outside ASCII. All must parse to the
    // compact upper-case order.
    const Row rows[] = {
        {"K M U", "KMU"},
        {"kmu", "KMU"},
        {" k\tM\r\nu ", "KMU"},
        {"K <ar> M", std::string{'K', char(records::ProsignAR), 'M'}},
        {"<SK><BT>", std::string{char(records::ProsignSK), char(records::ProsignBT)}},
        {"E \xB6", std::string{'E', char(records::ParagraphCode)}},  // the paragraph sign, as scoring counts it
    };
    for (const Row& row : rows) {
        const ParsedOrder parsed = ParseOrder(row.text);
        EXPECT_EQ(parsed.error, "") << row.text;
        EXPECT_EQ(parsed.order, row.order) << row.text;
    }
    // A prosign parses to one symbol. OrderText renders it in upper case within brackets,
    // SymbolText gives the lower-case form and SymbolPattern its dot-dash pattern.
    const std::string withProsign = ParseOrder("K <AR> M").order;
    EXPECT_EQ(OrderText(withProsign), "K <AR> M");
    EXPECT_EQ(SymbolText(records::ProsignAR), "<ar>");
    EXPECT_EQ(SymbolPattern(records::ProsignAR), ".-.-.");
    EXPECT_EQ(SymbolPattern('K'), "-.-");
}

TEST(CourseOrder, IsRefusedWithTheCharacterNamed)
{
    struct Row {
        const char* text;
        const char* named;  // in the message
    };
    // Each row needs one refusal: a duplicate, found regardless of case and including prosigns; a
    // character outside the set; an unknown or unclosed prosign; a lone character; empty or blank
    // text. Only the named part has to appear somewhere in the message.
    const Row rows[] = {
        {"K M K", "\"K\" twice"}, {"K M k", "\"K\" twice"},        {"K # M", "\"#\""},
        {"K M <XY>", "\"<XY>\""}, {"K M <AR", "\"<AR\""},          {"K M <AR> <ar>", "\"<AR>\" twice"},
        {"K", "\"K\" alone"},     {"", "at least two characters"}, {"   ", "at least two characters"},
    };
    for (const Row& row : rows) {
        const ParsedOrder parsed = ParseOrder(row.text);
        EXPECT_NE(parsed.error.find(row.named), std::string::npos) << row.text << ": " << parsed.error;
    }
}

}  // namespace
}  // namespace tavo::course
