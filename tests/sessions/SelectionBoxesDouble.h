#pragma once

#include "records/SelectionControls.h"

#include <array>

namespace tavo::sessions::scoringtest {

// The Custom Selection dialog's boxes as state; every change of a box counts as a click.
class SelectionBoxesDouble : public selection::CustomSelectionBoxes {
public:
    bool customBox(int i) const override { return custom[static_cast<std::size_t>(i)]; }
    void setCustomBox(int i, bool checked) override
    {
        if (custom[static_cast<std::size_t>(i)] != checked)
            ++clicks;
        custom[static_cast<std::size_t>(i)] = checked;
    }
    bool generateCustomOnlyTicked() const override { return false; }
    void setGenerateCustomOnlyTicked(bool) override {}

    std::array<bool, kCustomBoxCount> custom{};
    int clicks = 0;
};

}  // namespace tavo::sessions::scoringtest
