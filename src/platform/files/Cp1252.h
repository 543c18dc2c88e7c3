#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavo::platform {

// Text inside the program is 8-bit Windows-1252, as the code table, the options file and the text files use
// it. Conversion to and from Qt's Unicode strings happens only at the user-interface boundary, with this
// table of our own so that every one of the 256 codes has a fixed meaning.

// The Unicode character for a Windows-1252 code. The five codes the code page leaves undefined (81, 8D, 8F,
// 90, 9D) map to the C1 controls of the same value, so every byte survives a round trip.
char32_t cp1252ToUnicode(std::uint8_t code);
// The Windows-1252 code of a Unicode character, or nothing when it has none.
std::optional<std::uint8_t> unicodeToCp1252(char32_t ch);

QString toQString(std::string_view text);
// Characters without a Windows-1252 form become `replacement`.
std::string fromQString(const QString& text, char replacement = '?');

}  // namespace tavo::platform
