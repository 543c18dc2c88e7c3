#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavo::course {

// A character of the course as copy scoring counts it (sessions::Symbol): a Windows-1252 code with letters in
// upper case, the paragraph sign as code 20 and a prosign as its code 1 to 11.
using Symbol = std::uint8_t;

// The order in which the lessons bring in the characters, as one character a byte. Lesson 1 teaches the first
// two; each later lesson adds the next one, so an order of n characters makes n - 1 lessons.
inline constexpr std::string_view kDefaultOrder = "KMURESNAPTLWI.JZ=FOY,VG5/Q92H38B?47C1D60X";
inline constexpr int kMinOrderLength = 2;

// How a course character is written for the user: "K", "<AR>", "¶" (Windows-1252).
std::string SymbolName(Symbol symbol);
// How it stands in a practice text: letters and prosigns in lower case, which sound their standard pattern
// whatever the character mode (in barred mode upper-case letters are the barred forms), the paragraph sign as
// code 182, which every memo font shows.
std::string SymbolText(Symbol symbol);
// Its dot-dash pattern ('.' and '-'); a prosign's letters run together. Empty for no character of the code table.
std::string SymbolPattern(Symbol symbol);
// An order written for the user and for the order box: its characters separated by single spaces.
std::string OrderText(std::string_view order);

// An order as the user wrote it (Windows-1252): characters separated by spaces or not, a prosign as "<AR>",
// letters in either case. Refused, with the character named, for a character that the code table does not
// hold, a character given twice, or fewer than two characters.
struct ParsedOrder {
    std::string order;  // the symbols, when it is sound
    std::string error;  // why it is refused (Windows-1252), empty when sound
};
ParsedOrder ParseOrder(std::string_view text);

// Lessons are numbered from 1 to LessonCount(order).
int LessonCount(std::string_view order);
// The characters lesson `lesson` practises: the order's first lesson + 1.
std::string LessonCharacters(std::string_view order, int lesson);
// The character lesson `lesson` brings in (lesson 1: the second of its two).
Symbol NewCharacter(std::string_view order, int lesson);
// The characters a lesson's introduction presents: both of lesson 1's, which are new alike, and from lesson 2 on
// the one it adds.
std::string IntroducedCharacters(std::string_view order, int lesson);

}  // namespace tavo::course
