#include "sessions/CopyScore.h"

#include "records/UnicodeText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>

namespace tavo::sessions {
namespace {

struct Case {
    const char* name;
    std::string sent;  // Windows-1252 codes as a run records them
    QString copied;
    CopyTotals totals;
    std::vector<AlignedRow> rows;
    const char* words = "No differences.";  // the differences as a screen reader is told them
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

AlignedRow row(const char* sent, const char* copied, const char* marks)
{
    return {QString::fromUtf8(sent), QString::fromUtf8(copied), QString::fromUtf8(marks)};
}

class Alignment : public ::testing::TestWithParam<Case> {};

TEST_P(Alignment, ScoresAndMarksTheCopy)
{
    const Case& c = GetParam();
    const auto score = ScoreCopy(c.sent, c.copied);
    ASSERT_TRUE(score);
    EXPECT_EQ(score->totals, c.totals);
    EXPECT_EQ(AlignedRows(score->alignment), c.rows);
    EXPECT_EQ(DifferencesInWords(score->alignment).toStdString(), c.words);
}

//                                          sent copied right missed extra wrong
INSTANTIATE_TEST_SUITE_P(
    CopyScoring, Alignment,
    ::testing::Values(
        Case{"identical",
             "PARIS PARIS\n",
             "PARIS PARIS",
             {10, 10, 10, 0, 0, 0},
             {row("PARIS PARIS", "PARIS PARIS", "           ")}},
        // Position-by-position scoring would call everything after the B wrong.
        Case{"oneDropped",
             "ABCDEFGH\n",
             "ACDEFGH",
             {8, 7, 7, 1, 0, 0},
             {row("ABCDEFGH", "A_CDEFGH", " -      ")},
             "Line 1: B missed."},
        Case{"oneExtra",
             "ABCDEFGH\n",
             "ABCXDEFGH",
             {8, 9, 8, 0, 1, 0},
             {row("ABC_DEFGH", "ABCXDEFGH", "   +     ")},
             "Line 1: X typed but not sent."},
        Case{"swappedPair",
             "ABCD\n",
             "ACBD",
             {4, 4, 2, 0, 0, 2},
             {row("ABCD", "ACBD", " xx ")},
             "Line 1: B copied as C, C copied as B."},
        Case{"whollyDifferentLine",
             "KMRSU\n",
             "XYZQW",
             {5, 5, 0, 0, 0, 5},
             {row("KMRSU", "XYZQW", "xxxxx")},
             "Line 1: K copied as X, M copied as Y, R copied as Z, S copied as Q, U copied as W."},
        Case{"emptyCopy",
             "AB C\n",
             "",
             {3, 0, 0, 3, 0, 0},
             {row("AB C", "____", "-- -")},
             "Line 1: A missed, B missed, C missed."},
        Case{"prosignsInBrackets",
             "CQ <sk> K\n",
             "CQ <SK> R",
             {4, 4, 3, 0, 0, 1},
             {row("CQ <SK> K", "CQ <SK> R", "        x")},
             "Line 1: K copied as R."},
        Case{"prosignCopiedAsLetters",
             "<AR>\n",
             "AR",
             {1, 2, 0, 0, 1, 1},
             {row("<AR>_", "A   R", "xxxx+")},
             "Line 1: <AR> copied as A, R typed but not sent."},
        Case{"caseIsNotGraded", "paris\n", "PaRiS", {5, 5, 5, 0, 0, 0}, {row("PARIS", "PARIS", "     ")}},
        // Spacing is not graded, and each line sent is a row of its own.
        Case{"spacingAndLines",
             "AB CD\nEF\n",
             "ABCD\n\n  EF  ",
             {6, 6, 6, 0, 0, 0},
             {row("AB CD", "AB_CD", "     "), row("EF", "EF", "  ")}},
        // What does not sound cannot be copied: an unknown sign, a lone bracket, a character without a code.
        Case{"silentCharactersAreNotSent",
             std::string("A#B<C") + char(records::kNoCode) + "\n",
             "ABC",
             {3, 3, 3, 0, 0, 0},
             {row("ABC", "ABC", "   ")}},
        Case{"paragraphSignInEitherCode",
             "\x14\xb6\n",
             "\xc2\xb6\xe2\x81\x8b",
             {2, 2, 2, 0, 0, 0},
             {row("\xc2\xb6\xc2\xb6", "\xc2\xb6\xc2\xb6", "  ")}}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// The differences are told line by line as sent, and a long list ends with a count of the rest.
TEST(DifferencesInWords, NamesTheLineAndStopsAtTheLimit)
{
    const auto score = ScoreCopy("AB\nCD\nEF\n", "AX CD EX");
    ASSERT_TRUE(score);
    EXPECT_EQ(DifferencesInWords(score->alignment).toStdString(), "Line 1: B copied as X. Line 3: F copied as X.");
    EXPECT_EQ(DifferencesInWords(score->alignment, 1).toStdString(), "Line 1: B copied as X. And 1 more.");
}

TEST(CopyScore, TalliesEachSentCharacterAndWhatItWasTakenFor)
{
    const auto score = ScoreCopy("SHSHS\n", "SSSH");
    ASSERT_TRUE(score);
    EXPECT_EQ(score->characters.at('S'), (CharacterCounts{3, 2, 1, 0}));
    EXPECT_EQ(score->characters.at('H'), (CharacterCounts{2, 1, 0, 1}));
    EXPECT_EQ(score->copiedAs.at('H'), (std::map<Symbol, int>{{'S', 1}}));
    EXPECT_NEAR(score->totals.accuracy(), 60.0, 1e-9);
}

TEST(CopyScore, ExtraCharactersLowerTheAccuracy)
{
    const auto score = ScoreCopy("ABCD\n", "ABCDXXXX");
    ASSERT_TRUE(score);
    EXPECT_EQ(score->totals.correct, 4);
    EXPECT_NEAR(score->totals.accuracy(), 50.0, 1e-9);
}

TEST(SentSymbols, ARunCancelledInsideAProsignSentItsFirstLetterOnly)
{
    EXPECT_EQ(SentSymbols("AB\nCD <S"),
              (std::vector<TextSymbol>{{'A'}, {'B'}, {kGap, true}, {'C'}, {'D'}, {kGap}, {'S'}}));
}

TEST(SymbolText, ReadsBackEveryShownForm)
{
    for (int code = 1; code < 256; ++code) {
        const auto s = static_cast<Symbol>(code);
        if (s == kGap)
            continue;
        const QString shown = SymbolText(s);
        const auto back = SymbolFromText(shown);
        if (CopySymbols(shown).size() == 1 && CopySymbols(shown).front().symbol == s) {
            ASSERT_TRUE(back) << code;
            EXPECT_EQ(*back, s) << code;
        }
    }
    EXPECT_EQ(SymbolFromText(QStringLiteral("<sk>")), Symbol{5});
    EXPECT_EQ(SymbolFromText(QStringLiteral("AB")), std::nullopt);
}

// The cost of an alignment under the aligner's rules, and the least cost over the whole matrix.
int costOf(const std::vector<AlignedPair>& pairs)
{
    int cost = 0;
    for (const AlignedPair& p : pairs) {
        const auto& one = p.sent ? p.sent : p.copied;
        if (!p.sent || !p.copied)
            cost += one->symbol == kGap ? 1 : 2;
        else if (p.sent->symbol != p.copied->symbol)
            cost += 2;
    }
    return cost;
}

int leastCost(const std::vector<TextSymbol>& a, const std::vector<TextSymbol>& b)
{
    const auto indel = [](const TextSymbol& s) { return s.symbol == kGap ? 1 : 2; };
    std::vector<std::vector<int>> d(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (std::size_t i = 1; i <= a.size(); ++i)
        d[i][0] = d[i - 1][0] + indel(a[i - 1]);
    for (std::size_t j = 1; j <= b.size(); ++j)
        d[0][j] = d[0][j - 1] + indel(b[j - 1]);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            int best = std::min(d[i - 1][j] + indel(a[i - 1]), d[i][j - 1] + indel(b[j - 1]));
            const Symbol x = a[i - 1].symbol;
            const Symbol y = b[j - 1].symbol;
            if (x == y)
                best = std::min(best, d[i - 1][j - 1]);
            else if (x != kGap && y != kGap)
                best = std::min(best, d[i - 1][j - 1] + 2);
            d[i][j] = best;
        }
    }
    return d[a.size()][b.size()];
}

// Copies that differ from the text in many places make the band widen; the result must still be the best
// alignment of all, and a consistent one: every symbol of both sides once, in order.
TEST(AlignCopy, FindsTheBestAlignmentWhereverItLies)
{
    std::mt19937 random(12345);
    const std::string alphabet = "ETAN ";
    for (int round = 0; round < 40; ++round) {
        std::string sent;
        const int length = 50 + static_cast<int>(random() % 250);
        for (int i = 0; i < length; ++i)
            sent += alphabet[random() % alphabet.size()];
        QString copy;
        for (char c : sent) {
            switch (random() % 8) {
            case 0: break;  // dropped
            case 1: copy += QChar(alphabet[random() % alphabet.size()]); break;
            case 2: copy += QStringLiteral("XY") + QChar(c); break;
            default: copy += QChar(c);
            }
        }
        if (round % 5 == 0)
            copy = copy.left(copy.size() / 3);  // a copy given up early
        const auto a = SentSymbols(sent);
        const auto b = CopySymbols(copy);
        const auto pairs = AlignCopy(a, b);
        ASSERT_TRUE(pairs);
        EXPECT_EQ(costOf(*pairs), leastCost(a, b)) << "round " << round;
        std::vector<TextSymbol> sentBack, copiedBack;
        for (const AlignedPair& p : *pairs) {
            ASSERT_TRUE(p.sent || p.copied);
            if (p.sent && p.copied) {
                EXPECT_EQ(p.sent->symbol == kGap, p.copied->symbol == kGap);
            }
            if (p.sent)
                sentBack.push_back(*p.sent);
            if (p.copied)
                copiedBack.push_back(*p.copied);
        }
        EXPECT_EQ(sentBack, a);
        EXPECT_EQ(copiedBack, b);
    }
}

// A long practice text and a copy that follows it as a learner's does: now and then a character copied wrong,
// one missed, one typed too many, a group left out or typed twice, so that the copy falls behind its text and
// catches up again by hundreds of characters over its length.
struct LongPair {
    std::vector<TextSymbol> sent;
    std::vector<TextSymbol> copied;
};

LongPair FollowingCopy(std::size_t groups, unsigned seed, double keptPart = 1.0)
{
    std::mt19937 random(seed);
    const std::string letters = "ETANIMSORKDGUWHQ0123456789.,?/=";
    std::string text;
    QString copy;
    for (std::size_t g = 0; g < groups; ++g) {
        std::string group;
        for (int c = 0; c < 5; ++c)
            group += letters[random() % letters.size()];
        text += group + (g % 10 == 9 ? '\n' : ' ');
        if (static_cast<double>(g) > keptPart * static_cast<double>(groups))
            continue;
        const auto fate = random() % 200;
        if (fate == 0)
            continue;  // a group left out
        if (fate == 1)
            copy +=
                QString::fromLatin1(group.data(), static_cast<qsizetype>(group.size())) + u' ';  // and one typed twice
        for (char c : group) {
            switch (random() % 60) {
            case 0: break;                                                                         // missed
            case 1: copy += QChar(letters[random() % letters.size()]); break;                      // wrong
            case 2: copy += QString(QChar(c)) + QChar(letters[random() % letters.size()]); break;  // and one more
            default: copy += QChar(c);
            }
        }
        copy += u' ';
    }
    return {SentSymbols(text), CopySymbols(copy)};
}

// Every symbol of both sides once, in order, and a gap paired only with a gap.
void ExpectConsistent(const std::vector<AlignedPair>& pairs, const std::vector<TextSymbol>& a,
                      const std::vector<TextSymbol>& b)
{
    std::vector<TextSymbol> sentBack, copiedBack;
    sentBack.reserve(a.size());
    copiedBack.reserve(b.size());
    for (const AlignedPair& p : pairs) {
        ASSERT_TRUE(p.sent || p.copied);
        if (p.sent && p.copied) {
            ASSERT_EQ(p.sent->symbol == kGap, p.copied->symbol == kGap);
        }
        if (p.sent)
            sentBack.push_back(*p.sent);
        if (p.copied)
            copiedBack.push_back(*p.copied);
    }
    EXPECT_TRUE(sentBack == a);
    EXPECT_TRUE(copiedBack == b);
}

// The work grows with the texts, not with their product: each sent symbol costs the cells of one band row,
// whatever the length of the copy, and widening the exact search stops at a bound; the traceback held at once
// stays bounded too. A row cleared whole for each sent symbol, as the search once did, makes an 18 000-symbol
// pair cost over 300 million cells.
TEST(AlignCopy, WorksInTimeThatGrowsWithTheTextsAndBoundedMemory)
{
    struct Size {
        const char* name;
        std::size_t groups;
        double keptPart;
    };
    for (const Size& size : {Size{"followed to the end", 3'000, 1.0}}) {
        SCOPED_TRACE(size.name);
        const LongPair pair = FollowingCopy(size.groups, 7, size.keptPart);
        const auto pairs = AlignCopy(pair.sent, pair.copied);
        ASSERT_TRUE(pairs);
        const AlignmentWork work = LatestAlignmentWork();
        const std::size_t symbols = pair.sent.size() + pair.copied.size();
        EXPECT_LE(work.cellsFilled, 160 * symbols + 2 * kMaxAlignmentCells)
            << work.cellsFilled << " cells for " << symbols << " symbols";
        EXPECT_LE(work.tracebackCells, kMaxAlignmentCells);
        ExpectConsistent(*pairs, pair.sent, pair.copied);
        const CopyScore score = ScoreAlignment(*pairs);
        // About one character in sixty is copied wrong, missed or doubled, one group in two hundred is lost: a
        // copy that lost its place would score far below that.
        const double kept = size.keptPart * 100.0;
        EXPECT_GT(score.totals.accuracy(), kept - 8.0);
        EXPECT_LT(score.totals.accuracy(), kept);
    }
}

// Long copies that drift from their text by more than the exact search's band allows: lines left out, words
// typed twice, a copy given up before the end, each here and there along a text of tens of thousands of
// characters, on top of the odd wrong, missed or extra character. Each is scored, with an accuracy that only the
// right alignment gives, and work that grows with the lengths. A band search alone refused every one of them
// (its narrowest band holds more than kMaxAlignmentCells).
struct Drift {
    const char* name;
    const char* letters;     // the text's characters: a lesson's few or many
    std::size_t groups;      // five-character groups, ten a line
    std::size_t dropLine;    // every this many lines one is left out (0: none)
    std::size_t doubleWord;  // every this many groups one is typed twice (0: none)
    double keptPart;         // of the text copied, the rest given up
    double lowest, highest;  // [%] the accuracy expected
};

class DriftingCopy : public ::testing::TestWithParam<Drift> {};

LongPair DriftingPair(const Drift& drift, unsigned seed)
{
    std::mt19937 random(seed);
    const std::string letters = drift.letters;
    std::string text;
    QString copy;
    for (std::size_t g = 0; g < drift.groups; ++g) {
        std::string group;
        for (int c = 0; c < 5; ++c)
            group += letters[random() % letters.size()];
        text += group + (g % 10 == 9 ? '\n' : ' ');
        const std::size_t line = g / 10;
        if (static_cast<double>(g) >= drift.keptPart * static_cast<double>(drift.groups))
            continue;
        if (drift.dropLine != 0 && line % drift.dropLine == drift.dropLine / 2)
            continue;
        if (drift.doubleWord != 0 && g % drift.doubleWord == drift.doubleWord / 3)
            copy += QString::fromLatin1(group.data(), static_cast<qsizetype>(group.size())) + u' ';
        for (char c : group) {
            switch (random() % 80) {
            case 0: break;
            case 1: copy += QChar(letters[(letters.find(c) + 1) % letters.size()]); break;
            case 2: copy += QString(QChar(c)) + QChar(letters[random() % letters.size()]); break;
            default: copy += QChar(c);
            }
        }
        copy += g % 10 == 9 ? u'\n' : u' ';
    }
    return {SentSymbols(text), CopySymbols(copy)};
}

TEST_P(DriftingCopy, IsScoredInWorkThatGrowsWithItsLength)
{
    const Drift& drift = GetParam();
    const LongPair pair = DriftingPair(drift, 11);
    const auto pairs = AlignCopy(pair.sent, pair.copied);
    ASSERT_TRUE(pairs) << pair.sent.size() << " sent, " << pair.copied.size() << " copied";
    const AlignmentWork work = LatestAlignmentWork();
    const std::size_t symbols = pair.sent.size() + pair.copied.size();
    EXPECT_GT(work.anchors, 0U);
    EXPECT_LE(work.cellsFilled, 400 * symbols) << work.cellsFilled << " cells for " << symbols << " symbols";
    EXPECT_LE(work.tracebackCells, 64 * symbols);
    ExpectConsistent(*pairs, pair.sent, pair.copied);
    const double accuracy = ScoreAlignment(*pairs).totals.accuracy();
    EXPECT_GE(accuracy, drift.lowest);
    EXPECT_LE(accuracy, drift.highest);
}

INSTANTIATE_TEST_SUITE_P(
    AlignCopy, DriftingCopy,
    ::testing::Values(
        // 12 000 groups: 72 000 characters, 1 200 lines.
        Drift{"LinesLeftOut", "ETANIMSORKDGUWHQ0123456789.,?/=", 12'000, 60, 0, 1.0, 90.0, 96.0},
        Drift{"WordsTypedTwice", "ETANIMSORKDGUWHQ0123456789.,?/=", 12'000, 0, 90, 1.0, 92.0, 97.0},
        Drift{"LinesLeftOutAndWordsTypedTwice", "ETANIMSORKDGUWHQ0123456789.,?/=", 12'000, 40, 70, 1.0, 88.0, 96.0},
        Drift{"GivenUpTwoThirdsThrough", "ETANIMSORKDGUWHQ0123456789.,?/=", 12'000, 0, 0, 0.66, 60.0, 66.0},
        Drift{"ALessonOfTwoCharacters", "KM", 12'000, 60, 120, 1.0, 88.0, 96.0}),
    [](const ::testing::TestParamInfo<Drift>& row) { return std::string(row.param.name); });

// Where the exact search alone would have been settled only with a band far wider than its budget, the
// alignment between shared stretches costs what the best alignment of all costs.
TEST(AlignCopy, ADriftingCopyAlignedBetweenSharedStretchesCostsTheLeast)
{
    for (unsigned seed = 1; seed <= 3; ++seed) {
        const LongPair pair =
            DriftingPair(Drift{"", "ETANIMSORKDGUWHQ0123456789.,?/=", 600, 8, 12, 1.0, 0.0, 100.0}, seed);
        const auto pairs = AlignCopy(pair.sent, pair.copied);
        ASSERT_TRUE(pairs);
        EXPECT_GT(LatestAlignmentWork().anchors, 0U) << "the exact search settled it: no test of the stretches";
        EXPECT_EQ(costOf(*pairs), leastCost(pair.sent, pair.copied)) << "seed " << seed;
        ExpectConsistent(*pairs, pair.sent, pair.copied);
    }
}

// Not a copy of the text: another text, far longer or far shorter, shares no stretch with it.
TEST(AlignCopy, RefusesAnotherTextFarLongerOrShorter)
{
    const LongPair text = DriftingPair(Drift{"", "ETANIMSORKDGUWHQ0123456789.,?/=", 12'000, 0, 0, 1.0, 0, 0}, 1);
    const LongPair other = DriftingPair(Drift{"", "ETANIMSORKDGUWHQ0123456789.,?/=", 3'000, 0, 0, 1.0, 0, 0}, 2);
    EXPECT_FALSE(AlignCopy(text.sent, other.copied));
    EXPECT_FALSE(AlignCopy(other.sent, text.copied));
}

TEST(AlignCopy, RefusesACopyFarLongerThanALongText)
{
    const std::vector<TextSymbol> sent(20000, TextSymbol{'E'});
    const std::vector<TextSymbol> copied(200000, TextSymbol{'T'});
    EXPECT_FALSE(AlignCopy(sent, copied));
    EXPECT_TRUE(AlignCopy(sent, std::vector<TextSymbol>(20100, TextSymbol{'E'})));
}

}  // namespace
}  // namespace tavo::sessions
