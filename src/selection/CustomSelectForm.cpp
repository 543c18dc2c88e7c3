/*
 * Builds and runs the Custom Selection dialog: one check box and one pattern panel per kBoxes
 * entry, in a character grid and a prosign grid, plus a popup menu. Every box change goes through
 * CustomBoxClick, so CustomSet follows the ticks. OK recomputes CustomSelected and
 * CustomProsignsOnly and takes a new snapshot; Cancel restores the latest snapshot. FormActivate
 * retakes the snapshot on each activation except while a ProposeBoxes proposal waits, which is how
 * Cancel after a proposal returns to the user's own selection.
 */
#include "selection/CustomSelectForm.h"

#include "engine/CharacterSender.h"
#include "records/SelectionBoxRules.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

namespace tavo::selection {

using records::CharacterSelection;
using records::CodeGenerationItems;
using records::CustomBoxClick;
using records::CustomBoxCode;
using records::CustomBoxIndex;
using records::CustomSelectionBoxes;
using records::kFirstProsignBox;
using records::ParagraphCode;
using records::ProsignLetters;
using records::ProsignsOnly;
using records::SelectAllCustom;
using records::UnselectCustom;

namespace {

// How one box looks: the text its panel shows and the object names given to the box and the panel.
struct BoxLook {
    const char* shows;  // UTF-8
    const char* box;    // the check box's name
    const char* panel;  // the panel's name
};

// In the dialog's order, which is the order of the box indexes (records/SelectionBoxRules.h).
constexpr std::array<BoxLook, CustomSelectionBoxes::kCustomBoxCount> kBoxes{{
    {"A", "CustomChkBoxA", "BarAChrPanel"}, {"B", "CustomChkBoxB", "BarBPanel"},
    {"C", "CustomChkBoxC", "BarCPanel"},    {"D", "CustomChkBoxD", "BarDPanel"},
    {"E", "CustomChkBoxE", "BarEPanel"},    {"F", "CustomChkBoxF", "BarFPanel"},
    {"G", "CustomChkBoxG", "BarGPanel"},    {"H", "CustomChkBoxH", "BarHPanel"},
    {"I", "CustomChkBoxI", "BarJPanel"},    {"J", "CustomChkBoxJ", "BarKPanel"},
    {"K", "CustomChkBoxK", "BarLPanel"},    {"L", "CustomChkBoxL", "BarMPanel"},
    {"M", "CustomChkBoxM", "BarNPanel"},    {"N", "CustomChkBoxN", "BarOPanel"},
    {"O", "CustomChkBoxO", "BarPPanel"},    {"P", "CustomChkBoxP", "BarQPanel"},
    {"Q", "CustomChkBoxQ", "BarR1Panel"},   {"R", "CustomChkBoxR", "BarR2Panel"},
    {"S", "CustomChkBoxS", "BarS1Panel"},   {"T", "CustomChkBoxT", "BarS2Panel"},
    {"U", "CustomChkBoxU", "BarS3Panel"},   {"V", "CustomChkBoxV", "BarUPanel"},
    {"W", "CustomChkBoxW", "BarV1Panel"},   {"X", "CustomChkBoxX", "BarV2Panel"},
    {"Y", "CustomChkBoxY", "BarWPanel"},    {"Z", "CustomChkBoxZ", "BarXPanel"},
    {"0", "CustomChkBox0", "BarYPanel"},    {"1", "CustomChkBox1", "BarZPanel"},
    {"2", "CustomChkBox2", "Panel1"},       {"3", "CustomChkBox3", "Panel3"},
    {"4", "CustomChkBox4", "Panel4"},       {"5", "CustomChkBox5", "Panel5"},
    {"6", "CustomChkBox6", "Panel6"},       {"7", "CustomChkBox7", "Panel7"},
    {"8", "CustomChkBox8", "Panel8"},       {"9", "CustomChkBox9", "Panel9"},
    {".", "CustomChkBoxPer", "PanelPer"},   {",", "CustomChkBoxCom", "PanelCom"},
    {"?", "CustomChkBoxQue", "PanelQue"},   {"-", "CustomChkBoxDas", "PanelDas"},
    {"=", "CustomChkBoxEqu", "PanelEqu"},   {":", "CustomChkBoxCol", "PanelCol"},
    {";", "CustomChkBoxSem", "PanelSem"},   {"(", "CustomChkBoxLPar", "PanelLPar"},
    {")", "CustomChkBoxRPar", "PanelRPar"}, {"/", "CustomChkBoxSla", "PanelSla"},
    {"\"", "CustomChkBoxQuo", "PanelQuo"},  {"$", "CustomChkBoxDol", "PanelDol"},
    {"'", "CustomChkBoxApos", "PanelApos"}, {"\xC2\xB6", "CustomChkBoxPar", "PanelPar"},
    {"_", "CustomChkBoxUnd", "PanelUnd"},   {"+", "CustomChkBoxPlu", "PanelPlu"},
    {"<DN>", "CustomChkBoxDN", "PanelDN"},  {"<AR>", "CustomChkBoxAR", "PanelAR"},
    {"<SK>", "CustomChkBoxSK", "PanelSK"},  {"<BT>", "CustomChkBoxBT", "PanelBT"},
    {"<CL>", "CustomChkBoxCL", "PanelCL"},  {"<KN>", "CustomChkBoxKN", "PanelKN"},
    {"<AS>", "CustomChkBoxAS", "PanelAS"},  {"<SN>", "CustomChkBoxSN", "PanelSN"},
    {"<KA>", "CustomChkBoxKA", "PanelKA"},  {"<AL>", "CustomChkBoxAL", "PanelAL"},
    {"<HH>", "CustomChkBoxHH", "PanelHH"},
}};

// Boxes per grid row: the characters fill rows of eight, the prosigns rows of six.
constexpr int kCharacterColumns = 8;
constexpr int kProsignColumns = 6;

// Bold, with the size given in pixels rather than points.
QFont panelFont(const char* family, int pixels)
{
    QFont f{QString::fromLatin1(family)};
    f.setPixelSize(pixels);
    f.setBold(true);
    return f;
}

// Indexes from kFirstProsignBox on are prosign boxes; those below are single characters.
bool isProsignBox(int index) { return index >= kFirstProsignBox; }

// The panels of ';' and the double quote hide the pattern on a click rather than whenever the button goes up.
bool hidesOnClick(int index)
{
    const std::uint8_t code = CustomBoxCode(index);
    return code == ';' || code == '"';
}

}  // namespace

TCustomSelectForm::TCustomSelectForm(CharacterSelection& selection, engine::CodeEngine& engine,
                                     platform::MessageBoxes& boxes, platform::HelpEngine& help,
                                     CodeGenerationItems& items, QWidget* parent)
    : SelectionDialog({"Standard - Custom Selection", kHelpTopic, "Help on Custom Selection"}, selection, engine, boxes,
                      help, items, parent)
{
    // Of these items, the code reads back the checked state only of Generate Custom Characters
    // Only and Sound Off; Sound Off has no handler and is read when a panel is pressed.
    SelectAll2 = addPopupItem("&Select All", kPopupHelpTopic, false);
    Unselect2 = addPopupItem("&Unselect", kPopupHelpTopic, false);
    GenerateCustomCharactersOnly = addPopupItem("&Generate Custom Characters Only", 0, true);
    SoundOff2 = addPopupItem("S&ound Off", kPopupHelpTopic, true);
    connect(SelectAll2, &QAction::triggered, this, [this] { SelectAll2Click(); });
    connect(Unselect2, &QAction::triggered, this, [this] { Unselect2Click(); });
    connect(GenerateCustomCharactersOnly, &QAction::triggered, this, [this] { GenerateCustomCharactersOnlyClick(); });

    // buildBoxes fills CustomChkBox and Panel, which every handler indexes, so it must run before
    // any of them.
    finishLayout(buildBoxes());
}

QWidget* TCustomSelectForm::buildBoxes()
{
    auto* characters = new QGroupBox(QStringLiteral("&Select Characters"));
    auto* prosigns = new QGroupBox(QStringLiteral("Select &Prosigns"));
    auto* characterGrid = new QGridLayout(characters);
    auto* prosignGrid = new QGridLayout(prosigns);
    for (auto* grid : {characterGrid, prosignGrid}) {
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(6);
    }
    const QFont characterFont = panelFont("Courier", 20);
    const QFont paragraphFont = panelFont("Arial", 15);
    const QFont prosignFont = panelFont("Courier", 16);

    // Example: index 9 goes to row 1, column 1 of the character grid (9/8, 9%8); the first prosign
    // box gets p = 0, so row 0, column 0 of its own grid.
    for (int i = 0; i < kCustomBoxCount; ++i) {
        const BoxLook& look = kBoxes[static_cast<std::size_t>(i)];
        const QString shows = QString::fromUtf8(look.shows);
        QCheckBox* box = makeBox(shows, look.box);
        const bool prosign = isProsignBox(i);
        // Prosigns get the 16-pixel font on a double-width panel, the paragraph box gets its own
        // font, and every other character gets the 20-pixel one.
        const QFont& font = prosign ? prosignFont : CustomBoxCode(i) == ParagraphCode ? paragraphFont : characterFont;
        auto* panel = new CharacterPanel(shows, font, prosign ? QSize(56, 28) : QSize(28, 28));
        panel->setObjectName(QString::fromLatin1(look.panel));
        nameCharacter(*box, *panel, shows, PanelPattern(i));
        CustomChkBox[static_cast<std::size_t>(i)] = box;
        Panel[static_cast<std::size_t>(i)] = panel;

        auto* cell = new QHBoxLayout;
        cell->setSpacing(2);
        cell->addWidget(box);
        cell->addWidget(panel);
        if (prosign) {
            const int p = i - kFirstProsignBox;
            prosignGrid->addLayout(cell, p / kProsignColumns, p % kProsignColumns, Qt::AlignLeft);
        } else {
            characterGrid->addLayout(cell, i / kCharacterColumns, i % kCharacterColumns, Qt::AlignLeft);
        }

        // Each lambda captures its own i, so one handler per kind serves every box.
        connect(box, &QAbstractButton::clicked, this, [this, i] { CustomChkBoxClick(i); });
        panel->pressed = [this, i] { PanelMouseDown(i); };
        panel->released = [this, i] { PanelMouseUp(i); };
        // For the ';' and quote panels, release does not hide the pattern; the click does.
        if (hidesOnClick(i))
            panel->clicked = [this] { HidePattern(); };
    }

    auto* groups = new QWidget;
    auto* column = new QVBoxLayout(groups);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(characters);
    column->addWidget(prosigns);
    return groups;
}

std::string TCustomSelectForm::PanelPattern(int index)
{
    const std::uint8_t code = CustomBoxCode(index);
    // A single character's pattern comes straight from the engine; a code without one gives an
    // empty string.
    if (!isProsignBox(index))
        return std::string{engine::StandardPattern(code).value_or("")};
    std::string pattern;
    // A prosign's pattern is its letters' patterns joined with no gap, e.g. ".-" and "-" would
    // give ".--".
    for (char letter : ProsignLetters(code))
        pattern += engine::StandardPattern(static_cast<std::uint8_t>(letter)).value_or("");
    return pattern;
}

void TCustomSelectForm::ProposeBoxes(std::span<const std::uint8_t> codes)
{
    // Only the first of several proposals calls FormActivate, while proposing_ is still false, so
    // the snapshot holds the user's own selection and not an earlier proposal.
    if (!proposing_) {
        FormActivate();  // the snapshot of the user's own selection, for Cancel
        proposing_ = true;
    }
    // Codes without a box are skipped, and a repeated code just marks the same box again.
    std::array<bool, kCustomBoxCount> proposed{};
    for (std::uint8_t code : codes) {
        if (const auto index = CustomBoxIndex(code))
            proposed[static_cast<std::size_t>(*index)] = true;
    }
    // setCustomBox runs the click rule only for boxes whose tick actually changes.
    for (int i = 0; i < kCustomBoxCount; ++i)
        setCustomBox(i, proposed[static_cast<std::size_t>(i)]);

    const CharacterSelection& s = selection_;
    if (s.BarredOnly == 1) {
        // As the user's click on the item would; OK then clears "Generate Barred Characters Only".
        GenerateCustomCharactersOnly->setChecked(true);
        GenerateCustomCharactersOnlyClick();
        inform(kProposedOverBarredOnly);
    }
    if (s.RandomCharacters == 0)
        inform(kProposedFromKeyboard);
    // With proposing_ set, any activation from here on keeps the snapshot taken above.
    Open();
}

void TCustomSelectForm::FormActivate()
{
    CharacterSelection& s = selection_;
    // Recomputed from CustomSet on every activation, before InitializeCustomSelectForm copies it
    // into the snapshot.
    s.CustomProsignsOnly = ProsignsOnly(s.CustomSet) ? 1 : 0;
    if (!proposing_) {
        InitializeCustomSelectForm();
        snapshot_.CustomOnly = s.CustomOnly;
        snapshot_.CustomSelected = s.CustomSelected;
    }
    GenerateCustomCharactersOnly->setChecked(s.CustomOnly == 1);
}

void TCustomSelectForm::InitializeCustomSelectForm()
{
    // Copies the ticks and CustomProsignsOnly; FormActivate and OKBitBtnClick copy the other two
    // flags themselves.
    for (int i = 0; i < kCustomBoxCount; ++i)
        snapshot_.boxes[static_cast<std::size_t>(i)] = customBox(i);
    snapshot_.CustomProsignsOnly = selection_.CustomProsignsOnly;
}

void TCustomSelectForm::CustomChkBoxClick(int index)
{
    // The rule is given the box's state after the click.
    CustomBoxClick(selection_, index, customBox(index));
    refreshChecks();
}

// The pattern shows while the panel is held down; Sound Off's tick is passed along with it.
void TCustomSelectForm::PanelMouseDown(int index) { ShowPattern(PanelPattern(index), SoundOff2->isChecked()); }

void TCustomSelectForm::PanelMouseUp(int index)
{
    if (!hidesOnClick(index))
        HidePattern();
}

void TCustomSelectForm::OKBitBtnClick()
{
    // std::exchange reads whether a proposal was waiting and clears it in one step, so later
    // activations take snapshots again.
    const bool proposed = std::exchange(proposing_, false);  // OK takes the snapshot anew
    CharacterSelection& s = selection_;
    // Both flags are derived from CustomSet: an empty set gives CustomSelected 0.
    s.CustomSelected = s.CustomSet.any() ? 1 : 0;
    s.CustomProsignsOnly = ProsignsOnly(s.CustomSet) ? 1 : 0;
    // The snapshot is renewed before the check below, so after a refused OK, Cancel returns to
    // this state.
    InitializeCustomSelectForm();
    snapshot_.CustomSelected = s.CustomSelected;
    snapshot_.CustomOnly = s.CustomOnly;
    // The two "only" selections exclude each other.
    if (GenerateCustomCharactersOnly->isChecked()) {
        // barred_ stays null until setBarredBoxes is called; BarredOnly in the selection is
        // cleared either way.
        if (barred_ != nullptr)
            barred_->setGenerateBarredOnlyTicked(false);
        s.BarredOnly = 0;
    }
    refreshChecks();
    // Custom only with no box ticked would leave nothing to draw, so the dialog stays open with a
    // message instead of hiding.
    if (s.CustomOnly == 1 && s.CustomSelected == 0) {
        refuse(kNothingTicked);
        return;
    }
    hide();
    // The proposal was taken without "Generate Custom Characters Only": the next New still ignores it.
    if (proposed && s.BarredOnly == 1 && s.CustomSelected == 1)
        inform(kProposalStillBarredOnly);
}

void TCustomSelectForm::CancelBitBtnClick()
{
    // Cancel ends a pending proposal. Restoring the ticks through setCustomBox runs the click rule
    // for each changed box, so CustomSet comes back with them.
    proposing_ = false;
    for (int i = 0; i < kCustomBoxCount; ++i)
        setCustomBox(i, snapshot_.boxes[static_cast<std::size_t>(i)]);
    CharacterSelection& s = selection_;
    // The flags are written after the boxes, so the snapshot's values are the ones that stand.
    s.CustomSelected = snapshot_.CustomSelected;
    s.CustomOnly = snapshot_.CustomOnly;
    s.CustomProsignsOnly = snapshot_.CustomProsignsOnly;
    GenerateCustomCharactersOnly->setChecked(s.CustomOnly == 1);
    refreshChecks();
    hide();
}

void TCustomSelectForm::SelectAll2Click()
{
    // The rule is handed this dialog as the boxes it works on.
    SelectAllCustom(*this, selection_);
    refreshChecks();
}

void TCustomSelectForm::Unselect2Click()
{
    // Clearing CustomSelected and CustomOnly takes the main window's Custom Selection marks off with them.
    UnselectCustom(*this, selection_);
    refreshChecks();
}

void TCustomSelectForm::GenerateCustomCharactersOnlyClick()
{
    // CustomOnly simply mirrors the popup item's tick.
    selection_.CustomOnly = GenerateCustomCharactersOnly->isChecked() ? 1 : 0;
    refreshChecks();
}

bool TCustomSelectForm::customBox(int index) const
{
    return CustomChkBox[static_cast<std::size_t>(index)]->isChecked();
}

void TCustomSelectForm::setCustomBox(int index, bool checked)
{
    QCheckBox* box = CustomChkBox[static_cast<std::size_t>(index)];
    // Returning early means the click rule runs only on a real change, e.g. proposing a box that
    // is already ticked does nothing.
    if (box->isChecked() == checked)
        return;
    box->setChecked(checked);
    // setChecked emits no clicked signal, so the handler is called by hand to keep CustomSet in
    // step.
    CustomChkBoxClick(index);
}

bool TCustomSelectForm::generateCustomOnlyTicked() const { return GenerateCustomCharactersOnly->isChecked(); }

// Only the tick changes here; CustomOnly follows it only when GenerateCustomCharactersOnlyClick
// runs.
void TCustomSelectForm::setGenerateCustomOnlyTicked(bool ticked) { GenerateCustomCharactersOnly->setChecked(ticked); }

}  // namespace tavo::selection
