#include "sessions/CopyAlignment.h"

#include "engine/CharacterSender.h"
#include "platform/files/Cp1252.h"
#include "platform/desktop/MemoEdit.h"
#include "records/CharacterSelection.h"
#include "records/UnicodeText.h"

#include <QChar>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <span>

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

thread_local AlignmentWork latestWork;

enum Step : std::uint8_t { Diagonal, Missed, Extra };

int indelCost(const TextSymbol& s) { return s.symbol == kGap ? kGapIndel : kCharacterIndel; }

using Symbols = std::span<const TextSymbol>;

// The band of diagonals d = j - i from lowest to highest, and the columns it holds in each row.
struct Band {
    int lowest;
    int highest;
    int m;
    int first(int i) const { return std::max(0, i + lowest); }
    int last(int i) const { return std::min(m, i + highest); }
    int width() const { return highest - lowest + 1; }
    std::size_t cells(int n) const
    {
        std::size_t total = 0;
        for (int i = 0; i <= n; ++i)
            total += static_cast<std::size_t>(std::max(0, last(i) - first(i) + 1));
        return total;
    }
};

// The costs and steps of the cells of a band of the matrix of `a` (rows) against `b` (columns), from the
// top-left corner. Rows are kept by diagonal, so that each row costs the band's width and no more, whatever the
// length of `b`. The steps stay for the traceback; of the costs only the last row's and the last column's.
class BandMatrix {
public:
    void fill(Symbols a, Symbols b, const Band& band);

    int rows() const { return n_; }
    int lastRowCost(int j) const { return inBand(n_, j) ? lastRow_[index(n_, j)] : kUnreached; }
    int lastColumnCost(int i) const { return lastColumn_[static_cast<std::size_t>(i)]; }
    Step step(int i, int j) const
    {
        return steps_[static_cast<std::size_t>(i) * static_cast<std::size_t>(band_.width()) + index(i, j)];
    }
    // The steps of the best path to (i, j), from the corner on.
    std::vector<Step> path(int i, int j) const;

private:
    bool inBand(int i, int j) const { return j >= band_.first(i) && j <= band_.last(i); }
    std::size_t index(int i, int j) const { return static_cast<std::size_t>(j - i - band_.lowest); }

    Band band_{0, 0, 0};
    int n_ = 0;
    std::vector<Step> steps_;
    std::vector<int> above_, row_, lastRow_, lastColumn_;
};

void BandMatrix::fill(Symbols a, Symbols b, const Band& band)
{
    band_ = band;
    n_ = static_cast<int>(a.size());
    const int m = band.m;
    const auto width = static_cast<std::size_t>(band.width());
    steps_.resize((static_cast<std::size_t>(n_) + 1) * width);
    latestWork.tracebackCells = std::max(latestWork.tracebackCells, steps_.size());
    // Costs by diagonal, one more than the band: that one is the diagonal above it, never reached.
    above_.assign(width + 1, kUnreached);
    row_.assign(width + 1, kUnreached);
    lastColumn_.assign(static_cast<std::size_t>(n_) + 1, kUnreached);
    const auto at = [](std::vector<int>& r, std::size_t k) -> int& { return r[k]; };
    Step* steps = steps_.data();

    at(above_, index(0, 0)) = 0;
    for (int j = 1; j <= band.last(0); ++j) {
        at(above_, index(0, j)) = at(above_, index(0, j - 1)) + indelCost(b[static_cast<std::size_t>(j - 1)]);
        steps[index(0, j)] = Extra;
    }
    std::size_t filled = static_cast<std::size_t>(band.last(0) + 1);
    if (band.last(0) == m)
        lastColumn_[0] = at(above_, index(0, m));
    for (int i = 1; i <= n_; ++i) {
        const TextSymbol& s = a[static_cast<std::size_t>(i - 1)];
        Step* stepRow = steps + static_cast<std::size_t>(i) * width;
        std::fill(row_.begin(), row_.end(), kUnreached);
        const int first = band.first(i);
        const int last = band.last(i);
        for (int j = first; j <= last; ++j) {
            // (i-1, j-1) lies on the same diagonal, (i-1, j) on the next one, (i, j-1) on the one before.
            const std::size_t k = index(i, j);
            int best = kUnreached;
            Step step = Missed;
            if (j > 0) {
                const TextSymbol& c = b[static_cast<std::size_t>(j - 1)];
                const bool pairs = s.symbol == c.symbol || (s.symbol != kGap && c.symbol != kGap);
                if (pairs && at(above_, k) < kUnreached) {
                    best = at(above_, k) + (s.symbol == c.symbol ? 0 : kWrongCost);
                    step = Diagonal;
                }
            }
            if (at(above_, k + 1) < kUnreached && at(above_, k + 1) + indelCost(s) < best) {
                best = at(above_, k + 1) + indelCost(s);
                step = Missed;
            }
            if (j > first && at(row_, k - 1) < kUnreached) {
                const int extra = at(row_, k - 1) + indelCost(b[static_cast<std::size_t>(j - 1)]);
                if (extra < best) {
                    best = extra;
                    step = Extra;
                }
            }
            at(row_, k) = best;
            stepRow[k] = step;
        }
        filled += static_cast<std::size_t>(std::max(0, last - first + 1));
        if (last == m)
            lastColumn_[static_cast<std::size_t>(i)] = at(row_, index(i, m));
        std::swap(above_, row_);
    }
    lastRow_ = above_;
    latestWork.cellsFilled += filled;
}

