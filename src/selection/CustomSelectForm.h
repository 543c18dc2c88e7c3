#pragma once

#include "records/SelectionControls.h"
#include "selection/SelectionDialog.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace tavo::selection {

// "Standard - Custom Selection": any set of the 52 characters and 11 prosigns as the pool for random text.
// A ticked box means its code is in CustomSet; every change of a box goes through the click rule, so the two
// stay equal. The panel beside each box shows the character; pressing on it shows and sounds the pattern,
// which makes the dialog a Morse chart as well. OK recomputes the derived flags and makes the state the new
// snapshot; Cancel (Escape, the close box) returns to the snapshot of the latest activation or OK.
class TCustomSelectForm final : public SelectionDialog, public records::CustomSelectionBoxes {
    Q_OBJECT
public:
    TCustomSelectForm(records::CharacterSelection& selection, engine::CodeEngine& engine, platform::MessageBoxes& boxes,
                      platform::HelpEngine& help, records::CodeGenerationItems& items, QWidget* parent = nullptr);

    static constexpr int kHelpTopic = 58;
    static constexpr int kPopupHelpTopic = 59;
    static constexpr const char* kNothingTicked =
        "You selected 'Generate Custom Characters Only'\r\n without selecting a character!\r\n\nPlease select a "
        "character before continuing.";

    // The dialog whose "Generate Barred Characters Only" tick this dialog's OK clears; none at first.
    void setBarredBoxes(records::BarredSelectionBoxes* barred) { barred_ = barred; }
    // A selection proposed to the user (Practise Weak Characters): the boxes of `codes` (as CustomSet holds
    // them) ticked and every other box cleared, as clicks would, and the dialog shown for the user to confirm
    // with OK. Cancel returns to the dialog as it stood before the proposal: its snapshot is taken first and
    // kept, whatever activations follow, until OK or Cancel (a second proposal keeps it too). When File > New
    // would not draw from the custom set, the user is told why first: with "Generate Barred Characters Only"
    // in force, "Generate Custom Characters Only" is ticked as well, so that OK switches to these characters;
    // with "Characters from keyboard" chosen, the Group Selection dialog is named.
    void ProposeBoxes(std::span<const std::uint8_t> codes);
    static constexpr const char* kProposedOverBarredOnly =
        "'Generate Barred Characters Only' is in force, so File > New would draw none of the characters proposed "
        "here.\r\n\n'Generate Custom Characters Only' is ticked as well: OK practises these characters instead of "
        "the barred ones; Cancel leaves your selection as it was.";
    static constexpr const char* kProposedFromKeyboard =
        "'Characters from keyboard' is chosen in the Group Selection dialog, so File > New opens an empty text "
        "instead of drawing from the characters proposed here.\r\n\nChoose 'Random characters' there to practise "
        "them.";
    static constexpr const char* kProposalStillBarredOnly =
        "'Generate Barred Characters Only' is still in force: File > New draws only barred characters, none of "
        "those ticked in the Custom Selection dialog.\r\n\nTo practise them, tick 'Generate Custom Characters "
        "Only' in its popup menu and press OK.";

    // The pattern of box `index`, '.' for a dot; a prosign's is its two letters' run together.
    static std::string PanelPattern(int index);

    void FormActivate() override;
    void InitializeCustomSelectForm();
    void CustomChkBoxClick(int index);
    void PanelMouseDown(int index);
    void PanelMouseUp(int index);
    void OKBitBtnClick() override;
    void CancelBitBtnClick() override;
    void SelectAll2Click();
    void Unselect2Click();
    void GenerateCustomCharactersOnlyClick();

    // CustomSelectionBoxes: the boxes and the "Generate Custom Characters Only" tick.
    bool customBox(int index) const override;
    void setCustomBox(int index, bool checked) override;
    bool generateCustomOnlyTicked() const override;
    void setGenerateCustomOnlyTicked(bool ticked) override;

    std::array<QCheckBox*, kCustomBoxCount> CustomChkBox{};
    std::array<CharacterPanel*, kCustomBoxCount> Panel{};
    QAction* SelectAll2;
    QAction* Unselect2;
    QAction* GenerateCustomCharactersOnly;
    QAction* SoundOff2;

private:
    QWidget* buildBoxes();

    struct Snapshot {
        std::array<bool, kCustomBoxCount> boxes{};
        std::uint8_t CustomProsignsOnly = 0;
        std::uint8_t CustomOnly = 0;
        std::uint8_t CustomSelected = 0;
    };
    Snapshot snapshot_;
    bool proposing_ = false;  // a proposal waits for OK or Cancel: activations keep the snapshot from before it
    records::BarredSelectionBoxes* barred_ = nullptr;
};

}  // namespace tavo::selection
