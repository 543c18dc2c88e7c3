// The one rule by which the drills read an answer: letters in either case alike, white space nowhere counted.
#include "records/AnswerText.h"

#include <gtest/gtest.h>

#include <string>

namespace tavo::records {
namespace {

TEST(AnswerText, LettersInUpperCaseAndNoWhiteSpace)
{
    struct Case {
        std::string text;
        std::string answer;
    };
    const Case cases[] = {
        {"paris", "PARIS"},
        {"  dl2abc ", "DL2ABC"},
        {"5 NN", "5NN"},             // a pause inside is no character
        {"CQ\t DX\r\n", "CQDX"},     // tabs and line breaks are white space too
        {"qrz?", "QRZ?"},            // digits and punctuation as they are
        {"[.-.-.-.]", "[.-.-.-.]"},  // what the decoder writes for a pattern it does not know
        {"", ""},
        {"   ", ""},
        {"\xE9t\xE9", "\xC9T\xC9"},                // é as É
        {"\xE0\xFE\xF7", "\xC0\xDE\xF7"},          // à..þ, the division sign left alone
        {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F"},  // š œ ž ÿ
        {"\xDF\xB5", "\xDF\xB5"},                  // ß and µ have no upper case of their own in Windows-1252
        {"\x14<AR>", "\x14<AR>"},                  // control codes (the course's prosigns) kept
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnswerText(c.text), c.answer) << "\"" << c.text << "\"";
}

TEST(AnswerText, EveryLowerCaseLetterHasItsUpperCase)
{
    for (int c = 'a'; c <= 'z'; ++c)
        EXPECT_EQ(UpperCaseLetter(static_cast<std::uint8_t>(c)), c - 32) << static_cast<char>(c);
    for (int c = 0; c < 256; ++c) {
        const std::uint8_t upper = UpperCaseLetter(static_cast<std::uint8_t>(c));
        EXPECT_EQ(UpperCaseLetter(upper), upper) << "upper case twice differs for " << c;
    }
}

}  // namespace
}  // namespace tavo::records
