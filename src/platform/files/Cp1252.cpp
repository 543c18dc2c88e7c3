/*
 * Converts between Windows-1252 bytes and Unicode. Codes 80..9F are looked up in a 32-entry table,
 * and every other code maps to the same value. The reverse direction uses a hash map built once
 * from all 256 forward mappings. toQString and fromQString apply these conversions character by
 * character, and fromQString puts a byte chosen by the caller in place of any character that has
 * no code.
 */
#include "platform/files/Cp1252.h"

#include <array>
#include <unordered_map>

namespace tavo::platform {
namespace {

// Codes 80..9F; the rest of the code page equals Latin-1.
constexpr std::array<char32_t, 32> kHighControls{0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

const std::unordered_map<char32_t, std::uint8_t>& reverseTable()
{
    // A function-local static, so the map is built once, on the first call, and C++ makes that
    // initialisation thread-safe.
    static const auto table = [] {
        std::unordered_map<char32_t, std::uint8_t> m;
        for (int c = 0; c < 256; ++c)
            m.emplace(cp1252ToUnicode(static_cast<std::uint8_t>(c)), static_cast<std::uint8_t>(c));
        return m;
    }();
    return table;
}

}  // namespace

char32_t cp1252ToUnicode(std::uint8_t code)
{
    if (code >= 0x80 && code <= 0x9F)
        return kHighControls[code - 0x80];
    return code;
}

std::optional<std::uint8_t> unicodeToCp1252(char32_t ch)
{
    const auto& table = reverseTable();
    if (auto it = table.find(ch); it != table.end())
        return it->second;
    return std::nullopt;
}

QString toQString(std::string_view text)
{
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (char c : text) {
        const char32_t u = cp1252ToUnicode(static_cast<std::uint8_t>(c));
        out.append(QChar(static_cast<char16_t>(u)));  // every mapped character lies in the BMP
    }
    return out;
}

std::string fromQString(const QString& text, char replacement)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    // toUcs4 joins surrogate pairs, so a character outside the BMP counts as one character and,
    // having no code, becomes a single replacement byte.
    for (char32_t u : text.toUcs4()) {
        auto code = unicodeToCp1252(u);
        out.push_back(code ? static_cast<char>(*code) : replacement);
    }
    return out;
}

}  // namespace tavo::platform
