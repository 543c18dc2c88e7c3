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
// [cells] The exact search's budget before a copy is aligned between the stretches it shares with its text:
// this many cells a symbol of both sides, and at least the floor (about 10 ms of work).
constexpr std::size_t kExactCellsPerSymbol = 64;
constexpr std::size_t kExactAlignmentCells = std::size_t{1} << 20;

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

// The narrowest band that reaches the end of `a` (rows) against `b`, widened by `widening` on either side.
Band bandFor(int n, int m, int widening)
{
    return Band{std::min(0, m - n) - widening, std::max(0, m - n) + widening, m};
}

struct ExactAlignment {
    std::vector<AlignedPair> pairs;
    bool proven = false;  // no alignment outside the band searched costs less
};

// The exact search, aligned back to front, so that the traceback, which prefers pairing to leaving out, pairs
// the beginnings and leaves ambiguous extra or missed characters towards the end, where a copier falls behind.
// The band widens while it has not been shown to hold the best alignment and the wider band stays within
// `budget` cells; nothing when even the narrowest band needs more.
std::optional<ExactAlignment> alignExactly(Symbols sent, Symbols copied, std::size_t budget)
{
    const std::vector<TextSymbol> a(sent.rbegin(), sent.rend());
    const std::vector<TextSymbol> b(copied.rbegin(), copied.rend());
    const int n = static_cast<int>(a.size());
    const int m = static_cast<int>(b.size());
    const int d = m - n;
    // A path through diagonal x makes at least |x| + |d - x| steps off the diagonal, each costing at least 1.
    // With the band reaching `widening` beyond both 0 and d, any path that leaves it costs at least
    // |d| + 2 * (widening + 1): a best path inside that costs less than that is the best of all.
    const auto bandOf = [&](int widening) { return bandFor(n, m, widening); };
    if (bandOf(0).cells(n) > budget)
        return std::nullopt;
    int widening = bandOf(kFirstWidening).cells(n) > budget ? 0 : kFirstWidening;
    BandMatrix matrix;
    BandAlignment best;
    ExactAlignment result;
    for (;;) {
        best = alignInBand(a, b, bandOf(widening), matrix);
        const bool wholeMatrix = bandOf(widening).lowest <= -n && bandOf(widening).highest >= m;
        result.proven = best.cost < std::abs(d) + 2 * (widening + 1) || wholeMatrix;
        const int wider = std::max(1, 2 * widening);
        if (result.proven || bandOf(wider).cells(n) > budget)
            break;
        widening = wider;
    }
    std::reverse(best.pairs.begin(), best.pairs.end());
    result.pairs = std::move(best.pairs);
    return result;
}

// A stretch copied exactly: a[i, i + length) is b[j, j + length).
struct Run {
    int i;
    int j;
    int length;
};

// [symbols] An anchor is a stretch this long, starting at a word, that occurs once in the text and once in
// the copy: long enough to be unique in a practice text of two characters, short enough to be copied
// faultlessly many times over a copy with a few faults in a hundred.
constexpr int kAnchorLength = 32;

