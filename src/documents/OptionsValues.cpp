/*
 * Converts each kind of options-file value to and from the text of its line: flags, whole numbers
 * in decimal or "$" hexadecimal, fixed-width real numbers, font style words and scroll-bar words.
 * Each reader takes one line and returns an empty optional when the text does not fit, so the
 * caller can stop there; scroll words alone fall back to no scroll bars instead. A style with
 * underline or strike-out writes as "Regular" and so reads back as no style at all.
 */
#include "documents/OptionsValues.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tavo::documents {

namespace {

// The value of an ASCII digit in `base` (10 or 16), or -1.
int digitIn(QChar c, int base)
{
    // A character's place in the string is its value, and indexOf gives -1 for one not found; a
    // hex letter in base 10 gives 10 to 15, which d < base turns into -1.
    const auto d = static_cast<int>(QStringLiteral("0123456789abcdef").indexOf(c.toLower()));
    return d < base ? d : -1;
}

}  // namespace

const char* FlagText(bool flag) { return flag ? "TRUE" : "FALSE"; }

bool ReadFlag(const QString& line) { return line == u"TRUE"; }

std::optional<std::int32_t> ReadWholeNumber(const QString& line, std::int64_t min, std::int64_t max)
{
    const QString t = line.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        negative = t[i++] == u'-';
    int base = 10;
    if (i < t.size() && t[i] == u'$') {
        base = 16;
        ++i;
    }
    if (i == t.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < t.size(); ++i) {
        const int digit = digitIn(t[i], base);
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
        if (value > (std::int64_t{1} << 40))  // far beyond any line's range; stops before it could overflow
            return std::nullopt;
    }
    // The sign applies to the magnitude read, so "-$10" reads as -16 and "+7" as 7.
    if (negative)
        value = -value;
    // The range is checked on the signed value, after negation.
    if (value < min || value > max)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string RealText(long double value)
{
    // 15 significant digits, correctly rounded, as printf gives them: "1.29999999999927e+00".
    char digits[64];
    // "%.14Le" prints one digit before the point and 14 after, i.e. 15 significant digits of the
    // magnitude; the sign is written separately so the mantissa keeps one width.
    std::snprintf(digits, sizeof digits, "%.14Le", std::fabs(value));
    const std::string s = digits;
    const auto e = s.find('e');
    // The exponent after 'e' is written again as "E", its sign and four digits: "e-03" becomes
    // "E-0003".
    const int exponent = std::atoi(s.c_str() + e + 1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
    // A blank stands for a non-negative value; a negative zero also gets a blank, since signbit
    // alone would give "-".
    return std::string(1, std::signbit(value) && value != 0 ? '-' : ' ') + s.substr(0, e) + tail;
}

std::optional<long double> ReadReal(const QString& line)
{
    // Only plain decimal forms pass, with an optional point and exponent; hexadecimal, "inf",
    // "nan" and inner blanks are refused before strtold could accept them.
    static const QRegularExpression form(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$)"));
    const QString t = line.trimmed();
    if (!form.match(t).hasMatch())
        return std::nullopt;
    const std::string text = t.toStdString();
    const long double value = std::strtold(text.c_str(), nullptr);
    // An exponent too large, such as "1e99999", gives infinity from strtold and is refused here.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

const char* StyleWord(FontStyle style)
{
    // Underline or strike-out gives "Regular" even when bold or italic is also set.
    if (style.underline || style.strikeOut)
        return "Regular";
    if (style.bold && style.italic)
        return "Bold+Italic";
    if (style.bold)
        return "Bold";
    if (style.italic)
        return "Italic";
    return "Regular";
}

std::optional<FontStyle> ReadStyleWord(const QString& line)
{
    // Words are compared exactly, with case and without trimming.
    if (line == u"Bold+Italic")
        return FontStyle{true, true};
    if (line == u"Bold")
        return FontStyle{true, false};
    if (line == u"Italic")
        return FontStyle{false, true};
    if (line == u"Regular")
        return FontStyle{};
    return std::nullopt;
}

const char* ScrollWord(platform::ScrollBars bars)
{
    switch (bars) {
    case platform::ScrollBars::Both: return "BothScrollbars";
    case platform::ScrollBars::Vertical: return "VerticalScrollbar";
    // None and any other value both give "NoScrollbars".
    default: return "NoScrollbars";
    }
}

platform::ScrollBars ReadScrollWord(const QString& line)
{
    if (line == u"BothScrollbars")
        return platform::ScrollBars::Both;
    if (line == u"VerticalScrollbar")
        return platform::ScrollBars::Vertical;
    // An unknown word is no failure here, unlike the other readers: it means no scroll bars.
    return platform::ScrollBars::None;
}

}  // namespace tavo::documents
