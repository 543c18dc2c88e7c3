/*
 * Supplies names for prosign codes and barred boxes, and resets a whole selection to its
 * default-constructed values.
 */
#include "selection/CharacterSelection.h"

namespace tavo::selection {

std::string_view ProsignLetters(std::uint8_t code)
{
    static constexpr std::array<std::string_view, 12> letters{
        "", "AS", "AR", "BT", "CL", "SK", "KN", "DN", "SN", "KA", "AL", "HH"};
    // The table is indexed by the code itself; a code outside kFirstProsign to kLastProsign yields
    // an empty view.
    return code >= kFirstProsign && code <= kLastProsign ? letters[code] : std::string_view{};
}

std::string_view BarredBoxName(int box)
{
    static constexpr std::array<std::string_view, kBarredBoxCount> names{
        "A", "B", "C", "D", "E", "F", "G", "H", "J", "K", "L", "M", "N", "O", "P", "Q",
        "R1", "R2", "S1", "S2", "S3", "U", "V1", "V2", "W", "X", "Y", "Z"};
    // An index outside 0 to kBarredBoxCount - 1 yields an empty view instead of reading past the
    // table.
    return box >= 0 && box < kBarredBoxCount ? names[static_cast<std::size_t>(box)] : std::string_view{};
}

void ResetCharacterSelection(CharacterSelection& selection)
{
    selection = CharacterSelection{};
}

}  // namespace tavo::selection
