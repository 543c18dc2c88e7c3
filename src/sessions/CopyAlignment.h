#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tavo::sessions {

// One character of a text as copy scoring sees it: a Windows-1252 code with letters in upper case (copying is
// not graded on case), the paragraph sign as ParagraphCode (20) in either of its codes, a prosign written
// "<SK>" (either case) as its ProsignCode (1 to 11), and kGap for the space between two words, however many
// spaces and line ends it was written with.
using Symbol = std::uint8_t;
inline constexpr Symbol kGap = ' ';

struct TextSymbol {
    Symbol symbol = kGap;
    bool lineEnd = false;  // a gap that held a line end

    friend bool operator==(const TextSymbol&, const TextSymbol&) = default;
};

// The symbols of the text a run sent (Windows-1252 codes, '\n' at each line end): only what sounded, so
// characters without a pattern (a lone '<', '#', a character outside Windows-1252) are left out. No gap at
// either end.
std::vector<TextSymbol> SentSymbols(std::string_view codes);
// The symbols of what the user typed, every character they typed (Unicode text, as the memo holds it; its
// glyph for code 20 is read as the paragraph sign). A character without a Windows-1252 code becomes kNoCode.
std::vector<TextSymbol> CopySymbols(const QString& text);

// How a symbol is shown: "A", "<SK>", "¶", " " for the gap.
QString SymbolText(Symbol symbol);
// The symbol a single shown form stands for ("<SK>", "a", "¶"), or nothing.
std::optional<Symbol> SymbolFromText(const QString& text);

// One column of an alignment: a sent symbol and what was copied for it; a side without one is a character
// missed (nothing copied) or an extra one (nothing sent). Gaps pair only with gaps.
struct AlignedPair {
    std::optional<TextSymbol> sent;
    std::optional<TextSymbol> copied;

    friend bool operator==(const AlignedPair&, const AlignedPair&) = default;
};

// Aligns a copy with the text sent so that dropped and extra characters cost one step each and do not throw
// the rest out of step: an edit-distance alignment in which a wrong, missed or extra character costs 2, a
// missed or extra gap 1, and a gap is never taken for a character. Of equally good alignments the one that
// calls characters wrong rather than missed and extra is chosen, so a swapped pair is two wrong characters.
//
// The search runs in a band of diagonals around the one from the start to the end, widened until it provably
// holds the best alignment (every path outside it costs more than the best one inside), so the result is
// exact. Each row of the band costs the band's width, and its traceback one byte a cell. The widening has a
// budget of cells that grows with the lengths of both sides; a copy that drifts from its text by more than
// that allows (a long copy with a line left out here and a word typed twice there) is aligned between the
// stretches of 32 symbols, starting at a word, that occur once in the text and once in the copy and
// keep their order, each piece between two of them by the exact search: time and memory grow with the lengths.
// A copy that shares no such stretch with its text is aligned in the widest band below kMaxAlignmentCells, the
// best alignment in it kept.
//
// Nothing when even the narrowest band that reaches the end needs more than that and the copy shares no
// stretch with the text: a copy far longer or shorter than a long text, or not a copy of it at all.
std::optional<std::vector<AlignedPair>> AlignCopy(const std::vector<TextSymbol>& sent,
                                                  const std::vector<TextSymbol>& copied);

inline constexpr std::size_t kMaxAlignmentCells = std::size_t{64} << 20;

// What the latest alignment of this thread did, for tests and benchmarks: the cells of the matrix it filled
// (counting each search again when a band was widened), and the most cells of traceback (one byte each) it held
// at once, and the stretches shared by both sides it was pinned to (none when the exact search settled it).
struct AlignmentWork {
    std::size_t cellsFilled = 0;
    std::size_t tracebackCells = 0;
    std::size_t anchors = 0;
};
AlignmentWork LatestAlignmentWork();

}  // namespace tavo::sessions
