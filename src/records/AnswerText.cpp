#include "records/AnswerText.h"

namespace tavo::records {

std::uint8_t UpperCaseLetter(std::uint8_t c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<std::uint8_t>(c - 'a' + 'A');
    // à..þ stand 32 above À..Þ; the division sign (247) stands where no letter does.
    if (c >= 0xE0 && c != 0xF7 && c != 0xFF)
        return static_cast<std::uint8_t>(c - 0x20);
    switch (c) {
    case 0x9A: return 0x8A;  // š
    case 0x9C: return 0x8C;  // œ
    case 0x9E: return 0x8E;  // ž
    case 0xFF: return 0x9F;  // ÿ
    default: return c;
    }
}

std::string AnswerText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<std::uint8_t>(ch);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        out.push_back(static_cast<char>(UpperCaseLetter(c)));
    }
    return out;
}

}  // namespace tavo::records
