#pragma once

#include "records/CharacterSelection.h"
#include "selection/CodeGenForm.h"

#include <QPointer>

#include <functional>

namespace tavo::platform {
struct Services;
}

namespace tavo::selection {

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
// painted.
void ApplyCheckOnStatusOfMenus(const CharacterSelection& selection, CodeGenerationItems& items);

// The handlers of the Code Generation submenu. The Group Selection dialog is created on first use and kept;
// the Custom Selection and Barred Characters dialogs are shown through the functions given (each shows its
// dialog and brings it to the front).
class CodeGenerationMenu {
public:
    CodeGenerationMenu(CharacterSelection& selection, platform::Services& services, CodeGenerationItems& items,
                       QWidget* dialogParent);
    ~CodeGenerationMenu();

    void setCustomSelectionOpener(std::function<void()> show);
    void setBarredCharactersOpener(std::function<void()> show) { showBarred_ = std::move(show); }

    void StandardGroupSelection1Click();
    void StandardCustomSelection1Click();
    void BarredCharactersUppercase1Click();

    // Nothing until Standard - Group Selection was first used.
    TCodeGenForm* groupSelectionForm() const;

private:
    CharacterSelection& selection_;
    platform::Services& services_;
    CodeGenerationItems& items_;
    QWidget* dialogParent_;
    std::function<void()> showCustom_;
    std::function<void()> showBarred_;
    QPointer<TCodeGenForm> form_;  // owned here, or by `dialogParent_` should it go first
};

}  // namespace tavo::selection
