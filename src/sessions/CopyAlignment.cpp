#include "sessions/CopyAlignment.h"

#include "engine/CharacterSender.h"
#include "platform/Cp1252.h"
#include "platform/MemoEdit.h"
#include "records/CharacterSelection.h"
#include "records/UnicodeText.h"

#include <QChar>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace tavo::sessions {

namespace {

using records::kFirstProsign;
using records::kLastProsign;

// Upper case, so that case does not count; the paragraph sign as its set code.
Symbol fold(std::uint8_t code)
{
    if (code == records::kWindowsParagraph)
        return records::ParagraphCode;
    const char32_t upper = QChar::toUpper(platform::cp1252ToUnicode(code));
    return platform::unicodeToCp1252(upper).value_or(code);
}

// The prosign written at `at` as "<XX>" (either case), reading characters through `at`.
template <typename CharAt>
std::optional<Symbol> prosignAt(std::size_t at, std::size_t size, CharAt charAt)
{
    if (at + 3 >= size || charAt(at) != U'<' || charAt(at + 3) != U'>')
        return std::nullopt;
    const char32_t first = QChar::toUpper(charAt(at + 1));
    const char32_t second = QChar::toUpper(charAt(at + 2));
    for (Symbol p = kFirstProsign; p <= kLastProsign; ++p) {
        const std::string_view letters = records::ProsignLetters(p);
        if (first == static_cast<char32_t>(letters[0]) && second == static_cast<char32_t>(letters[1]))
            return p;
    }
    return std::nullopt;
}

// Collects symbols: gaps merge, none at either end.
class SymbolList {
public:
    void add(Symbol s) { symbols_.push_back({s, false}); }
    void gap(bool lineEnd)
    {
        if (symbols_.empty())
            return;
        if (symbols_.back().symbol == kGap)
            symbols_.back().lineEnd = symbols_.back().lineEnd || lineEnd;
        else
            symbols_.push_back({kGap, lineEnd});
    }
    std::vector<TextSymbol> take()
    {
        if (!symbols_.empty() && symbols_.back().symbol == kGap)
            symbols_.pop_back();
        return std::move(symbols_);
    }

private:
    std::vector<TextSymbol> symbols_;
};

}  // namespace

std::vector<TextSymbol> SentSymbols(std::string_view codes)
{
    SymbolList list;
    const auto charAt = [codes](std::size_t i) {
        return platform::cp1252ToUnicode(static_cast<std::uint8_t>(codes[i]));
    };
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const auto code = static_cast<std::uint8_t>(codes[i]);
        if (code == ' ' || code == '\n') {
            list.gap(code == '\n');
        } else if (const auto prosign = prosignAt(i, codes.size(), charAt)) {
            list.add(*prosign);
            i += 3;
        } else if (engine::StandardPattern(code)) {
            list.add(fold(code));
        }
    }
    return list.take();
}

std::vector<TextSymbol> CopySymbols(const QString& text)
{
    SymbolList list;
    const auto chars = text.toUcs4();
    const auto charAt = [&chars](std::size_t i) { return static_cast<char32_t>(chars[static_cast<qsizetype>(i)]); };
    for (std::size_t i = 0; i < static_cast<std::size_t>(chars.size()); ++i) {
        const char32_t ch = charAt(i);
        if (ch == U'\n' || ch == U'\r' || ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator) {
            list.gap(true);
        } else if (ch == U' ' || ch == U'\t') {
            list.gap(false);
        } else if (const auto prosign = prosignAt(i, static_cast<std::size_t>(chars.size()), charAt)) {
            list.add(*prosign);
            i += 3;
        } else if (ch == platform::MemoEdit::kParagraphGlyph) {
            list.add(records::ParagraphCode);
        } else {
            const auto code = platform::unicodeToCp1252(ch);
            list.add(code ? fold(*code) : records::kNoCode);
        }
    }
    return list.take();
}

QString SymbolText(Symbol symbol)
{
    if (symbol >= kFirstProsign && symbol <= kLastProsign)
        return QStringLiteral("<%1>").arg(QString::fromLatin1(records::ProsignLetters(symbol)));
    if (symbol == records::ParagraphCode)
        return QString(QChar(0x00B6));
    if (symbol == records::kNoCode)
        return QString(QChar::ReplacementCharacter);
    const char32_t ch = platform::cp1252ToUnicode(symbol);
    return QString::fromUcs4(&ch, 1);
}

std::optional<Symbol> SymbolFromText(const QString& text)
{
    const std::vector<TextSymbol> symbols = CopySymbols(text);
    if (symbols.size() != 1 || symbols.front().symbol == kGap)
        return std::nullopt;
    const Symbol s = symbols.front().symbol;
    return SymbolText(s).compare(text, Qt::CaseInsensitive) == 0 ? std::optional<Symbol>(s) : std::nullopt;
}

