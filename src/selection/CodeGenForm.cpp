/*
 * Runs the modeless Standard Group Selection dialog. Its click handlers edit working_, a copy of
 * eight CharacterSelection fields. Only OK writes that copy to the shared selection; Cancel,
 * Escape and the close box only hide the dialog. Open loads working_ from the live selection and
 * sets the controls, partly by calling click handlers, then reloads working_ so the handlers leave
 * nothing behind. The punctuation level buttons are LevelButtons: radio buttons that are not
 * auto-exclusive, reported to screen readers by their own accessibility factory.
 */
#include "selection/CodeGenForm.h"

#include "platform/desktop/BitButton.h"
#include "platform/desktop/HelpEngine.h"
#include "platform/desktop/HelpKey.h"
#include "platform/desktop/MessageBoxes.h"
#include "selection/SelectionDialog.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace tavo::selection {

using records::CharacterSelection;
using records::kBarredMode;
using records::kStandardMode;

namespace {

// Shown both by the F1 key installed in the constructor and by the Help button.
constexpr int kHelpTopic = 55;
const char* const kButtonHint = "Accept selections and return to TAVO's main window.";
const char* const kCancelHint = "Disregard selections and return to TAVO's main window.";

// These notices tell the user that OK committed the change but a custom or barred-only selection
// takes precedence over it.
const std::string kNoticeCustom = "Changes will not take effect until 'Custom Selection' \r\nis unchecked.";
const std::string kNoticeCustomAndBarred =
    "Changes will not take effect until 'Custom Selection' \r\nand 'Generate Barred Characters Only' are "
    "\r\nunchecked.";
const std::string kNoticeBarred = "Changes will not take effect until 'Generate Barred Characters Only' \r\nis "
                                  "unchecked.";

// Stacks the members vertically; the trailing stretch keeps them at the top when a neighbouring
// box is taller.
QGroupBox* groupOf(const char* title, std::initializer_list<QWidget*> members, QWidget* parent)
{
    auto* box = new QGroupBox(QString::fromLatin1(title), parent);
    auto* layout = new QVBoxLayout(box);
    for (QWidget* w : members)
        layout->addWidget(w);
    layout->addStretch();
    return box;
}

// Presents a LevelButton as a checkable radio button, whose checked state is read from the button
// each time.
class AccessibleLevelButton : public QAccessibleWidget {
public:
    explicit AccessibleLevelButton(LevelButton* button) : QAccessibleWidget(button, QAccessible::RadioButton) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        // Without an accessible name, the caption is spoken without its mnemonic marker, so
        // "Non&e" becomes "None".
        if (t == QAccessible::Name && button()->accessibleName().isEmpty())
            return QString(button()->text()).remove(u'&');
        return QAccessibleWidget::text(t);
    }
    // The single press action clicks the button, so the same click handlers run as for the mouse.
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction())
            button()->click();
    }

private:
    LevelButton* button() const { return static_cast<LevelButton*>(widget()); }
};

QAccessibleInterface* accessibleLevelButton(const QString& className, QObject* object)
{
    auto* button = qobject_cast<LevelButton*>(object);
    // Returns null for any other object so other factories can answer; the class name check admits
    // only LevelButton itself, not a subclass.
    if (button == nullptr || className != QLatin1String(LevelButton::staticMetaObject.className()))
        return nullptr;
    return new AccessibleLevelButton(button);
}

}  // namespace

LevelButton::LevelButton(const QString& text, QWidget* parent) : QRadioButton(text, parent)
{
    // The static initialiser runs once, on the first LevelButton constructed, so the factory is
    // installed only once.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&accessibleLevelButton);
        return true;
    }();
    (void)factoryInstalled;
}

// Copies exactly the fields the dialog edits; commitTo writes the same eight fields back and
// touches nothing else.
GroupFields GroupFields::from(const CharacterSelection& s)
{
    return {s.RandomCharacters, s.Letters,  s.Numbers,          s.Punctuation,
            s.PunctuationLevel, s.Prosigns, s.ProsignsComplete, s.NoPauseForUnrecognized};
}

void GroupFields::commitTo(CharacterSelection& s) const
{
    s.RandomCharacters = RandomCharacters;
    s.Prosigns = Prosigns;
    s.ProsignsComplete = ProsignsComplete;
    s.Letters = Letters;
    s.Numbers = Numbers;
    s.Punctuation = Punctuation;
    s.PunctuationLevel = PunctuationLevel;
    s.NoPauseForUnrecognized = NoPauseForUnrecognized;
}

