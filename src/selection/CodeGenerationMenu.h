#pragma once

#include "records/CharacterSelection.h"
#include "records/SelectionControls.h"
#include "selection/CodeGenForm.h"

#include <QPointer>

#include <functional>

namespace tavo::platform {
struct Services;
}

namespace tavo::selection {

// The handlers of the Code Generation submenu. The Group Selection dialog is created on first use and kept;
// the Custom Selection and Barred Characters dialogs are shown through the functions given (each shows its
// dialog and brings it to the front).
class CodeGenerationMenu {
public:
    CodeGenerationMenu(records::CharacterSelection& selection, platform::Services& services,
                       records::CodeGenerationItems& items, QWidget* dialogParent);
    ~CodeGenerationMenu();

    void setCustomSelectionOpener(std::function<void()> show);
    void setBarredCharactersOpener(std::function<void()> show) { showBarred_ = std::move(show); }

    void StandardGroupSelection1Click();
    void StandardCustomSelection1Click();
    void BarredCharactersUppercase1Click();

    // Nothing until Standard - Group Selection was first used.
    TCodeGenForm* groupSelectionForm() const;

private:
    records::CharacterSelection& selection_;
    platform::Services& services_;
    records::CodeGenerationItems& items_;
    QWidget* dialogParent_;
    std::function<void()> showCustom_;
    std::function<void()> showBarred_;
    QPointer<TCodeGenForm> form_;  // owned here, or by `dialogParent_` should it go first
};

}  // namespace tavo::selection
