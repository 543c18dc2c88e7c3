#pragma once

#include "documents/OptionsWindows.h"
#include "platform/desktop/ScrollBars.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

// How the options file writes and reads each kind of value. Lines are read as text; a reader that finds no
// value where one must be returns nothing, and the file's reader stops there.

namespace tavo::documents {

// A flag: "TRUE" or "FALSE"; only a line that is exactly "TRUE" reads as true.
const char* FlagText(bool flag);
bool ReadFlag(const QString& line);

// A whole number: blanks, an optional sign, then decimal digits or "$" and hexadecimal digits, then nothing but
// blanks. Nothing when the line holds anything else or the number lies outside [min, max].
std::optional<std::int32_t> ReadWholeNumber(const QString& line, std::int64_t min, std::int64_t max);

// The 23 characters of a real number: a blank or "-", one digit, ".", 14 digits, "E", the exponent's sign and
// four digits, e.g. " 1.29999999999927E+0000".
std::string RealText(long double value);
// A real number in any decimal or exponent form, with blanks around it; nothing when there is none or it is
// not finite.
std::optional<long double> ReadReal(const QString& line);

// The style word of a font: exactly bold, italic or both are named; any other style, underlined or struck out
// included, is "Regular".
const char* StyleWord(FontStyle style);
// The style a word names ("Regular": no style at all); nothing for an unknown word.
std::optional<FontStyle> ReadStyleWord(const QString& line);

// The scroll word: "BothScrollbars", "VerticalScrollbar", or "NoScrollbars" for anything else.
const char* ScrollWord(platform::ScrollBars bars);
// Any word but the first two gives no scroll bars.
platform::ScrollBars ReadScrollWord(const QString& line);

}  // namespace tavo::documents
