#pragma once

#include "records/CharacterSelection.h"
#include "records/SelectionBoxRules.h"
#include "records/SelectionControls.h"

#include <array>
#include <string>
#include <vector>

namespace tavo::test {

// The boxes of the Custom Selection and Barred Characters dialogs as state. A box set to a new state runs a
// stand-in for the dialog's click handling, which keeps CustomSet and BarredBoxes equal to the ticked boxes;
// every such click is logged ("custom 3", "barred 17"), and setting a box to the state it has logs nothing.
class FakeSelectionBoxes : public records::SelectionBoxes {
public:
    explicit FakeSelectionBoxes(records::CharacterSelection& selection) : selection_(selection) {}

    bool customBox(int index) const override { return custom_[static_cast<std::size_t>(index)]; }
    void setCustomBox(int index, bool checked) override
    {
        if (custom_[static_cast<std::size_t>(index)] == checked)
            return;
        custom_[static_cast<std::size_t>(index)] = checked;
        selection_.CustomSet.set(records::CustomBoxCode(index), checked);
        clicks.push_back("custom " + std::to_string(index));
    }
    bool barredBox(records::BarredBox box) const override { return barred_[static_cast<std::size_t>(box)]; }
    void setBarredBox(records::BarredBox box, bool checked) override
    {
        if (barred_[static_cast<std::size_t>(box)] == checked)
            return;
        barred_[static_cast<std::size_t>(box)] = checked;
        selection_.BarredBoxes[static_cast<std::size_t>(box)] = checked ? 1 : 0;
        clicks.push_back("barred " + std::to_string(static_cast<int>(box)));
    }
    bool generateCustomOnlyTicked() const override { return customOnly_; }
    void setGenerateCustomOnlyTicked(bool ticked) override { customOnly_ = ticked; }
    bool generateBarredOnlyTicked() const override { return barredOnly_; }
    void setGenerateBarredOnlyTicked(bool ticked) override { barredOnly_ = ticked; }

    std::vector<std::string> clicks;

private:
    records::CharacterSelection& selection_;
    std::array<bool, kCustomBoxCount> custom_{};
    std::array<bool, records::kBarredBoxCount> barred_{};
    bool customOnly_ = false;
    bool barredOnly_ = false;
};

// The three Code Generation item pairs as check marks.
class FakeCodeGenerationItems : public records::CodeGenerationItems {
public:
    bool itemChecked(records::CodeGenerationItem item) const override
    {
        return checked[static_cast<std::size_t>(item)];
    }
    void setItemChecked(records::CodeGenerationItem item, bool on) override
    {
        checked[static_cast<std::size_t>(item)] = on;
    }
    std::array<bool, 3> checked{true, false, false};
};

}  // namespace tavo::test
