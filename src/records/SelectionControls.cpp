/*
 * Turns the selection record's flags into the three Code Generation check marks and sets them
 * through the CodeGenerationItems interface.
 */
#include "records/SelectionControls.h"

namespace tavo::records {

CodeGenerationChecks CheckOnStatusOfMenus(const CharacterSelection& s)
{
    // BarredOnly is tested first, so it wins when both flags are 1; a CustomSelected other than 0
    // or 1 marks neither Group nor Custom.
    if (s.BarredOnly == 1)
        return {false, false, true};
    if (s.CustomOnly == 1)
        return {false, true, false};
    return {s.CustomSelected == 0, s.CustomSelected == 1, s.BarredSet.any()};
}

void ApplyCheckOnStatusOfMenus(const CharacterSelection& selection, CodeGenerationItems& items)
{
    const CodeGenerationChecks checks = CheckOnStatusOfMenus(selection);
    items.setItemChecked(CodeGenerationItem::GroupSelection, checks.groupSelection);
    items.setItemChecked(CodeGenerationItem::CustomSelection, checks.customSelection);
    items.setItemChecked(CodeGenerationItem::BarredCharacters, checks.barredCharacters);
}

}  // namespace tavo::records