namespace {

// Costs, in units of the cheapest step (a missed or extra gap).
constexpr int kWrongCost = 2;
constexpr int kCharacterIndel = 2;
constexpr int kGapIndel = 1;
constexpr int kUnreached = std::numeric_limits<int>::max() / 2;
constexpr int kFirstWidening = 32;  // [diagonals] on either side of the narrowest band

enum Step : std::uint8_t { Diagonal, Missed, Extra };

int indelCost(const TextSymbol& s) { return s.symbol == kGap ? kGapIndel : kCharacterIndel; }

// The band of diagonals d = j - i from lowest to highest, and the columns it holds in each row.
struct Band {
    int lowest;
    int highest;
    int m;
    int first(int i) const { return std::max(0, i + lowest); }
    int last(int i) const { return std::min(m, i + highest); }
    std::size_t cells(int n) const
    {
        std::size_t total = 0;
        for (int i = 0; i <= n; ++i)
            total += static_cast<std::size_t>(last(i) - first(i) + 1);
        return total;
    }
};

struct BandAlignment {
    int cost = kUnreached;
    std::vector<AlignedPair> pairs;
};

BandAlignment alignInBand(const std::vector<TextSymbol>& sent, const std::vector<TextSymbol>& copied, const Band& band)
{
    const int n = static_cast<int>(sent.size());
    std::vector<std::size_t> rowStart(static_cast<std::size_t>(n) + 1);
    std::size_t total = 0;
    for (int i = 0; i <= n; ++i) {
        rowStart[static_cast<std::size_t>(i)] = total;
        total += static_cast<std::size_t>(band.last(i) - band.first(i) + 1);
    }
    std::vector<Step> steps(total);
    const auto stepAt = [&](int i, int j) -> Step& {
        return steps[rowStart[static_cast<std::size_t>(i)] + static_cast<std::size_t>(j - band.first(i))];
    };

    // Costs of the row above and of this row, by column (unreached outside the band).
    std::vector<int> above(static_cast<std::size_t>(band.m) + 1, kUnreached);
    std::vector<int> row(above.size(), kUnreached);
    const auto at = [](std::vector<int>& r, int j) -> int& { return r[static_cast<std::size_t>(j)]; };
    at(above, 0) = 0;
    for (int j = 1; j <= band.last(0); ++j) {
        at(above, j) = at(above, j - 1) + indelCost(copied[static_cast<std::size_t>(j - 1)]);
        stepAt(0, j) = Extra;
    }
    for (int i = 1; i <= n; ++i) {
        const TextSymbol& s = sent[static_cast<std::size_t>(i - 1)];
        std::fill(row.begin(), row.end(), kUnreached);
        for (int j = band.first(i); j <= band.last(i); ++j) {
            int best = kUnreached;
            Step step = Missed;
            if (j > 0) {
                const TextSymbol& c = copied[static_cast<std::size_t>(j - 1)];
                const bool pairs = s.symbol == c.symbol || (s.symbol != kGap && c.symbol != kGap);
                if (pairs && at(above, j - 1) < kUnreached) {
                    best = at(above, j - 1) + (s.symbol == c.symbol ? 0 : kWrongCost);
                    step = Diagonal;
                }
            }
            if (at(above, j) < kUnreached && at(above, j) + indelCost(s) < best) {
                best = at(above, j) + indelCost(s);
                step = Missed;
            }
            if (j > 0 && at(row, j - 1) < kUnreached) {
                const int extra = at(row, j - 1) + indelCost(copied[static_cast<std::size_t>(j - 1)]);
                if (extra < best) {
                    best = extra;
                    step = Extra;
                }
            }
            at(row, j) = best;
            stepAt(i, j) = step;
        }
        std::swap(above, row);
    }

    BandAlignment result;
    result.cost = at(above, band.m);
    int i = n;
    int j = band.m;
    while (i > 0 || j > 0) {
        switch (stepAt(i, j)) {
        case Diagonal:
            result.pairs.push_back({sent[static_cast<std::size_t>(i - 1)], copied[static_cast<std::size_t>(j - 1)]});
            --i;
            --j;
            break;
        case Missed:
            result.pairs.push_back({sent[static_cast<std::size_t>(i - 1)], std::nullopt});
            --i;
            break;
        case Extra:
            result.pairs.push_back({std::nullopt, copied[static_cast<std::size_t>(j - 1)]});
            --j;
            break;
        }
    }
    std::reverse(result.pairs.begin(), result.pairs.end());
    return result;
}

}  // namespace

std::optional<std::vector<AlignedPair>> AlignCopy(const std::vector<TextSymbol>& sent,
                                                  const std::vector<TextSymbol>& copied)
{
    // Aligned back to front, so that the traceback, which prefers pairing to leaving out, pairs the beginnings
    // and leaves ambiguous extra or missed characters towards the end, where a copier falls behind.
    const std::vector<TextSymbol> a(sent.rbegin(), sent.rend());
    const std::vector<TextSymbol> b(copied.rbegin(), copied.rend());
    const int n = static_cast<int>(a.size());
    const int m = static_cast<int>(b.size());
    const int d = m - n;
    // A path through diagonal x makes at least |x| + |d - x| steps off the diagonal, each costing at least 1.
    // With the band reaching `widening` beyond both 0 and d, any path that leaves it costs at least
    // |d| + 2 * (widening + 1): a best path inside that costs less than that is the best of all.
    const auto bandOf = [&](int widening) { return Band{std::min(0, d) - widening, std::max(0, d) + widening, m}; };
    int widening = kFirstWidening;
    if (bandOf(widening).cells(n) > kMaxAlignmentCells) {
        widening = 0;
        if (bandOf(0).cells(n) > kMaxAlignmentCells)
            return std::nullopt;
    }
    BandAlignment best;
    for (;;) {
        best = alignInBand(a, b, bandOf(widening));
        const bool wholeMatrix = bandOf(widening).lowest <= -n && bandOf(widening).highest >= m;
        const int wider = std::max(1, 2 * widening);
        if (best.cost < std::abs(d) + 2 * (widening + 1) || wholeMatrix || bandOf(wider).cells(n) > kMaxAlignmentCells)
            break;
        widening = wider;
    }
    std::reverse(best.pairs.begin(), best.pairs.end());
    return std::move(best.pairs);
}

}  // namespace tavo::sessions
