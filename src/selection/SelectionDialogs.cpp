/*
 * Forwards each query or change of a box or an "only" tick to whichever of the two dialogs owns
 * it. Code that reads or restores options therefore needs only the SelectionBoxes interface. It
 * holds references and never owns either dialog.
 */
#include "selection/SelectionDialogs.h"

#include "selection/BarChrFrm.h"
#include "selection/CustomSelectForm.h"

namespace tavo::selection {

using records::BarredBox;

SelectionDialogs::SelectionDialogs(TCustomSelectForm& custom, TBarChrFrm& barred) : custom_(custom), barred_(barred)
{
    // Each dialog receives the address of the other, not a copy, so it reaches the other's live
    // boxes.
    custom_.setBarredBoxes(&barred_);
    barred_.setCustomBoxes(&custom_);
}

bool SelectionDialogs::customBox(int index) const { return custom_.customBox(index); }
void SelectionDialogs::setCustomBox(int index, bool checked) { custom_.setCustomBox(index, checked); }
bool SelectionDialogs::generateCustomOnlyTicked() const { return custom_.generateCustomOnlyTicked(); }
void SelectionDialogs::setGenerateCustomOnlyTicked(bool ticked) { custom_.setGenerateCustomOnlyTicked(ticked); }
bool SelectionDialogs::barredBox(BarredBox box) const { return barred_.barredBox(box); }
void SelectionDialogs::setBarredBox(BarredBox box, bool checked) { barred_.setBarredBox(box, checked); }
bool SelectionDialogs::generateBarredOnlyTicked() const { return barred_.generateBarredOnlyTicked(); }
void SelectionDialogs::setGenerateBarredOnlyTicked(bool ticked) { barred_.setGenerateBarredOnlyTicked(ticked); }

}  // namespace tavo::selection
