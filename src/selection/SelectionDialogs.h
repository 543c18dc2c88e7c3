#pragma once

#include "records/SelectionControls.h"

namespace tavo::selection {

class TBarChrFrm;
class TCustomSelectForm;

// The boxes and "only" ticks of the Custom Selection and Barred Characters dialogs as one SelectionBoxes, as
// the options file sets them. Creating it also introduces the two dialogs to each other, since committing
// either with its "only" item ticked clears the other's. The dialogs must outlive it.
class SelectionDialogs final : public records::SelectionBoxes {
public:
    SelectionDialogs(TCustomSelectForm& custom, TBarChrFrm& barred);
    SelectionDialogs(const SelectionDialogs&) = delete;
    SelectionDialogs& operator=(const SelectionDialogs&) = delete;

    bool customBox(int index) const override;
    void setCustomBox(int index, bool checked) override;
    bool generateCustomOnlyTicked() const override;
    void setGenerateCustomOnlyTicked(bool ticked) override;
    bool barredBox(records::BarredBox box) const override;
    void setBarredBox(records::BarredBox box, bool checked) override;
    bool generateBarredOnlyTicked() const override;
    void setGenerateBarredOnlyTicked(bool ticked) override;

private:
    TCustomSelectForm& custom_;
    TBarChrFrm& barred_;
};

}  // namespace tavo::selection
