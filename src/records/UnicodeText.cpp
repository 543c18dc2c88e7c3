/*
 * Converts between a document's Unicode text and its one-byte Windows-1252 codes, and measures or
 * cuts text by code points rather than by UTF-16 units.
 */
#include "records/UnicodeText.h"

#include "platform/files/Cp1252.h"

namespace tavo::records {

std::string ToCodes(const QString& text)
{
    std::string codes;
    codes.reserve(static_cast<std::size_t>(text.size()));
    for (char32_t ch : text.toUcs4())
        codes.push_back(static_cast<char>(platform::unicodeToCp1252(ch).value_or(kNoCode)));
    return codes;
}

QString FromCodes(std::string_view codes) { return platform::toQString(codes); }

int CharacterCount(const QString& text)
{
    int count = 0;
    // A high surrogate directly followed by a low surrogate counts as one character, so "a" plus
    // an emoji has size 3 but count 2; an unpaired surrogate counts as one.
    for (qsizetype i = 0; i < text.size(); ++i, ++count)
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    return count;
}

QString LeftCharacters(const QString& text, int count)
{
    qsizetype i = 0;
    // Steps over a surrogate pair as one character: cutting an emoji plus "b" to 1 advances i by
    // 2, so the pair is never split. A count of 0 or less gives an empty string.
    for (int taken = 0; taken < count && i < text.size(); ++taken)
        i += text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
    return text.left(i);
}

}  // namespace tavo::records
