#pragma once

#include "sessions/CopyAlignment.h"

#include <QString>

#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace tavo::sessions {

// How one character fared: how often it was sent, and of those how often it was copied right, missed
// (nothing copied for it) or copied as another character.
struct CharacterCounts {
    int sent = 0;
    int correct = 0;
    int missed = 0;
    int wrong = 0;

    int errors() const { return missed + wrong; }
    double errorRate() const { return sent == 0 ? 0.0 : static_cast<double>(errors()) / sent; }
    CharacterCounts& operator+=(const CharacterCounts& other);
    friend bool operator==(const CharacterCounts&, const CharacterCounts&) = default;
};

// A copy's totals, in characters; the gaps between words do not count. sent = correct + missed + wrong and
// copied = correct + wrong + extra.
struct CopyTotals {
    int sent = 0;
    int copied = 0;
    int correct = 0;
    int missed = 0;
    int extra = 0;
    int wrong = 0;

    // Characters copied right, in per cent of those sent and those typed in excess, so that typing more than
    // was sent cannot raise it. 100 when there was nothing to copy and nothing was typed.
    double accuracy() const;
    friend bool operator==(const CopyTotals&, const CopyTotals&) = default;
};

struct CopyScore {
    CopyTotals totals;
    std::map<Symbol, CharacterCounts> characters;      // by sent character
    std::map<Symbol, std::map<Symbol, int>> copiedAs;  // sent character -> what it was wrongly copied as
    std::vector<AlignedPair> alignment;
};

// Scores a copy against the text a run sent (Windows-1252 codes, '\n' at line ends). Nothing when the two
// cannot be aligned (AlignCopy).
std::optional<CopyScore> ScoreCopy(std::string_view sentCodes, const QString& copy);
CopyScore ScoreAlignment(std::vector<AlignedPair> alignment);

// The alignment as lines of text for a fixed-pitch font, one for each line sent: the sent characters, the
// copied ones under them, and a mark under each: ' ' right, 'x' wrong, '-' missed, '+' extra. A side with
// nothing shows '_'; a prosign takes four columns, and what stands against it is padded to match. A gap that
// one side lacks is marked as right: spacing is not graded.
struct AlignedRow {
    QString sent;
    QString copied;
    QString marks;
    friend bool operator==(const AlignedRow&, const AlignedRow&) = default;
};
inline constexpr char16_t kMarkRight = u' ';
inline constexpr char16_t kMarkWrong = u'x';
inline constexpr char16_t kMarkMissed = u'-';
inline constexpr char16_t kMarkExtra = u'+';
inline constexpr char16_t kNothing = u'_';
std::vector<AlignedRow> AlignedRows(const std::vector<AlignedPair>& alignment);

// The differences of an alignment in words, line by line as sent, for a reader who cannot see the marks or
// their colours (a screen reader reads it): "Line 1: K copied as R, E missed, T typed but not sent." The first
// `mostTold` differences are told and the rest counted; "No differences." when the copy is right.
QString DifferencesInWords(const std::vector<AlignedPair>& alignment, int mostTold = 30);

}  // namespace tavo::sessions
