#include "sessions/CopyScore.h"

#include <algorithm>

namespace tavo::sessions {

CharacterCounts& CharacterCounts::operator+=(const CharacterCounts& other)
{
    sent += other.sent;
    correct += other.correct;
    missed += other.missed;
    wrong += other.wrong;
    return *this;
}

double CopyTotals::accuracy() const
{
    const int chances = sent + extra;
    return chances == 0 ? 100.0 : 100.0 * correct / chances;
}

std::optional<CopyScore> ScoreCopy(std::string_view sentCodes, const QString& copy)
{
    auto alignment = AlignCopy(SentSymbols(sentCodes), CopySymbols(copy));
    if (!alignment)
        return std::nullopt;
    return ScoreAlignment(std::move(*alignment));
}

CopyScore ScoreAlignment(std::vector<AlignedPair> alignment)
{
    CopyScore score;
    CopyTotals& t = score.totals;
    for (const AlignedPair& p : alignment) {
        const bool sent = p.sent && p.sent->symbol != kGap;
        const bool copied = p.copied && p.copied->symbol != kGap;
        if (copied)
            ++t.copied;
        if (!sent) {
            t.extra += copied ? 1 : 0;
            continue;
        }
        ++t.sent;
        CharacterCounts& c = score.characters[p.sent->symbol];
        ++c.sent;
        if (!copied) {
            ++t.missed;
            ++c.missed;
        } else if (p.copied->symbol == p.sent->symbol) {
            ++t.correct;
            ++c.correct;
        } else {
            ++t.wrong;
            ++c.wrong;
            ++score.copiedAs[p.sent->symbol][p.copied->symbol];
        }
    }
    score.alignment = std::move(alignment);
    return score;
}

std::vector<AlignedRow> AlignedRows(const std::vector<AlignedPair>& alignment)
{
    std::vector<AlignedRow> rows(1);
    for (const AlignedPair& p : alignment) {
        if (p.sent && p.sent->lineEnd) {  // a gap, paired with a gap or nothing
            rows.emplace_back();
            continue;
        }
        const QString sent = p.sent ? SymbolText(p.sent->symbol) : QString(QChar(kNothing));
        const QString copied = p.copied ? SymbolText(p.copied->symbol) : QString(QChar(kNothing));
        const auto width = std::max(sent.size(), copied.size());
        char16_t mark = kMarkRight;
        const bool gap = (p.sent && p.sent->symbol == kGap) || (p.copied && p.copied->symbol == kGap);
        if (!gap && !p.copied)
            mark = kMarkMissed;
        else if (!gap && !p.sent)
            mark = kMarkExtra;
        else if (!gap && p.sent->symbol != p.copied->symbol)
            mark = kMarkWrong;
        AlignedRow& row = rows.back();
        row.sent += sent.leftJustified(width);
        row.copied += copied.leftJustified(width);
        row.marks += QString(width, QChar(mark));
    }
    if (rows.back() == AlignedRow{})
        rows.pop_back();
    return rows;
}

}  // namespace tavo::sessions
