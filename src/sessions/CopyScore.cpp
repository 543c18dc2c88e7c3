/*
 * Scores a typed copy against the sent text. ScoreCopy aligns the sent symbols with the copied
 * ones and passes the pairs to ScoreAlignment. ScoreAlignment walks them once, counting totals,
 * counts per sent character, and what each wrong character was copied as. AlignedRows and
 * DifferencesInWords show the same alignment as padded text rows and as a sentence. Gaps (spacing)
 * are never graded, and a sent line end starts a new row or line.
 */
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
    // Extra characters count as chances, so typing more lowers the score. Example: 38 correct of
    // 40 sent with 2 extra gives 100 * 38 / 42 = 90.5. Nothing sent and nothing extra gives 100.
    const int chances = sent + extra;
    return chances == 0 ? 100.0 : 100.0 * correct / chances;
}

std::optional<CopyScore> ScoreCopy(std::string_view sentCodes, const QString& copy)
{
    auto alignment = AlignCopy(SentSymbols(sentCodes), CopySymbols(copy));
    // When the alignment cannot be made there is no score at all.
    if (!alignment)
        return std::nullopt;
    return ScoreAlignment(std::move(*alignment));
}

CopyScore ScoreAlignment(std::vector<AlignedPair> alignment)
{
    CopyScore score;
    CopyTotals& t = score.totals;
    for (const AlignedPair& p : alignment) {
        // A side that is absent or a gap counts as not there. A gap paired with a gap adds
        // nothing.
        const bool sent = p.sent && p.sent->symbol != kGap;
        const bool copied = p.copied && p.copied->symbol != kGap;
        if (copied)
            ++t.copied;
        // A copied symbol with nothing sent opposite is counted as extra, and never against a
        // character.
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
            // Only wrong copies record what they were copied as, keyed by sent symbol and then
            // copied symbol.
            ++score.copiedAs[p.sent->symbol][p.copied->symbol];
        }
    }
    // The alignment is moved in only after the loop has finished reading it.
    score.alignment = std::move(alignment);
    return score;
}

std::vector<AlignedRow> AlignedRows(const std::vector<AlignedPair>& alignment)
{
    // There is always a first row to append to. A sent line end opens the next row, and an empty
    // row left at the end is dropped.
    std::vector<AlignedRow> rows(1);
    for (const AlignedPair& p : alignment) {
        if (p.sent && p.sent->lineEnd) {  // a gap, paired with a gap or nothing
            rows.emplace_back();
            continue;
        }
        const QString sent = p.sent ? SymbolText(p.sent->symbol) : QString(QChar(kNothing));
        const QString copied = p.copied ? SymbolText(p.copied->symbol) : QString(QChar(kNothing));
        // Both texts are padded to the wider one so the sent, copied and mark rows stay in column.
        const auto width = std::max(sent.size(), copied.size());
        char16_t mark = kMarkRight;
        // Any pair involving a gap is marked right, as spacing is not graded.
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

QString DifferencesInWords(const std::vector<AlignedPair>& alignment, int mostTold)
{
    QString words;
    int line = 1;
    int told = 0;
    int untold = 0;
    bool lineNamed = false;
    for (const AlignedPair& p : alignment) {
        if (p.sent && p.sent->lineEnd) {
            ++line;
            lineNamed = false;
            continue;
        }
        if ((p.sent && p.sent->symbol == kGap) || (p.copied && p.copied->symbol == kGap))
            continue;  // spacing is not graded
        QString difference;
        if (!p.copied)
            difference = QStringLiteral("%1 missed").arg(SymbolText(p.sent->symbol));
        else if (!p.sent)
            difference = QStringLiteral("%1 typed but not sent").arg(SymbolText(p.copied->symbol));
        else if (p.sent->symbol != p.copied->symbol)
            difference =
                QStringLiteral("%1 copied as %2").arg(SymbolText(p.sent->symbol), SymbolText(p.copied->symbol));
        if (difference.isEmpty())
            continue;
        // Once mostTold differences are written, the rest are only counted.
        if (told == mostTold) {
            ++untold;
            continue;
        }
        ++told;
        if (!lineNamed) {
            words += QStringLiteral("%1Line %2: ").arg(words.isEmpty() ? QString() : QStringLiteral(". ")).arg(line);
            lineNamed = true;
        } else {
            words += QStringLiteral(", ");
        }
        words += difference;
    }
    if (told == 0)
        return QStringLiteral("No differences.");
    words += u'.';
    if (untold > 0)
        words += QStringLiteral(" And %1 more.").arg(untold);
    return words;
}

}  // namespace tavo::sessions
