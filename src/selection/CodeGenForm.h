#pragma once

#include "records/CharacterSelection.h"

#include <QDialog>
#include <QRadioButton>

#include <functional>

class QAction;
class QCheckBox;
class QGroupBox;
class QMenu;
class QPushButton;

namespace tavo::platform {
class HelpEngine;
class MessageBoxes;
}  // namespace tavo::platform

namespace tavo::selection {

// A punctuation level button: a radio button whose exclusiveness the dialog keeps by hand (all three may be
// clear for a moment). Qt would expose such a button as a check box; to assistive technology it is the radio
// button it looks like.
class LevelButton : public QRadioButton {
    Q_OBJECT
public:
    explicit LevelButton(const QString& text, QWidget* parent = nullptr);
};

// The eight fields of CharacterSelection that the Group Selection dialog edits.
struct GroupFields {
    std::uint8_t RandomCharacters = 1;
    std::uint8_t Letters = 1;
    std::uint8_t Numbers = 1;
    std::uint8_t Punctuation = 1;
    char PunctuationLevel = 'A';
    std::uint8_t Prosigns = 0;
    std::uint8_t ProsignsComplete = 0;
    std::uint8_t NoPauseForUnrecognized = 0;

    static GroupFields from(const records::CharacterSelection& selection);
    void commitTo(records::CharacterSelection& selection) const;
    friend bool operator==(const GroupFields&, const GroupFields&) = default;
};

// "Standard - Group Selection": which character groups File > New draws from. Modeless and kept once
// created. Its controls edit a working copy; OK commits it, Cancel (also Escape and the close box) drops it.
class TCodeGenForm : public QDialog {
    Q_OBJECT
public:
    TCodeGenForm(records::CharacterSelection& selection, platform::MessageBoxes& boxes, platform::HelpEngine& help,
                 QWidget* parent = nullptr);

    // Shows the dialog in front and resets its controls and working copy from the live fields, dropping
    // uncommitted edits.
    void Open();
    // What the popup's "Custom selection" shows after hiding this dialog; nothing when empty.
    // The popup's "Custom selection" is greyed until it has a dialog to open.
    void setCustomSelectionOpener(std::function<void()> opener);

    const GroupFields& workingCopy() const { return working_; }

    // Handlers. Setting a control from code runs its handler, as a click would.
    void RandomCharBtnClick();
    void CharFromKeybdBtnClick();
    void LetterCheckBoxClick();
    void NumberCheckBoxClick();
    void PunctuationCheckBoxClick();
    void NoPunctuationBtnClick();
    void CompletePunctuationBtnClick();
    void AbbrevPunctuationBtnClick();
    void NoProsignBtnClick();
    void CompleteProsignBtnClick();
    void AbbrevProsignBtnClick();
    void NoPauseCheckBoxClick();
    void OKBitBtnClick();
    void CancelBitBtnClick();
    void HelpBitBtnClick();
    void Customselection1Click();

    QRadioButton* RandomCharBtn;
    QRadioButton* CharFromKeybdBtn;
    QCheckBox* LetterCheckBox;
    QCheckBox* NumberCheckBox;
    QCheckBox* PunctuationCheckBox;
    QRadioButton* NoPunctuationBtn;
    QRadioButton* CompletePunctuationBtn;
    QRadioButton* AbbrevPunctuationBtn;
    QRadioButton* NoProsignBtn;
    QRadioButton* CompleteProsignBtn;
    QRadioButton* AbbrevProsignBtn;
    QRadioButton* SpeakerRadioButton;
    QRadioButton* SoundCardRadioButton;
    QCheckBox* NoPauseCheckBox;
    QPushButton* OKBitBtn;
    QPushButton* CancelBitBtn;
    QPushButton* HelpBitBtn;
    QGroupBox* CharacterTypesGroup;
    QMenu* CharacterTypesPopup;
    QAction* Customselection1;

public Q_SLOTS:
    void reject() override;  // Escape and the close box act as Cancel

private:
    void buildControls();
    void setPunctuationBox(bool ticked);
    void selectPunctuationLevel(QRadioButton* chosen);

    records::CharacterSelection& selection_;
    platform::MessageBoxes& boxes_;
    platform::HelpEngine& help_;
    GroupFields working_;
    std::function<void()> customSelectionOpener_;
    bool placed_ = false;
};

}  // namespace tavo::selection
