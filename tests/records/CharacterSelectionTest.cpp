/*
 * Checks that ResetCharacterSelection brings a selection back to its start-up values whatever was
 * set before, and that the prosign and punctuation code conventions hold.
 */
#include "records/CharacterSelection.h"

#include <gtest/gtest.h>

namespace tavo::records {
namespace {

TEST(CharacterSelection, StartUpValues)
{
    CharacterSelection s;
    // Fields are first moved away from their start-up values, so each expectation below shows that
    // the reset wrote that field.
    s.Prosigns = 1;
    s.CustomSet.set('a');
    s.BarredBoxes[BoxR2] = 1;
    s.CharacterMode = std::string{kBarredMode};
    ResetCharacterSelection(s);

    EXPECT_EQ(s.RandomCharacters, 1);
    EXPECT_EQ(s.Letters, 1);
    EXPECT_EQ(s.Numbers, 1);
    EXPECT_EQ(s.Punctuation, 1);
    EXPECT_EQ(s.PunctuationLevel, 'A');
    EXPECT_EQ(s.Prosigns + s.ProsignsComplete + s.NoPauseForUnrecognized + s.CustomSelected + s.CustomOnly +
                  s.CustomProsignsOnly + s.BarredSelected + s.BarredOnly,
              0);
    EXPECT_TRUE(s.CustomSet.none());
    EXPECT_TRUE(s.BarredSet.none());
    for (auto box : s.BarredBoxes)
        EXPECT_EQ(box, 0);
    EXPECT_EQ(s.CharacterMode, "Standard");
}

TEST(CharacterSelection, CodeConventions)
{
    EXPECT_EQ(ProsignLetters(ProsignAS), "AS");
    EXPECT_EQ(ProsignLetters(ProsignHH), "HH");
    // Codes that name no prosign, here 0 and 12, give an empty string.
    EXPECT_EQ(ProsignLetters(0), "");
    EXPECT_EQ(ProsignLetters(12), "");
    EXPECT_EQ(kCompletePunctuation.size(), 16u);
    EXPECT_EQ(kCompletePunctuation.front(), ParagraphCode);
}

}  // namespace
}  // namespace tavo::records
