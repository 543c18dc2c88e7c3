/*
 * Checks how the session code picks the characters a user gets wrong most and maps them onto the
 * Custom Selection dialog's boxes. CustomBoxIndex gives each offered symbol its box, or none.
 * WeakestCharacters and ByErrorRate rank the per-character counts, RecentCounts sums them over the
 * latest sessions, and CustomCodes turns a pick into the codes the dialog's set holds.
 */
#include "sessions/WeakCharacters.h"

#include "records/CharacterSelection.h"

#include <gtest/gtest.h>

namespace tavo::sessions {
namespace {

using namespace records;

TEST(CustomBoxIndex, FollowsTheDialogsOrder)
{
    // Letters take boxes 0 to 25 and digits 26 to 35, then punctuation, the paragraph code, '_'
    // and '+', and the prosigns up to box 62.
    const std::pair<Symbol, int> boxes[] = {
        {'A', 0},        {'Z', 25},       {'0', 26},       {'9', 35},       {'.', 36},       {',', 37},
        {'?', 38},       {'-', 39},       {'=', 40},       {':', 41},       {';', 42},       {'(', 43},
        {')', 44},       {'/', 45},       {'"', 46},       {'$', 47},       {'\'', 48},      {ParagraphCode, 49},
        {'_', 50},       {'+', 51},       {ProsignDN, 52}, {ProsignAR, 53}, {ProsignSK, 54}, {ProsignBT, 55},
        {ProsignCL, 56}, {ProsignKN, 57}, {ProsignAS, 58}, {ProsignSN, 59}, {ProsignKA, 60}, {ProsignAL, 61},
        {ProsignHH, 62}};
    for (const auto& [symbol, box] : boxes)
        EXPECT_EQ(CustomBoxIndex(symbol), box) << SymbolText(symbol).toStdString();
    // A lower-case letter, '!', a code above 0x7F and the gap symbol have no box.
    for (Symbol notOffered : {Symbol{'!'}, Symbol{0xC9}, Symbol{'a'}, kGap})
        EXPECT_EQ(CustomBoxIndex(notOffered), std::nullopt) << int(notOffered);
}

TEST(WeakestCharacters, RanksByErrorRateThenErrorsThenTheDialogsOrder)
{
    // In each count the first field is the sum of the other three, and the last two are the
    // misses: B scores 1 of 1 and Q 5 of 10.
    const std::map<Symbol, CharacterCounts> counts{
        {'K', {4, 2, 1, 1}}, {'M', {2, 1, 1, 0}}, {'Q', {10, 5, 0, 5}}, {'!', {1, 0, 1, 0}},
        {'E', {5, 5, 0, 0}}, {'5', {1, 0, 0, 1}}, {'B', {1, 0, 1, 0}},
    };
    // B and '5' both miss 1 of 1, so B's earlier box decides. Q, K and M all miss half, so more
    // misses rank first: 5, then 2, then 1.
    EXPECT_EQ(WeakestCharacters(counts, 3), (std::vector<Symbol>{'B', '5', 'Q'}));
    EXPECT_EQ(WeakestCharacters(counts, 10), (std::vector<Symbol>{'B', '5', 'Q', 'K', 'M'}))
        << "only characters the dialog offers and that were got wrong";
    // '!' ties B and '5' on rate and misses and goes after them. E missed nothing and comes last.
    EXPECT_EQ(ByErrorRate(counts), (std::vector<Symbol>{'B', '5', '!', 'Q', 'K', 'M', 'E'}))
        << "characters the dialog does not offer come after those it does";
}

TEST(RecentCounts, AddsUpTheLatestSessionsOnly)
{
    std::vector<HistoryEntry> entries;
    // The first five entries are the oldest ones and only they hold X, so summing only the latest
    // kRecentSessions entries leaves X out.
    for (int i = 0; i < kRecentSessions + 5; ++i) {
        HistoryEntry e;
        e.characters[i < 5 ? 'X' : 'Y'] = {1, 0, 1, 0};
        entries.push_back(e);
    }
    const auto counts = RecentCounts(entries);
    EXPECT_EQ(counts.count('X'), 0u);
    EXPECT_EQ(counts.at('Y'), (CharacterCounts{kRecentSessions, 0, kRecentSessions, 0}));
}

TEST(CustomCodes, AreTheCodesTheDialogsSetHolds)
{
    EXPECT_EQ(CustomCodes({'K', ProsignSK, '!', ParagraphCode, '5'}),
              (std::vector<std::uint8_t>{'k', ProsignSK, ParagraphCode, '5'}))
        << "letters in lower case, prosigns as codes, characters the dialog does not offer left out";
}

}  // namespace
}  // namespace tavo::sessions
