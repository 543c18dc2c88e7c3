#pragma once

#include "records/SelectionControls.h"
#include "selection/SelectionDialog.h"

#include <array>
#include <cstdint>

namespace tavo::selection {

// "Barred Characters - Uppercase": the barred forms of the letters other than I and T, written in text as the
// upper-case letter. R, S and V have variants, of which at most one each is ticked (the variant rule); the
// barred sender reads which one from BarredBoxes while text sounds, so a change is heard from the next
// character on. Every box change goes through the click rule, which keeps BarredBoxes and BarredSet in step.
// OK settles BarredSelected and the character mode and makes the state the new snapshot; Cancel (Escape, the
// close box) returns to the snapshot of the latest activation or OK, the character mode with it.
class TBarChrFrm final : public SelectionDialog, public records::BarredSelectionBoxes {
    Q_OBJECT
public:
    TBarChrFrm(records::CharacterSelection& selection, engine::CodeEngine& engine, platform::MessageBoxes& boxes,
               platform::HelpEngine& help, records::CodeGenerationItems& items, QWidget* parent = nullptr);

    static constexpr int kHelpTopic = 56;
    static constexpr int kPopupHelpTopic = 53;
    static constexpr const char* kNothingTicked =
        "You selected 'Generate Barred Characters Only'\r\n without selecting a barred character!\r\n\nPlease "
        "select a character before continuing.";

    // The dialog whose "Generate Custom Characters Only" tick this dialog's OK clears; none at first.
    void setCustomBoxes(records::CustomSelectionBoxes* custom) { custom_ = custom; }

    void FormActivate() override;
    void InitializeBarChrFrm();
    void BCCheckBoxClick(records::BarredBox box);
    void PanelMouseDown(records::BarredBox box);
    void PanelMouseUp(records::BarredBox box);
    void OKBitBtnClick() override;
    void CancelBitBtnClick() override;
    void SelectAll1Click();
    void Unselect1Click();
    void GenerateBarredCharactersOnlyClick();

    // BarredSelectionBoxes: the boxes and the "Generate Barred Characters Only" tick.
    bool barredBox(records::BarredBox box) const override;
    void setBarredBox(records::BarredBox box, bool checked) override;
    bool generateBarredOnlyTicked() const override;
    void setGenerateBarredOnlyTicked(bool ticked) override;

    std::array<QCheckBox*, records::kBarredBoxCount> BCCheckBox{};
    std::array<CharacterPanel*, records::kBarredBoxCount> Panel{};
    QAction* SelectAll1;
    QAction* Unselect1;
    QAction* GenerateBarredCharactersOnly;
    QAction* SoundOff;

private:
    QWidget* buildBoxes();
    void settleCharacterMode();

    struct Snapshot {
        std::array<bool, records::kBarredBoxCount> boxes{};
        std::uint8_t BarredSelected = 0;
        std::uint8_t BarredOnly = 0;
    };
    Snapshot snapshot_;
    records::CustomSelectionBoxes* custom_ = nullptr;
};

}  // namespace tavo::selection
