#include "platform/files/Utf8.h"

namespace tavo::platform {

namespace {

// The well-formed UTF-8 byte sequences: a lead byte, the range its second byte must lie in, and the length
// (the third and fourth bytes are always 80..BF). This table keeps out overlong forms, surrogates and codes
// beyond U+10FFFF.
struct Form {
    unsigned char leadLow, leadHigh;
    unsigned char secondLow, secondHigh;
    std::size_t length;
};

constexpr Form kForms[] = {
    {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3},
    {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4}, {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
};

const Form* formOf(unsigned char lead)
{
    for (const Form& f : kForms)
        if (lead >= f.leadLow && lead <= f.leadHigh)
            return &f;
    return nullptr;
}

enum class Fit { Whole, CutShort, Invalid };

// How the bytes at the start of `bytes` fit a multi-byte form led by `form`.
Fit fit(const Form& form, std::string_view bytes)
{
    for (std::size_t i = 1; i < form.length; ++i) {
        if (i >= bytes.size())
            return Fit::CutShort;
        const auto b = static_cast<unsigned char>(bytes[i]);
        const unsigned char low = i == 1 ? form.secondLow : 0x80;
        const unsigned char high = i == 1 ? form.secondHigh : 0xBF;
        if (b < low || b > high)
            return Fit::Invalid;
    }
    return Fit::Whole;
}

}  // namespace

std::optional<Utf8Character> DecodeUtf8(std::string_view bytes)
{
    if (bytes.empty())
        return std::nullopt;
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80)
        return Utf8Character{lead, 1};
    const Form* form = formOf(lead);
    if (form == nullptr || fit(*form, bytes) != Fit::Whole)
        return std::nullopt;
    char32_t code = lead & (0x7Fu >> form->length);
    for (std::size_t i = 1; i < form->length; ++i)
        code = code << 6 | (static_cast<unsigned char>(bytes[i]) & 0x3Fu);
    return Utf8Character{code, form->length};
}

bool IsUtf8AllowingCutEnd(std::string_view bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        if (lead < 0x80) {
            ++at;
            continue;
        }
        const Form* form = formOf(lead);
        if (form == nullptr)
            return false;
        switch (fit(*form, bytes.substr(at))) {
        case Fit::Whole: at += form->length; break;
        case Fit::CutShort: return true;  // only the end can cut a character short
        case Fit::Invalid: return false;
        }
    }
    return true;
}

}  // namespace tavo::platform