// Where words start in `s` whose anchor-long stretch fits, each with a hash of that stretch, sorted by hash.
std::vector<std::pair<std::uint64_t, int>> wordStretches(Symbols s)
{
    std::vector<std::pair<std::uint64_t, int>> out;
    const int size = static_cast<int>(s.size());
    for (int p = 0; p + kAnchorLength <= size; ++p) {
        if (s[static_cast<std::size_t>(p)].symbol == kGap ||
            (p > 0 && s[static_cast<std::size_t>(p - 1)].symbol != kGap))
            continue;
        std::uint64_t hash = 1469598103934665603ULL;  // FNV-1a
        for (int k = p; k < p + kAnchorLength; ++k)
            hash = (hash ^ s[static_cast<std::size_t>(k)].symbol) * 1099511628211ULL;
        out.emplace_back(hash, p);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The stretches of `a` and `b` that occur once in each, in an order that holds in both (the longest chain of
// them rising in both), joined where they overlap on one diagonal; a stretch crossing the chain is left out.
std::vector<Run> anchorRuns(Symbols a, Symbols b)
{
    const auto inA = wordStretches(a);
    const auto inB = wordStretches(b);
    const auto once = [](const std::vector<std::pair<std::uint64_t, int>>& v, std::size_t k) {
        return (k == 0 || v[k - 1].first != v[k].first) && (k + 1 == v.size() || v[k + 1].first != v[k].first);
    };
    std::vector<std::pair<int, int>> matches;  // (i, j)
    for (std::size_t x = 0, y = 0; x < inA.size() && y < inB.size();) {
        if (inA[x].first < inB[y].first) {
            ++x;
        } else if (inB[y].first < inA[x].first) {
            ++y;
        } else {
            const auto hash = inA[x].first;
            const auto i = static_cast<std::size_t>(inA[x].second);
            const auto j = static_cast<std::size_t>(inB[y].second);
            if (once(inA, x) && once(inB, y) &&
                std::equal(a.begin() + static_cast<std::ptrdiff_t>(i),
                           a.begin() + static_cast<std::ptrdiff_t>(i + kAnchorLength),
                           b.begin() + static_cast<std::ptrdiff_t>(j),
                           [](const TextSymbol& s, const TextSymbol& c) { return s.symbol == c.symbol; }))
                matches.emplace_back(inA[x].second, inB[y].second);
            while (x < inA.size() && inA[x].first == hash)
                ++x;
            while (y < inB.size() && inB[y].first == hash)
                ++y;
        }
    }
    std::sort(matches.begin(), matches.end());
    // The longest chain rising in j as well (patience sorting): tails[k] ends the best chain of k + 1 matches.
    std::vector<int> tails, before(matches.size(), -1);
    for (int k = 0; k < static_cast<int>(matches.size()); ++k) {
        const int j = matches[static_cast<std::size_t>(k)].second;
        const auto at = std::lower_bound(tails.begin(), tails.end(), j, [&](int t, int value) {
            return matches[static_cast<std::size_t>(t)].second < value;
        });
        if (at != tails.begin())
            before[static_cast<std::size_t>(k)] = *(at - 1);
        if (at == tails.end())
            tails.push_back(k);
        else
            *at = k;
    }
    std::vector<std::pair<int, int>> chain;
    for (int k = tails.empty() ? -1 : tails.back(); k >= 0; k = before[static_cast<std::size_t>(k)])
        chain.push_back(matches[static_cast<std::size_t>(k)]);
    std::reverse(chain.begin(), chain.end());
    std::vector<Run> runs;
    for (const auto& [i, j] : chain) {
        if (!runs.empty()) {
            Run& last = runs.back();
            if (i - j == last.i - last.j && i <= last.i + last.length) {
                last.length = std::max(last.length, i + kAnchorLength - last.i);
                continue;
            }
            if (i < last.i + last.length || j < last.j + last.length)
                continue;
        }
        runs.push_back({i, j, kAnchorLength});
    }
    return runs;
}

int costOf(const std::vector<AlignedPair>& pairs)
{
    int cost = 0;
    for (const AlignedPair& p : pairs) {
        if (!p.sent || !p.copied)
            cost += indelCost(p.sent ? *p.sent : *p.copied);
        else if (p.sent->symbol != p.copied->symbol)
            cost += kWrongCost;
    }
    return cost;
}

// One piece between two shared stretches, aligned exactly. A piece far longer on one side (the copy given up
// before the end or begun late, lines of the text left out together) has its shorter side aligned with as
// much of the longer one as it could span, at whichever end of the piece costs less, and the rest of the
// longer side left over: a band reaching across the whole difference would hold a row of that width for
// every symbol.
std::optional<std::vector<AlignedPair>> alignPiece(Symbols a, Symbols b)
{
    const std::size_t shorter = std::min(a.size(), b.size());
    const std::size_t span = 3 * shorter + 2 * kAnchorLength;
    if (std::max(a.size(), b.size()) <= span) {
        auto exact = alignExactly(a, b, kMaxAlignmentCells);
        if (!exact)
            return std::nullopt;
        return std::move(exact->pairs);
    }
    const bool sentLonger = a.size() > b.size();
    const Symbols longer = sentLonger ? a : b;
    const auto leaveOver = [sentLonger](Symbols part, std::vector<AlignedPair>& out) {
        for (const TextSymbol& s : part)
            out.push_back(sentLonger ? AlignedPair{s, std::nullopt} : AlignedPair{std::nullopt, s});
    };
    std::optional<std::vector<AlignedPair>> best;
    int bestCost = kUnreached;
    for (const bool atStart : {true, false}) {
        const std::size_t from = atStart ? 0 : longer.size() - span;
        const Symbols near = longer.subspan(from, span);
        auto exact = alignExactly(sentLonger ? near : a, sentLonger ? b : near, kMaxAlignmentCells);
        if (!exact)
            continue;
        std::vector<AlignedPair> out;
        out.reserve(longer.size());
        if (!atStart)
            leaveOver(longer.first(from), out);
        out.insert(out.end(), exact->pairs.begin(), exact->pairs.end());
        if (atStart)
            leaveOver(longer.subspan(span), out);
        const int cost = costOf(out);
        if (cost < bestCost) {
            bestCost = cost;
            best = std::move(out);
        }
    }
    return best;
}

// A long copy that drifts from its text (a line left out here, a word typed twice there) aligned piece by
// piece: the stretches copied exactly that occur once in each side pin the alignment, and each piece between
// two of them is aligned exactly. The work grows with the lengths, not with the drift. Nothing when the sides
// share no such stretch, or when a piece is too far from its text to align.
std::optional<std::vector<AlignedPair>> alignByAnchors(Symbols sent, Symbols copied)
{
    const std::vector<Run> runs = anchorRuns(sent, copied);
    if (runs.empty())
        return std::nullopt;
    std::vector<AlignedPair> pairs;
    pairs.reserve(std::max(sent.size(), copied.size()));
    int i = 0;
    int j = 0;
    const auto piece = [&](int toI, int toJ) {
        auto aligned = alignPiece(sent.subspan(static_cast<std::size_t>(i), static_cast<std::size_t>(toI - i)),
                                  copied.subspan(static_cast<std::size_t>(j), static_cast<std::size_t>(toJ - j)));
        if (!aligned)
            return false;
        pairs.insert(pairs.end(), aligned->begin(), aligned->end());
        i = toI;
        j = toJ;
        return true;
    };
    for (const Run& run : runs) {
        if (!piece(run.i, run.j))
            return std::nullopt;
        for (int k = 0; k < run.length; ++k)
            pairs.push_back({sent[static_cast<std::size_t>(i++)], copied[static_cast<std::size_t>(j++)]});
    }
    if (!piece(static_cast<int>(sent.size()), static_cast<int>(copied.size())))
        return std::nullopt;
    latestWork.anchors = runs.size();
    return pairs;
}

}  // namespace

std::optional<std::vector<AlignedPair>> AlignCopy(const std::vector<TextSymbol>& sent,
                                                  const std::vector<TextSymbol>& copied)
{
    latestWork = AlignmentWork{};
    // First the exact search, within a budget that grows with the lengths: it settles every copy that stays
    // close to its text, and short texts whatever their copies.
    const std::size_t budget = std::min(
        kMaxAlignmentCells, std::max(kExactAlignmentCells, kExactCellsPerSymbol * (sent.size() + copied.size())));
    std::optional<ExactAlignment> exact = alignExactly(sent, copied, budget);
    if (exact && exact->proven)
        return std::move(exact->pairs);
    // A long copy that drifts from its text: aligned between the stretches both share.
    if (auto anchored = alignByAnchors(sent, copied))
        return anchored;
    // No stretch in common: the best alignment in the widest band allowed.
    if (budget < kMaxAlignmentCells)
        exact = alignExactly(sent, copied, kMaxAlignmentCells);
    if (!exact)
        return std::nullopt;
    return std::move(exact->pairs);
}

AlignmentWork LatestAlignmentWork() { return latestWork; }

}  // namespace tavo::sessions
