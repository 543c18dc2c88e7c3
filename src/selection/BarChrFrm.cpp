/*
 * Runs the Barred Characters dialog: a grid of check boxes, each paired with a panel that shows
 * the barred letter and sounds its pattern while it is held down. Every box change is handed to
 * BarredBoxClick together with the box's new state, and refreshChecks follows each change.
 * FormActivate records the boxes and the BarredSelected and BarredOnly flags as a snapshot. Cancel
 * replays that snapshot through setBarredBox, so each restored box passes through the click rule
 * again. OK derives BarredSelected from BarredSet, then the character mode, and then takes a new
 * snapshot.
 */
#include "selection/BarChrFrm.h"

#include "engine/CharacterSender.h"
#include "records/SelectionBoxRules.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>

namespace tavo::selection {

using records::BarredBox;
using records::BarredBoxClick;
using records::BarredBoxLetter;
using records::CharacterSelection;
using records::CodeGenerationItems;
using records::kBarredBoxCount;
using records::kBarredMode;
using records::kStandardMode;
using records::OtherVariants;
using records::SelectAllBarred;
using records::UnselectBarred;

namespace {

// The key and the object name of one box's panel; the box's check box name is built from the same
// key.
struct BoxNames {
    const char* key;    // the box's key, as its name ends
    const char* panel;  // the panel's name
};

// Indexed through at(box), so the entries must stay in the order of the BarredBox values.
constexpr std::array<BoxNames, kBarredBoxCount> kNames{{
    {"A", "BarAChrPanel"}, {"B", "BarBPanel"},   {"C", "BarCPanel"},   {"D", "BarDPanel"},   {"E", "BarEPanel"},
    {"F", "BarFPanel"},    {"G", "BarGPanel"},   {"H", "BarHPanel"},   {"J", "BarJPanel"},   {"K", "BarKPanel"},
    {"L", "BarLPanel"},    {"M", "BarMPanel"},   {"N", "BarNPanel"},   {"O", "BarOPanel"},   {"P", "BarPPanel"},
    {"Q", "BarQPanel"},    {"R1", "BarR1Panel"}, {"R2", "BarR2Panel"}, {"S1", "BarS1Panel"}, {"S2", "BarS2Panel"},
    {"S3", "BarS3Panel"},  {"U", "BarUPanel"},   {"V1", "BarV1Panel"}, {"V2", "BarV2Panel"}, {"W", "BarWPanel"},
    {"X", "BarXPanel"},    {"Y", "BarYPanel"},   {"Z", "BarZPanel"},
}};

// Box i goes to row i / 7 and column i % 7, so R2, box 17, sits in row 2, column 3.
constexpr int kColumns = 7;

// Turns a box into the index used by kNames, BCCheckBox, Panel and the snapshot.
std::size_t at(BarredBox box) { return static_cast<std::size_t>(box); }

}  // namespace

TBarChrFrm::TBarChrFrm(CharacterSelection& selection, engine::CodeEngine& engine, platform::MessageBoxes& boxes,
                       platform::HelpEngine& help, CodeGenerationItems& items, QWidget* parent)
    : SelectionDialog({"Barred Characters - Uppercase", kHelpTopic, "Help on Barred Characters-Upercase"}, selection,
                      engine, boxes, help, items, parent)
{
    SelectAll1 = addPopupItem("&Select All", kPopupHelpTopic, false);
    Unselect1 = addPopupItem("&Unselect", kPopupHelpTopic, false);
    GenerateBarredCharactersOnly = addPopupItem("&Generate Barred Characters Only", kPopupHelpTopic, true);
    // Sound Off has no handler: its tick is only read when a panel is pressed.
    SoundOff = addPopupItem("S&ound Off", kPopupHelpTopic, true);
    connect(SelectAll1, &QAction::triggered, this, [this] { SelectAll1Click(); });
    connect(Unselect1, &QAction::triggered, this, [this] { Unselect1Click(); });
    connect(GenerateBarredCharactersOnly, &QAction::triggered, this, [this] { GenerateBarredCharactersOnlyClick(); });

    finishLayout(buildBoxes());
}

QWidget* TBarChrFrm::buildBoxes()
{
    auto* group = new QGroupBox(QStringLiteral("&Select Barred Characters"));
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    QFont letterFont{QStringLiteral("Courier")};
    letterFont.setPixelSize(20);
    letterFont.setBold(true);

    // Each pass creates a check box, its panel and their cell, and wires all of them for one box.
    for (int i = 0; i < kBarredBoxCount; ++i) {
        const auto box = static_cast<BarredBox>(i);
        const BoxNames& names = kNames[at(box)];
        const QString key = QString::fromLatin1(names.key);
        QCheckBox* check = makeBox(key, ("BCCheckBox" + key).toLatin1().constData());
        // Variants such as R1 and R2 show the same letter, so only the tooltip tells them apart.
        auto* panel = new CharacterPanel(QString(QChar(BarredBoxLetter(box))), letterFont, QSize(28, 28));
        panel->setObjectName(QString::fromLatin1(names.panel));
        if (!OtherVariants(box).empty())
            panel->setToolTip(key);  // the variants show the same letter; the hint tells them apart
        nameCharacter(*check, *panel, key, engine::BarredBoxPattern(box));
        BCCheckBox[at(box)] = check;
        Panel[at(box)] = panel;

        auto* cell = new QHBoxLayout;
        cell->setSpacing(2);
        cell->addWidget(check);
        cell->addWidget(panel);
        grid->addLayout(cell, i / kColumns, i % kColumns, Qt::AlignLeft);

        // The box is captured by value, so each lambda reports its own box.
        connect(check, &QAbstractButton::clicked, this, [this, box] { BCCheckBoxClick(box); });
        panel->pressed = [this, box] { PanelMouseDown(box); };
        panel->released = [this, box] { PanelMouseUp(box); };
    }
    return group;
}

void TBarChrFrm::FormActivate()
{
    InitializeBarChrFrm();
    // The snapshot is retaken at every activation, so Cancel returns to the state at the latest
    // activation or OK.
    snapshot_.BarredOnly = selection_.BarredOnly;
    snapshot_.BarredSelected = selection_.BarredSelected;
    // The menu tick is set from BarredOnly, because setChecked alone does not fire its handler.
    GenerateBarredCharactersOnly->setChecked(selection_.BarredOnly == 1);
}

void TBarChrFrm::InitializeBarChrFrm()
{
    for (int i = 0; i < kBarredBoxCount; ++i)
        snapshot_.boxes[static_cast<std::size_t>(i)] = barredBox(static_cast<BarredBox>(i));
}

void TBarChrFrm::BCCheckBoxClick(BarredBox box)
{
    // The click rule receives the dialog itself as its box interface, together with the box's new
    // checked state.
    BarredBoxClick(*this, selection_, box, barredBox(box));
    refreshChecks();
}

// The pattern sounds only while the panel is held; PanelMouseUp hides it again.
void TBarChrFrm::PanelMouseDown(BarredBox box) { ShowPattern(engine::BarredBoxPattern(box), SoundOff->isChecked()); }

void TBarChrFrm::PanelMouseUp(BarredBox) { HidePattern(); }

void TBarChrFrm::settleCharacterMode()
{
    // A BarredSelected of 1 gives the barred mode; any other value gives the standard mode.
    selection_.CharacterMode = std::string{selection_.BarredSelected == 1 ? kBarredMode : kStandardMode};
}

void TBarChrFrm::OKBitBtnClick()
{
    CharacterSelection& s = selection_;
    // BarredSelected is derived from BarredSet rather than read from the check boxes.
    s.BarredSelected = s.BarredSet.any() ? 1 : 0;
    settleCharacterMode();
    // The new snapshot is taken before the refusal check below, so a refused OK also becomes the
    // state that Cancel returns to.
    InitializeBarChrFrm();
    snapshot_.BarredSelected = s.BarredSelected;
    snapshot_.BarredOnly = s.BarredOnly;
    // The two "only" selections exclude each other.
    if (GenerateBarredCharactersOnly->isChecked()) {
        // custom_ stays null until setCustomBoxes is called; CustomOnly is cleared in either case.
        if (custom_ != nullptr)
            custom_->setGenerateCustomOnlyTicked(false);
        s.CustomOnly = 0;
    }
    refreshChecks();
    // Example: "Generate Barred Characters Only" is ticked and no box is ticked, so BarredOnly is
    // 1 and BarredSelected is 0; the message is shown and the dialog stays open.
    if (s.BarredOnly == 1 && s.BarredSelected == 0) {
        refuse(kNothingTicked);
        return;
    }
    hide();
}

void TBarChrFrm::CancelBitBtnClick()
{
    // setBarredBox does nothing for boxes already in their snapshot state; each changed box reruns
    // the click rule.
    for (int i = 0; i < kBarredBoxCount; ++i)
        setBarredBox(static_cast<BarredBox>(i), snapshot_.boxes[static_cast<std::size_t>(i)]);
    // The flags are written after the box replay, so their snapshot values are the ones that
    // remain.
    selection_.BarredSelected = snapshot_.BarredSelected;
    selection_.BarredOnly = snapshot_.BarredOnly;
    settleCharacterMode();
    GenerateBarredCharactersOnly->setChecked(selection_.BarredOnly == 1);
    refreshChecks();
    hide();
}

void TBarChrFrm::SelectAll1Click()
{
    SelectAllBarred(*this, selection_);
    refreshChecks();
}

void TBarChrFrm::Unselect1Click()
{
    // Clearing the set and BarredOnly takes the main window's Barred Characters marks off with them; the
    // character mode waits for OK or Cancel.
    UnselectBarred(*this, selection_);
    refreshChecks();
}

void TBarChrFrm::GenerateBarredCharactersOnlyClick()
{
    // BarredOnly follows the menu tick as it stands after the trigger.
    selection_.BarredOnly = GenerateBarredCharactersOnly->isChecked() ? 1 : 0;
    refreshChecks();
}

bool TBarChrFrm::barredBox(BarredBox box) const { return BCCheckBox[at(box)]->isChecked(); }

void TBarChrFrm::setBarredBox(BarredBox box, bool checked)
{
    QCheckBox* check = BCCheckBox[at(box)];
    // An unchanged box returns early, so the click rule runs only for real changes.
    if (check->isChecked() == checked)
        return;
    check->setChecked(checked);
    BCCheckBoxClick(box);
}

bool TBarChrFrm::generateBarredOnlyTicked() const { return GenerateBarredCharactersOnly->isChecked(); }

// QAction::setChecked does not emit triggered, so BarredOnly is left untouched here.
void TBarChrFrm::setGenerateBarredOnlyTicked(bool ticked) { GenerateBarredCharactersOnly->setChecked(ticked); }

}  // namespace tavo::selection
