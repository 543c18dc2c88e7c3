#pragma once

#include "records/CharacterSelection.h"

// The controls through which the selection is shown and set outside its own dialogs: the check marks of the
// main window's Code Generation items, and the boxes and "only" ticks of the Custom Selection and Barred
// Characters dialogs, which the options file sets as if the user clicked them.

namespace tavo::records {

// The three item pairs of the main window's Code Generation submenu that carry check marks.
enum class CodeGenerationItem { GroupSelection, CustomSelection, BarredCharacters };

struct CodeGenerationChecks {
    bool groupSelection = false;
    bool customSelection = false;
    bool barredCharacters = false;
    friend bool operator==(const CodeGenerationChecks&, const CodeGenerationChecks&) = default;
};

// Which Code Generation items carry a check mark for `selection`: "only" generation marks its own item
// alone; otherwise Group and Custom follow CustomSelected and Barred marks a non-empty barred set.
CodeGenerationChecks CheckOnStatusOfMenus(const CharacterSelection& selection);

// The main window's Code Generation items. A check mark is always set on an item and its popup twin alike.
class CodeGenerationItems {
public:
    virtual ~CodeGenerationItems() = default;
    virtual bool itemChecked(CodeGenerationItem item) const = 0;
    virtual void setItemChecked(CodeGenerationItem item, bool checked) = 0;
};

// Sets the three item pairs from CheckOnStatusOfMenus; the main window calls it when it is activated or
// painted, the selection dialogs after each of their commands.
void ApplyCheckOnStatusOfMenus(const CharacterSelection& selection, CodeGenerationItems& items);

// The 63 boxes of the Custom Selection dialog and the 28 of the Barred Characters dialog, with each dialog's
// "Generate ... Only" tick. Setting a box to a new state has exactly the effect of the user's click on it (the
// dialog keeps its set and flags in step); setting it to the state it already has does nothing. Custom boxes
// are numbered 0 to 62 in the dialog's order: A-Z, 0-9, the sixteen punctuation boxes, then the prosigns DN,
// AR, SK, BT, CL, KN, AS, SN, KA, AL, HH. The ticks are the dialogs' menu items alone: setting one does not
// change `CustomOnly` or `BarredOnly`.
//
// Each dialog serves one half, so the halves are interfaces of their own; SelectionBoxes is both together.
class CustomSelectionBoxes {
public:
    static constexpr int kCustomBoxCount = 63;

    virtual ~CustomSelectionBoxes() = default;
    virtual bool customBox(int index) const = 0;
    virtual void setCustomBox(int index, bool checked) = 0;
    virtual bool generateCustomOnlyTicked() const = 0;
    virtual void setGenerateCustomOnlyTicked(bool ticked) = 0;
};

class BarredSelectionBoxes {
public:
    virtual ~BarredSelectionBoxes() = default;
    virtual bool barredBox(BarredBox box) const = 0;
    virtual void setBarredBox(BarredBox box, bool checked) = 0;
    virtual bool generateBarredOnlyTicked() const = 0;
    virtual void setGenerateBarredOnlyTicked(bool ticked) = 0;
};

class SelectionBoxes : public CustomSelectionBoxes, public BarredSelectionBoxes {};

}  // namespace tavo::records
