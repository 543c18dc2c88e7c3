/*
 * Maps prosign codes to their letters and restores the selection's start-up values.
 */
#include "records/CharacterSelection.h"

namespace tavo::records {

std::string_view ProsignLetters(std::uint8_t code)
{
    // Indexed by code: slot 0 is unused, so 1 through 11 line up with ProsignCode; other codes
    // give an empty view.
    static constexpr std::array<std::string_view, 12> letters{"",   "AS", "AR", "BT", "CL", "SK",
                                                              "KN", "DN", "SN", "KA", "AL", "HH"};
    return code >= kFirstProsign && code <= kLastProsign ? letters[code] : std::string_view{};
}

void ResetCharacterSelection(CharacterSelection& selection) { selection = CharacterSelection{}; }

}  // namespace tavo::records
