/*
 * Handles the three Code Generation submenu commands. Group Selection creates its form on first
 * use, hands it the stored custom-selection opener and opens it. The other two call the openers
 * they were given and do nothing while none is set. The custom opener can arrive before or after
 * the form exists, because it is kept here and passed on at both points.
 */
#include "selection/CodeGenerationMenu.h"

#include "platform/desktop/Services.h"

namespace tavo::selection {

using records::CharacterSelection;
using records::CodeGenerationItem;
using records::CodeGenerationItems;

CodeGenerationMenu::CodeGenerationMenu(CharacterSelection& selection, platform::Services& services,
                                       CodeGenerationItems& items, QWidget* dialogParent)
    : selection_(selection), services_(services), items_(items), dialogParent_(dialogParent)
{
}

// QPointer reads null once the dialog parent has destroyed the form, so only a form still alive is
// deleted here.
CodeGenerationMenu::~CodeGenerationMenu() { delete form_.data(); }

TCodeGenForm* CodeGenerationMenu::groupSelectionForm() const { return form_.data(); }

void CodeGenerationMenu::setCustomSelectionOpener(std::function<void()> show)
{
    showCustom_ = std::move(show);
    if (form_)
        form_->setCustomSelectionOpener(showCustom_);
}

void CodeGenerationMenu::StandardGroupSelection1Click()
{
    // Checked at once; the next activation or paint of the main window puts all three right.
    items_.setItemChecked(CodeGenerationItem::GroupSelection, true);
    // Later clicks reuse the same form, and Open resets it from the live fields.
    if (!form_) {
        form_ = new TCodeGenForm(selection_, services_.boxes, services_.help, dialogParent_);
        form_->setCustomSelectionOpener(showCustom_);
    }
    form_->Open();
}

void CodeGenerationMenu::StandardCustomSelection1Click()
{
    if (showCustom_)
        showCustom_();
}

void CodeGenerationMenu::BarredCharactersUppercase1Click()
{
    if (showBarred_)
        showBarred_();
}

}  // namespace tavo::selection
