#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace tavo::records {

// How the program holds a document's text without losing any of it.
//
// The code table, the senders, the options file and the generator speak Windows-1252: one byte a character.
// A text file on Linux may hold characters that Windows-1252 has no code for (a Polish "ł", an arrow, a Greek
// letter). Such characters must survive Open, a text run and Save unchanged, and must sound nothing.
//
// So a document's text has two forms:
//  - Its *text*: a QString of Unicode characters, in which every character that has a Windows-1252 code c is
//    written as cp1252ToUnicode(c) (so the paragraph sign of the "Terminal" font, code 20, is U+0014) and every
//    other character as itself. The memo, the file commands and the text run's echo carry this form; it is what
//    files are read into and written from.
//  - Its *codes*: a Windows-1252 std::string with one byte per character of the text, where a character
//    without a code is held as kNoCode. The senders and the gap rules read this form. kNoCode (127) is
//    unrecognized by both senders and counts as an unrecognized character for the no-pause rule, so such a
//    character sounds nothing and is treated like any other character the code table does not know.
// The codes follow from the text; the text cannot be rebuilt from the codes alone, which is why TextBuffer
// keeps both (see TextBuffer.h).
//
// A "character" is a Unicode code point: lengths and cuts (100 characters a buffer line, 255 a line read from
// a file) count code points, never UTF-16 units or bytes.

inline constexpr std::uint8_t kNoCode = 127;

// The Windows-1252 codes of `text`, kNoCode for each character that has none.
std::string ToCodes(const QString& text);
// The text of Windows-1252 codes (every code has a character).
QString FromCodes(std::string_view codes);

// The number of characters (code points) of `text`.
int CharacterCount(const QString& text);
// The first `count` characters of `text`.
QString LeftCharacters(const QString& text, int count);

}  // namespace tavo::records