std::vector<Step> BandMatrix::path(int i, int j) const
{
    std::vector<Step> steps;
    steps.reserve(static_cast<std::size_t>(i + j));
    while (i > 0 || j > 0) {
        const Step s = step(i, j);
        steps.push_back(s);
        i -= s == Extra ? 0 : 1;
        j -= s == Missed ? 0 : 1;
    }
    std::reverse(steps.begin(), steps.end());
    return steps;
}

// The pairs of a path's steps through a[i...] and b[j...], appended; i and j end where the steps end.
void appendPairs(Symbols a, Symbols b, std::span<const Step> steps, int& i, int& j, std::vector<AlignedPair>& out)
{
    for (const Step s : steps) {
        switch (s) {
        case Diagonal: out.push_back({a[static_cast<std::size_t>(i++)], b[static_cast<std::size_t>(j++)]}); break;
        case Missed: out.push_back({a[static_cast<std::size_t>(i++)], std::nullopt}); break;
        case Extra: out.push_back({std::nullopt, b[static_cast<std::size_t>(j++)]}); break;
        }
    }
}

struct BandAlignment {
    int cost = kUnreached;
    std::vector<AlignedPair> pairs;
};

BandAlignment alignInBand(Symbols sent, Symbols copied, const Band& band, BandMatrix& matrix)
{
    matrix.fill(sent, copied, band);
    BandAlignment result;
    const int m = static_cast<int>(copied.size());
    result.cost = matrix.lastRowCost(m);
    int i = 0;
    int j = 0;
    appendPairs(sent, copied, matrix.path(static_cast<int>(sent.size()), m), i, j, result.pairs);
    return result;
}

// The exact search, aligned back to front, so that the traceback, which prefers pairing to leaving out, pairs
// the beginnings and leaves ambiguous extra or missed characters towards the end, where a copier falls behind.
std::vector<AlignedPair> alignExactly(const std::vector<TextSymbol>& sent, const std::vector<TextSymbol>& copied)
{
    const std::vector<TextSymbol> a(sent.rbegin(), sent.rend());
    const std::vector<TextSymbol> b(copied.rbegin(), copied.rend());
    const int n = static_cast<int>(a.size());
    const int m = static_cast<int>(b.size());
    const int d = m - n;
    // A path through diagonal x makes at least |x| + |d - x| steps off the diagonal, each costing at least 1.
    // With the band reaching `widening` beyond both 0 and d, any path that leaves it costs at least
    // |d| + 2 * (widening + 1): a best path inside that costs less than that is the best of all.
    const auto bandOf = [&](int widening) { return Band{std::min(0, d) - widening, std::max(0, d) + widening, m}; };
    int widening = bandOf(kFirstWidening).cells(n) > kMaxAlignmentCells ? 0 : kFirstWidening;
    BandMatrix matrix;
    BandAlignment best;
    for (;;) {
        best = alignInBand(a, b, bandOf(widening), matrix);
        const bool wholeMatrix = bandOf(widening).lowest <= -n && bandOf(widening).highest >= m;
        const int wider = std::max(1, 2 * widening);
        if (best.cost < std::abs(d) + 2 * (widening + 1) || wholeMatrix || bandOf(wider).cells(n) > kMaxAlignmentCells)
            break;
        widening = wider;
    }
    std::reverse(best.pairs.begin(), best.pairs.end());
    return std::move(best.pairs);
}

}  // namespace

std::optional<std::vector<AlignedPair>> AlignCopy(const std::vector<TextSymbol>& sent,
                                                  const std::vector<TextSymbol>& copied)
{
    latestWork = AlignmentWork{};
    const int n = static_cast<int>(sent.size());
    const int m = static_cast<int>(copied.size());
    const int d = m - n;
    const auto bandOf = [&](int widening) { return Band{std::min(0, d) - widening, std::max(0, d) + widening, m}; };
    if (bandOf(kFirstWidening).cells(n) > kMaxAlignmentCells && bandOf(0).cells(n) > kMaxAlignmentCells)
        return std::nullopt;
    return alignExactly(sent, copied);
}

AlignmentWork LatestAlignmentWork() { return latestWork; }

}  // namespace tavo::sessions
