#pragma once

#include "records/TextBuffer.h"
#include "records/CharacterSelection.h"
#include "selection/RandomSource.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavo::selection {

inline constexpr int kGeneratedLines = 100;
inline constexpr int kGroupsPerLine = 10;
inline constexpr std::size_t kGroupLength = 5;
inline constexpr std::uint32_t kDrawRange = 255;  // every draw yields a code 0..254

// Builds practice text from a character selection: lines of five-character groups, each character drawn at
// random and kept only when the selection's rules admit it, so every admitted code is equally likely.
class RandomTextGenerator {
public:
    // `memoFontName` decides how the paragraph sign is written: the "Terminal" font shows it as code 20, every
    // other font as Windows-1252 code 182.
    RandomTextGenerator(const records::CharacterSelection& selection, std::string memoFontName);

    // Empties all 300 buffer lines and fills lines 1-100, the random source started at `seed`.
    void GenerateRandomText(std::uint32_t seed, records::TextBuffer& buffer);

    // Applies the selection's rules, in their order, to one drawn code, growing `Group`.
    void ApplyDraw(std::uint8_t r);
    // Appends the character for r (or, at the start of a group, the group-selection prosign for r).
    void AppendDrawnCode(std::uint8_t r);
    // Appends the lower-case custom prosign for r when the group holds at most one character.
    void AppendCustomProsign(std::uint8_t r);

    std::string Group;  // the group being built, at most five characters

private:
    void append(std::string_view text);
    std::string groupProsign(std::uint8_t r) const;

    const records::CharacterSelection& selection_;
    std::string memoFontName_;
};

// Seeds from the time of day and generates, as File > New does.
void GenerateRandomText(const records::CharacterSelection& selection, const std::string& memoFontName,
                        const TimeOfDay& time, records::TextBuffer& buffer);

// False when no group could ever be completed from the selection, so generation would draw for ever: an empty
// custom or barred set left in effect, or custom prosigns alone without the space that ends their groups.
bool CanCompleteGroup(const records::CharacterSelection& selection);

}  // namespace tavo::selection