TCodeGenForm::TCodeGenForm(CharacterSelection& selection, platform::MessageBoxes& boxes, platform::HelpEngine& help,
                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      selection_(selection),
      boxes_(boxes),
      help_(help)
{
    setWindowTitle(QStringLiteral("Standard - Group Selection"));
    // The dialog is modeless: the main window stays usable while it is open.
    setModal(false);
    buildControls();
    // Must come after buildControls, which creates the layout; the dialog then keeps the size its
    // layout asks for.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    platform::InstallHelpKey(*this, help_, kHelpTopic);
}

void TCodeGenForm::buildControls()
{
    RandomCharBtn = new QRadioButton(QStringLiteral("&Random characters"));
    CharFromKeybdBtn = new QRadioButton(QStringLiteral("Characters from &keyboard"));
    LetterCheckBox = new QCheckBox(QStringLiteral("Le&tters"));
    NumberCheckBox = new QCheckBox(QStringLiteral("&Numbers"));
    PunctuationCheckBox = new QCheckBox(QStringLiteral("P&unctuation"));
    NoPunctuationBtn = new LevelButton(QStringLiteral("Non&e"));
    CompletePunctuationBtn = new LevelButton(QStringLiteral("Co&mplete"));
    AbbrevPunctuationBtn = new LevelButton(QStringLiteral("A&bbreviated"));
    NoProsignBtn = new QRadioButton(QStringLiteral("None"));
    CompleteProsignBtn = new QRadioButton(QStringLiteral("Complete"));
    AbbrevProsignBtn = new QRadioButton(QStringLiteral("Abbre&viated"));
    SpeakerRadioButton = new QRadioButton(QStringLiteral("PC speaker"));
    SoundCardRadioButton = new QRadioButton(QStringLiteral("Sound card"));
    NoPauseCheckBox = new QCheckBox(QStringLiteral("&Don't pause for unrecognized characters"));
    const QStyle* st = style();
    OKBitBtn = platform::makeBitButton("&OK", kButtonHint, st->standardIcon(QStyle::SP_DialogOkButton), this);
    CancelBitBtn =
        platform::makeBitButton("&Cancel", kCancelHint, st->standardIcon(QStyle::SP_DialogCancelButton), this);
    HelpBitBtn = platform::makeBitButton("He&lp", "Help on Group Selection",
                                         st->standardIcon(QStyle::SP_DialogHelpButton), this);

    // The punctuation level buttons may all be clear for a moment (the check box decides), so their
    // exclusiveness is kept by hand.
    for (QRadioButton* b : {NoPunctuationBtn, CompletePunctuationBtn, AbbrevPunctuationBtn})
        b->setAutoExclusive(false);
    // The same captions stand under Punctuation and Prosigns: the description tells a screen reader which.
    for (QRadioButton* b : {NoPunctuationBtn, CompletePunctuationBtn, AbbrevPunctuationBtn})
        b->setAccessibleDescription(QStringLiteral("Punctuation level"));
    for (QRadioButton* b : {NoProsignBtn, CompleteProsignBtn, AbbrevProsignBtn})
        b->setAccessibleDescription(QStringLiteral("Prosign level"));
    // The output choice is fixed: PC speaker is checked and both buttons are disabled.
    SpeakerRadioButton->setChecked(true);
    SpeakerRadioButton->setEnabled(false);
    SoundCardRadioButton->setEnabled(false);

    auto* generation = groupOf("Character Generation", {RandomCharBtn, CharFromKeybdBtn}, this);
    auto* output = groupOf("Output", {SpeakerRadioButton, SoundCardRadioButton}, this);
    CharacterTypesGroup = groupOf("Character Types", {LetterCheckBox, NumberCheckBox, PunctuationCheckBox}, this);
    auto* punctuation = groupOf("Punctuation", {NoPunctuationBtn, CompletePunctuationBtn, AbbrevPunctuationBtn}, this);
    auto* prosigns = groupOf("Pro&signs", {NoProsignBtn, CompleteProsignBtn, AbbrevProsignBtn}, this);

    CharacterTypesPopup = new QMenu(this);
    Customselection1 = CharacterTypesPopup->addAction(QStringLiteral("&Custom selection"));
    // Stays disabled until setCustomSelectionOpener supplies a callable.
    Customselection1->setEnabled(false);
    CharacterTypesGroup->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(CharacterTypesGroup, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { CharacterTypesPopup->popup(CharacterTypesGroup->mapToGlobal(at)); });

    auto* extraSpaces = new QLabel(QStringLiteral("or extra spaces."));
    // The indent of indicator width plus 6 pixels aligns the continuation line under the check box
    // caption.
    extraSpaces->setIndent(NoPauseCheckBox->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6);

    auto* top = new QHBoxLayout;
    top->addWidget(generation, 2);
    top->addWidget(output, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(CharacterTypesGroup);
    middle->addWidget(punctuation);
    middle->addWidget(prosigns);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {OKBitBtn, CancelBitBtn, HelpBitBtn})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(middle);
    main->addWidget(NoPauseCheckBox);
    main->addWidget(extraSpaces);
    main->addSpacing(6);
    main->addLayout(buttons);

    // With the other buttons not auto-default, Enter always triggers OK.
    OKBitBtn->setDefault(true);
    CancelBitBtn->setAutoDefault(false);
    HelpBitBtn->setAutoDefault(false);

    // Handlers are tied to clicked, not toggled, so setChecked in Open fires none of them; Open
    // calls the few it needs directly.
    connect(RandomCharBtn, &QAbstractButton::clicked, this, [this] { RandomCharBtnClick(); });
    connect(CharFromKeybdBtn, &QAbstractButton::clicked, this, [this] { CharFromKeybdBtnClick(); });
    connect(LetterCheckBox, &QAbstractButton::clicked, this, [this] { LetterCheckBoxClick(); });
    connect(NumberCheckBox, &QAbstractButton::clicked, this, [this] { NumberCheckBoxClick(); });
    connect(PunctuationCheckBox, &QAbstractButton::clicked, this, [this] { PunctuationCheckBoxClick(); });
    connect(NoPunctuationBtn, &QAbstractButton::clicked, this, [this] { NoPunctuationBtnClick(); });
    connect(CompletePunctuationBtn, &QAbstractButton::clicked, this, [this] { CompletePunctuationBtnClick(); });
    connect(AbbrevPunctuationBtn, &QAbstractButton::clicked, this, [this] { AbbrevPunctuationBtnClick(); });
    connect(NoProsignBtn, &QAbstractButton::clicked, this, [this] { NoProsignBtnClick(); });
    connect(CompleteProsignBtn, &QAbstractButton::clicked, this, [this] { CompleteProsignBtnClick(); });
    connect(AbbrevProsignBtn, &QAbstractButton::clicked, this, [this] { AbbrevProsignBtnClick(); });
    connect(NoPauseCheckBox, &QAbstractButton::clicked, this, [this] { NoPauseCheckBoxClick(); });
    connect(OKBitBtn, &QAbstractButton::clicked, this, [this] { OKBitBtnClick(); });
    connect(CancelBitBtn, &QAbstractButton::clicked, this, [this] { CancelBitBtnClick(); });
    connect(HelpBitBtn, &QAbstractButton::clicked, this, [this] { HelpBitBtnClick(); });
    connect(Customselection1, &QAction::triggered, this, [this] { Customselection1Click(); });
}

void TCodeGenForm::Open()
{
    ShowInFront(*this, placed_);
    OKBitBtn->setFocus();

    const CharacterSelection& live = selection_;
    // working_ is loaded first because setPunctuationBox and selectPunctuationLevel write into it
    // through click handlers.
    working_ = GroupFields::from(live);
    (live.RandomCharacters == 1 ? RandomCharBtn : CharFromKeybdBtn)->setChecked(true);
    // Prosigns 1 selects Complete or Abbreviated by ProsignsComplete; any other value selects
    // None.
    if (live.Prosigns == 1) {
        (live.ProsignsComplete == 1 ? CompleteProsignBtn : AbbrevProsignBtn)->setChecked(true);
    } else {
        NoProsignBtn->setChecked(true);
    }
    // This enables or disables the level buttons before a level is chosen.
    setPunctuationBox(live.Punctuation == 1);
    if (live.Punctuation == 1) {
        // 'c' counts as complete here as it does in the generator, so reopening never lowers the level.
        const bool complete = live.PunctuationLevel == 'C' || live.PunctuationLevel == 'c';
        selectPunctuationLevel(complete ? CompletePunctuationBtn : AbbrevPunctuationBtn);
    }
    LetterCheckBox->setChecked(live.Letters == 1);
    NumberCheckBox->setChecked(live.Numbers == 1);
    NoPauseCheckBox->setChecked(live.NoPauseForUnrecognized == 1);
    // The reload discards what the handlers wrote. Example: a live level of 'c' checks Complete,
    // and CompletePunctuationBtnClick writes 'C'; the reload restores 'c'.
    working_ = GroupFields::from(live);
}

void TCodeGenForm::RandomCharBtnClick() { working_.RandomCharacters = 1; }
void TCodeGenForm::CharFromKeybdBtnClick() { working_.RandomCharacters = 0; }
// Reads the box after the click has flipped it.
void TCodeGenForm::LetterCheckBoxClick() { working_.Letters = LetterCheckBox->isChecked() ? 1 : 0; }
void TCodeGenForm::NumberCheckBoxClick() { working_.Numbers = NumberCheckBox->isChecked() ? 1 : 0; }
void TCodeGenForm::NoPauseCheckBoxClick() { working_.NoPauseForUnrecognized = NoPauseCheckBox->isChecked() ? 1 : 0; }

void TCodeGenForm::PunctuationCheckBoxClick()
{
    // Ticking disables None and enables the levels. Abbreviated becomes the default only when
    // neither level is checked. Because unticking clears both levels, untick followed by tick
    // always lands on 'A'.
    if (PunctuationCheckBox->isChecked()) {
        NoPunctuationBtn->setChecked(false);
        NoPunctuationBtn->setEnabled(false);
        working_.Punctuation = 1;
        CompletePunctuationBtn->setEnabled(true);
        AbbrevPunctuationBtn->setEnabled(true);
        if (!CompletePunctuationBtn->isChecked() && !AbbrevPunctuationBtn->isChecked()) {
            AbbrevPunctuationBtn->setChecked(true);
            working_.PunctuationLevel = 'A';
        }
    } else {
        NoPunctuationBtn->setEnabled(true);
        NoPunctuationBtn->setChecked(true);
        working_.Punctuation = 0;
        for (QRadioButton* b : {CompletePunctuationBtn, AbbrevPunctuationBtn}) {
            b->setChecked(false);
            b->setEnabled(false);
        }
    }
}

void TCodeGenForm::NoPunctuationBtnClick()
{
    // With auto-exclusiveness off, a click on a checked button would uncheck it, so the mark is
    // put back.
    NoPunctuationBtn->setChecked(true);  // it only shows that punctuation is off
}

void TCodeGenForm::CompletePunctuationBtnClick()
{
    // Exclusiveness between the two levels is kept here by hand.
    CompletePunctuationBtn->setChecked(true);
    AbbrevPunctuationBtn->setChecked(false);
    working_.Punctuation = 1;
    working_.PunctuationLevel = 'C';
}

void TCodeGenForm::AbbrevPunctuationBtnClick()
{
    AbbrevPunctuationBtn->setChecked(true);
    CompletePunctuationBtn->setChecked(false);
    working_.Punctuation = 1;
    working_.PunctuationLevel = 'A';
}

// ProsignsComplete is left as it was; only Prosigns turns the prosigns off.
void TCodeGenForm::NoProsignBtnClick() { working_.Prosigns = 0; }

void TCodeGenForm::CompleteProsignBtnClick()
{
    working_.Prosigns = 1;
    working_.ProsignsComplete = 1;
}

void TCodeGenForm::AbbrevProsignBtnClick()
{
    working_.Prosigns = 1;
    working_.ProsignsComplete = 0;
}

void TCodeGenForm::OKBitBtnClick()
{
    CharacterSelection& s = selection_;
    // The barred mode is kept; any other mode becomes the standard mode before the fields are
    // written.
    if (s.CharacterMode != kBarredMode)
        s.CharacterMode = std::string{kStandardMode};
    working_.commitTo(s);

    // Custom selection plus barred-only gives the combined notice, either one alone gives its own
    // notice, and neither gives none; in every case the fields are already committed.
    const std::string* notice = nullptr;
    if (s.CustomSelected == 1)
        notice = s.BarredOnly == 1 ? &kNoticeCustomAndBarred : &kNoticeCustom;
    else if (s.BarredOnly == 1)
        notice = &kNoticeBarred;
    if (notice != nullptr) {
        boxes_.beep();
        boxes_.information(*notice);
    }
    hide();
}

void TCodeGenForm::CancelBitBtnClick() { hide(); }

void TCodeGenForm::HelpBitBtnClick() { help_.showTopic(kHelpTopic); }

// Passing an empty function disables the menu item again.
void TCodeGenForm::setCustomSelectionOpener(std::function<void()> opener)
{
    customSelectionOpener_ = std::move(opener);
    Customselection1->setEnabled(static_cast<bool>(customSelectionOpener_));
}

void TCodeGenForm::Customselection1Click()
{
    // The dialog hides before the opener runs; with no opener the click only hides it.
    hide();
    if (customSelectionOpener_)
        customSelectionOpener_();
}

// Escape and the close box end here, so they hide without committing; working_ is reloaded at the
// next Open.
void TCodeGenForm::reject() { CancelBitBtnClick(); }

void TCodeGenForm::setPunctuationBox(bool ticked)
{
    PunctuationCheckBox->setChecked(ticked);
    // setChecked emits no clicked signal, so the handler is called by hand to enable the level
    // buttons and update working_.
    PunctuationCheckBoxClick();
}

void TCodeGenForm::selectPunctuationLevel(QRadioButton* chosen)
{
    // Any button other than Complete is treated as Abbreviated.
    if (chosen == CompletePunctuationBtn)
        CompletePunctuationBtnClick();
    else
        AbbrevPunctuationBtnClick();
}

}  // namespace tavo::selection
