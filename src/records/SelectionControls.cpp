#include "records/SelectionControls.h"

#include <array>

namespace tavo::selection {

CodeGenerationChecks CheckOnStatusOfMenus(const CharacterSelection& s)
{
    if (s.BarredOnly == 1)
        return {false, false, true};
    if (s.CustomOnly == 1)
        return {false, true, false};
    return {s.CustomSelected == 0, s.CustomSelected == 1, s.BarredSet.any()};
}

std::uint8_t SelectionBoxes::CustomBoxCode(int index)
{
    static constexpr std::array<std::uint8_t, kCustomBoxCount> codes = [] {
        std::array<std::uint8_t, kCustomBoxCount> c{};
        std::size_t i = 0;
        for (char letter = 'a'; letter <= 'z'; ++letter)
            c[i++] = static_cast<std::uint8_t>(letter);
        for (char digit = '0'; digit <= '9'; ++digit)
            c[i++] = static_cast<std::uint8_t>(digit);
        for (char p : {'.', ',', '?', '-', '=', ':', ';', '(', ')', '/', '"', '$', '\'', char{ParagraphCode}, '_', '+'})
            c[i++] = static_cast<std::uint8_t>(p);
        for (ProsignCode p : {ProsignDN, ProsignAR, ProsignSK, ProsignBT, ProsignCL, ProsignKN, ProsignAS, ProsignSN,
                               ProsignKA, ProsignAL, ProsignHH})
            c[i++] = p;
        return c;
    }();
    return codes[static_cast<std::size_t>(index)];
}

void ApplyCheckOnStatusOfMenus(const CharacterSelection& selection, CodeGenerationItems& items)
{
    const CodeGenerationChecks checks = CheckOnStatusOfMenus(selection);
    items.setItemChecked(CodeGenerationItem::GroupSelection, checks.groupSelection);
    items.setItemChecked(CodeGenerationItem::CustomSelection, checks.customSelection);
    items.setItemChecked(CodeGenerationItem::BarredCharacters, checks.barredCharacters);
}

}  // namespace tavo::selection
