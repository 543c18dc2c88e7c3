/*
 * A non-modal dialog whose nine rows, each a field with up and down arrows, edit the working copy
 * TimingState::DialogAttributes as laid out in kRowSpecs. Every text change is parsed straight
 * into that copy; typing in a row or spinning it may also set or clear the hand-edited durations
 * flag and the custom timing mark, as that row's spec says. OK checks the ranges, copies the
 * working copy into Live and derives the timing there. Test checks the ranges, derives the working
 * copy, shows the derived values, sounds "ABC DEF" with them as Live, then puts the earlier Live
 * back; saved_ and testDepth_ make that restore hold when Test or OK is pressed while a Test is
 * still sounding. CodeAttributesCommand builds the form on first use and after that only reopens
 * it.
 */
#include "engine/CodeAttrForm.h"

#include "platform/desktop/BitButton.h"
#include "platform/desktop/DesktopWindows.h"

#include "engine/CharacterSender.h"
#include "engine/CodeEngine.h"
#include "platform/desktop/HelpEngine.h"
#include "platform/desktop/HelpKey.h"
#include "platform/desktop/Services.h"
#include "records/RunState.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace tavo::engine {

using records::CodeAttributes;
using records::DelayFactor;
using records::DeriveTiming;
using records::TestForValidRanges;
using records::TimingState;

namespace {

// Shared by the Help button and the help key so that both open the same topic.
constexpr int kHelpTopic = 8;
// The letters are sounded with character gaps between them, and the space becomes a word gap, in
// SendTestSequence.
constexpr std::string_view kTestText = "ABC DEF";

// What editing a row does to the timing mode: the hand-edited durations flag and the custom timing mark of
// DialogAttributes.
enum class Flag { Keep, Clear, Set };
// Keep leaves a flag as it is; Clear and Set assign false and true (see apply).
struct ModeChange {
    Flag durationsEdited;
    Flag customTiming;
};

// A row's position in kRowSpecs is its Row value, because buildControls casts the loop index to
// Row and every later lookup indexes by Row.
struct RowSpec {
    const char* name;  // of the row's field and arrows
    const char* label;
    // A value of 0 leaves the field's default maximum length.
    int maxLength;  // 0: none
    int minimum;
    int maximum;
    // A pointer to a member of CodeAttributes, read and written as dialog.*field.
    std::int16_t CodeAttributes::*field;  // null for the delay, which is a real
    ModeChange typed;
    ModeChange spun;
};

// Editing a speed clears both flags; element rows set both; gap rows set the durations flag but
// leave the custom timing mark.
constexpr ModeChange kSpeeds{Flag::Clear, Flag::Clear};
constexpr ModeChange kNone{Flag::Keep, Flag::Keep};
constexpr ModeChange kElements{Flag::Set, Flag::Set};
constexpr ModeChange kGaps{Flag::Set, Flag::Keep};

// The labels carry '&' access keys and dotted leaders; buildControls cuts the accessible name off
// after the closing parenthesis. For the delay row, minimum and maximum bound the whole-number
// spin.
const std::array<RowSpec, 9> kRowSpecs{{
    {"CodeSpeed", "Code sp&eed (3-50) ................................", 3, 3, 50, &CodeAttributes::CodeSpeed, kSpeeds,
     kSpeeds},
    {"CharSpeed", "C&haracter speed (10-50) .......................", 3, 10, 50, &CodeAttributes::CharSpeed, kSpeeds,
     kSpeeds},
    {"DelayForFastCPU", "Dela&y for fast CPU (1.0-10.0) ................", 0, 1, 10, nullptr, kNone, kNone},
    {"FreqOfTone",
     "&Frequency of tone (100-1000) ...............",
     5,
     100,
     1000,
     &CodeAttributes::FreqOfTone,
     kNone,
     {Flag::Clear, Flag::Keep}},
    {"DurationOfDots", "D&uration of dots (10-500) ......................", 0, 10, 500, &CodeAttributes::DurationOfDots,
     kElements, kElements},
    {"DurationOfDashes", "Duration of d&ashes (30-1500) ...............", 0, 30, 1500,
     &CodeAttributes::DurationOfDashes, kElements, kElements},
    {"PauseAfterDotsDashes", "&Pause after dots/dashes (10-500) ........", 0, 10, 500,
     &CodeAttributes::PauseAfterDotsDashes, kElements, kElements},
    {"PauseBetweenCharacters", "Pause between cha&racters (20-4000) ...", 0, 20, 4000,
     &CodeAttributes::PauseBetweenCharacters, kGaps, kGaps},
    {"PauseBetweenWords", "Pause between &words (60-6000) ..........", 0, 60, 6000, &CodeAttributes::PauseBetweenWords,
     kGaps, kGaps},
}};

std::size_t firstNonBlank(const std::string& s)
{
    // A text of blanks only returns s.size(), which the readers below treat as no number and read
    // as 0.
    const std::size_t at = s.find_first_not_of(" \t");
    return at == std::string::npos ? s.size() : at;
}

// A whole number as the fields read it: leading blanks, an optional sign, digits and nothing else; any other
// text reads as 0. Numbers beyond the 16-bit range saturate, which every range check then rejects.
int readWholeNumber(const QString& text)
{
    // Each non-ASCII character becomes bytes that are not digits, so such a text reads as 0.
    // Examples: "  +12" gives 12, "12a" gives 0 (from_chars stops before the end), "-" gives 0 and
    // "99999" gives 32767.
    const std::string s = text.toStdString();
    std::size_t at = firstNonBlank(s);
    // The sign is taken and skipped by hand because from_chars does not accept '+'. The magnitude
    // is capped at 32768 so that "-40000" still reaches -32768 after the negation and the clamp.
    const bool negative = at < s.size() && s[at] == '-';
    if (at < s.size() && (s[at] == '-' || s[at] == '+'))
        ++at;
    if (at == s.size() || s[at] < '0' || s[at] > '9')
        return 0;
    long long value = 0;
    const auto [end, error] = std::from_chars(s.data() + at, s.data() + s.size(), value);
    if (end != s.data() + s.size())
        return 0;
    // On an out-of-range result from_chars leaves value unchanged (still 0), so value is set here
    // to make the number saturate rather than read as 0.
    if (error == std::errc::result_out_of_range)
        value = std::numeric_limits<long long>::max();
    value = std::min<long long>(value, std::numeric_limits<std::int16_t>::max() + 1LL);
    return static_cast<int>(std::clamp<long long>(negative ? -value : value, std::numeric_limits<std::int16_t>::min(),
                                                  std::numeric_limits<std::int16_t>::max()));
}

// A decimal real as the delay field reads it; any other text reads as 0. Huge values are capped far beyond
// the range check so that nothing downstream meets an infinity.
long double readReal(const QString& text)
{
    constexpr long double kCap = 1e9L;
    const std::string s = text.toStdString();
    // Same shape as readWholeNumber, but a leading '.' is allowed, so ".5" reads as 0.5; "1e999"
    // is out of range and reads as 1e9.
    std::size_t at = firstNonBlank(s);
    const bool negative = at < s.size() && s[at] == '-';
    if (at < s.size() && (s[at] == '-' || s[at] == '+'))
        ++at;
    if (at == s.size() || !((s[at] >= '0' && s[at] <= '9') || s[at] == '.'))
        return 0.0L;
    long double value = 0.0L;
    const auto [end, error] = std::from_chars(s.data() + at, s.data() + s.size(), value);
    if (end != s.data() + s.size())
        return 0.0L;
    if (error == std::errc::result_out_of_range)
        value = kCap;  // far out of range either way
    value = std::min(value, kCap);
    return negative ? -value : value;
}

// One decimal always, so a delay of 3 shows as "3.0".
QString delayText(long double value) { return QString::number(static_cast<double>(value), 'f', 1); }

void apply(const ModeChange& change, TimingState& timing)
{
    if (change.durationsEdited != Flag::Keep)
        timing.DurationsEdited = change.durationsEdited == Flag::Set;
    if (change.customTiming != Flag::Keep)
        timing.DialogAttributes.CustomTiming = change.customTiming == Flag::Set;
}

}  // namespace

// The two stacked arrows repeat while they are held, each repeat emitting clicked. NoFocus keeps
// the keyboard focus in the row's field.
TSpinButton::TSpinButton(QWidget* parent) : QWidget(parent)
{
    UpButton = new QToolButton(this);
    DownButton = new QToolButton(this);
    UpButton->setObjectName(QStringLiteral("UpButton"));
    DownButton->setObjectName(QStringLiteral("DownButton"));
    UpButton->setArrowType(Qt::UpArrow);
    DownButton->setArrowType(Qt::DownArrow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* b : {UpButton, DownButton}) {
        b->setFixedSize(16, 11);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        layout->addWidget(b);
    }
}

// saved_ starts equal to Live so that committed() has a value before any Test has run. The fixed
// size is at least 408 by 429 and grows to the layout's size hint.
TCodeAttrForm::TCodeAttrForm(TimingState& timing, records::RunState& run, CodeEngine& engine,
                             platform::Services& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      timing_(timing),
      run_(run),
      engine_(engine),
      services_(services),
      saved_(timing.Live)
{
    setWindowTitle(QStringLiteral("Code Attributes"));
    setModal(false);
    buildControls();
    // The size it was drawn at, grown where the desktop's font is larger (a large system font for low vision)
    // so that every label and button shows whole.
    setFixedSize(QSize(408, 429).expandedTo(sizeHint()));
}

void TCodeAttrForm::buildControls()
{
    auto* group = new QGroupBox(QStringLiteral("Code Attributes"));
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(6);
    for (int row = 0; row < kRows; ++row) {
        const RowSpec& rowSpec = kRowSpecs[static_cast<std::size_t>(row)];
        auto* label = new QLabel(QString::fromLatin1(rowSpec.label), group);
        if (row == PauseWords) {
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
        }
        auto* edit = new QLineEdit(group);
        edit->setObjectName(QString::fromLatin1(rowSpec.name) + "Edit");
        // The longest value in range ("1000", "10.0") whole in the font used.
        edit->setFixedSize(QSize(42, 22).expandedTo(QSize(
            edit->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8, edit->minimumSizeHint().height())));
        if (rowSpec.maxLength > 0)
            edit->setMaxLength(rowSpec.maxLength);
        auto* spinButton = new TSpinButton(group);
        spinButton->setObjectName(QString::fromLatin1(rowSpec.name) + "SpinButton");
        // The label is the field's buddy, so that its access key reaches the field and a screen reader reads the
        // field with its label and range (without the dotted leader).
        label->setBuddy(edit);
        // For example, "Code sp&eed (3-50) ....." becomes "Code speed (3-50)". Every label
        // contains ')', so the cut never leaves an empty name.
        QString spoken = label->text().remove(u'&');
        spoken.truncate(spoken.lastIndexOf(u')') + 1);
        edit->setAccessibleName(spoken);
        // A screen reader reads the field by its label (the buddy relation) rather than by the field's own name,
        // so the label says the same.
        label->setAccessibleName(spoken);
        spinButton->UpButton->setAccessibleName(QStringLiteral("Increase ") + spoken);
        spinButton->DownButton->setAccessibleName(QStringLiteral("Decrease ") + spoken);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(spinButton, row, 2);
        rows_[static_cast<std::size_t>(row)] = {edit, spinButton};

        const Row r = static_cast<Row>(row);
        // textChanged fires for program-set text too; editChanged tells the two apart by
        // isModified.
        connect(edit, &QLineEdit::textChanged, this, [this, r] { editChanged(r); });
        connect(spinButton->DownButton, &QToolButton::clicked, this, [this, r] { spin(r, -1); });
        connect(spinButton->UpButton, &QToolButton::clicked, this, [this, r] { spin(r, +1); });
    }
    auto* panel = new QFrame;
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(group);

    QStyle* st = style();
    using platform::makeBitButton;
    OKBitBtn = makeBitButton("&OK", "Accept selections and return to TAVO's main window.",
                             st->standardIcon(QStyle::SP_DialogOkButton), this);
    CancelBitBtn = makeBitButton("&Cancel", "Disregard selections and return to TAVO's main window.",
                                 st->standardIcon(QStyle::SP_DialogCancelButton), this);
    HelpBitBtn = makeBitButton("He&lp", "Help on Code Attributes", st->standardIcon(QStyle::SP_DialogHelpButton), this);
    TestBitBtn = makeBitButton("&Test", "Update selections and send in code the string \"ABC DEF\".",
                               st->standardIcon(QStyle::SP_MediaPlay), this);
    // Being the default button, Test runs when Enter is pressed in a field.
    TestBitBtn->setDefault(true);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {OKBitBtn, CancelBitBtn, HelpBitBtn, TestBitBtn})
        buttons->addWidget(b);

    auto* main = new QVBoxLayout(this);
    main->addWidget(panel);
    main->addLayout(buttons);

    connect(OKBitBtn, &QPushButton::clicked, this, [this] { OKBitBtnClick(); });
    connect(CancelBitBtn, &QPushButton::clicked, this, [this] { CancelBitBtnClick(); });
    connect(HelpBitBtn, &QPushButton::clicked, this, [this] { HelpBitBtnClick(); });
    connect(TestBitBtn, &QPushButton::clicked, this, [this] { TestBitBtnClickClick(); });
    platform::InstallHelpKey(*this, services_.help, kHelpTopic);
}

// While a Test is sounding, Live holds the test values, so the committed values are the copy in
// saved_.
const CodeAttributes& TCodeAttrForm::committed() const { return testDepth_ > 0 ? saved_ : timing_.Live; }

void TCodeAttrForm::Open()
{
    // Centred only on the first Open; later opens keep wherever the user moved the dialog.
    if (!placed_) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        placed_ = true;
    }
    platform::BringToFront(*this);
    OKBitBtn->setFocus();

    const CodeAttributes from = committed();
    display(CodeSpeed, from);
    // Taken from the committed values, so a custom mark left by an edit that was never accepted is
    // dropped. DurationsEdited is forced on for custom timing but is not cleared otherwise.
    timing_.DialogAttributes.CustomTiming = from.CustomTiming;
    showCustomTiming(from.CustomTiming);
    if (from.CustomTiming)
        timing_.DurationsEdited = true;
    for (Row row : {CharSpeed, Delay, Frequency, Dots, Dashes, PauseAfter, PauseChars, PauseWords})
        display(row, from);
}

void TCodeAttrForm::display(Row row, const CodeAttributes& from)
{
    const RowSpec& rowSpec = kRowSpecs[row];
    QLineEdit* edit = rows_[row].edit;
    // QLineEdit::setText clears the modified flag, so the editChanged call below stores the value
    // without changing either mode flag.
    edit->setText(rowSpec.field ? QString::number(from.*rowSpec.field) : delayText(from.DelayForFastCPU.value()));
    editChanged(row);  // also when the text was already there; a text set by the program is not typed
}

void TCodeAttrForm::editChanged(Row row)
{
    const RowSpec& rowSpec = kRowSpecs[row];
    const QLineEdit* edit = rows_[row].edit;
    CodeAttributes& dialog = timing_.DialogAttributes;
    // Every change is stored, even out of range or unreadable (which reads as 0); ranges are
    // checked only by OK and Test.
    if (rowSpec.field)
        dialog.*rowSpec.field = static_cast<std::int16_t>(readWholeNumber(edit->text()));
    else
        dialog.DelayForFastCPU = DelayFactor::fromValue(readReal(edit->text()));
    if (edit->isModified())
        apply(rowSpec.typed, timing_);
}

void TCodeAttrForm::spin(Row row, int step)
{
    const RowSpec& rowSpec = kRowSpecs[row];
    CodeAttributes& dialog = timing_.DialogAttributes;
    // The step starts from the field's text, not the stored value. Example: Code speed 3 stepped
    // down gives 2, which is below 3 and wraps to 50; a text "abc" stepped up gives 1, which wraps
    // to the minimum 3.
    const QString text = rows_[row].edit->text();
    int v = 0;
    long double current = 0;
    if (rowSpec.field) {
        v = readWholeNumber(text) + step;
        current = dialog.*rowSpec.field;
    } else {
        // The delay steps in whole numbers: 2.5 rounds to 2 (ties to even) before the step.
        v = static_cast<int>(std::nearbyint(readReal(text))) + step;
        current = dialog.DelayForFastCPU.value();
    }
    // Compares the unwrapped new value with the stored one, so the row's spun ModeChange is
    // applied whenever the step changes the number.
    if (static_cast<long double>(v) != current)
        apply(rowSpec.spun, timing_);
    if (v < rowSpec.minimum || v > rowSpec.maximum)
        v = step < 0 ? rowSpec.maximum : rowSpec.minimum;
    if (rowSpec.field)
        dialog.*rowSpec.field = static_cast<std::int16_t>(v);
    else
        dialog.DelayForFastCPU = DelayFactor::fromValue(v);
    // display sets the text as program-set, so the change applied above is the only flag change a
    // spin makes.
    display(row, dialog);
}

void TCodeAttrForm::showCustomTiming(bool custom)
{
    // Greys the character speed text when custom timing is marked; the field stays editable.
    QLineEdit* charSpeed = rows_[CharSpeed].edit;
    QPalette palette = charSpeed->palette();
    palette.setColor(QPalette::Text, custom ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::black));
    charSpeed->setPalette(palette);
}

void TCodeAttrForm::OKBitBtnClick()
{
    // A true result means a value is out of range: nothing is committed and the dialog stays open.
    if (TestForValidRanges(timing_.DialogAttributes, services_.boxes))
        return;
    CodeAttributes& live = timing_.Live;
    live = timing_.DialogAttributes;
    DeriveTiming(live, timing_.DurationsEdited);
    // OK pressed while a Test is sounding: the Test's final restore of Live then puts back this
    // commit, not the values from before it.
    if (testDepth_ > 0)
        saved_ = live;  // what the sounding Test puts back is now this commit
    showCustomTiming(timing_.DialogAttributes.CustomTiming);
    hide();
}

void TCodeAttrForm::CancelBitBtnClick() { hide(); }

void TCodeAttrForm::HelpBitBtnClick() { services_.help.showTopic(kHelpTopic); }

void TCodeAttrForm::TestBitBtnClickClick()
{
    CodeAttributes& dialog = timing_.DialogAttributes;
    if (TestForValidRanges(dialog, services_.boxes))
        return;
    run_.InProsign = false;
    // Only the outermost Test saves Live. A Test started inside another one's sound keeps the
    // first saved values, so the final restore returns to what was committed.
    if (testDepth_ == 0) {
        saved_ = timing_.Live;
        showCustomTiming(saved_.CustomTiming);
    }

    // Derived on the working copy so that the fields show the derived values. Only the derived
    // rows are redisplayed; the delay and frequency rows keep their text.
    DeriveTiming(dialog, timing_.DurationsEdited);
    const CodeAttributes completed = dialog;
    display(CodeSpeed, completed);
    showCustomTiming(completed.CustomTiming);
    for (Row row : {CharSpeed, Dots, Dashes, PauseAfter, PauseChars, PauseWords})
        display(row, completed);

    // The test values are Live only while the sequence sounds; afterwards Live is restored from
    // saved_, so only OK commits them.
    timing_.Live = completed;
    ++testDepth_;
    SendTestSequence();
    --testDepth_;
    timing_.Live = saved_;
}

void TCodeAttrForm::SendTestSequence()
{
    // "ABC DEF" sounds as A, gap, B, gap, C, word gap, D, gap, E, gap, F; no character gap is sent
    // before the space. Every letter here has a pattern, so value_or is never used.
    for (std::size_t i = 0; i < kTestText.size(); ++i) {
        const char c = kTestText[i];
        if (c == ' ') {
            engine_.WordGap();
            continue;
        }
        for (char element : StandardPattern(static_cast<std::uint8_t>(c)).value_or(""))
            element == '.' ? engine_.SendDot() : engine_.SendDash();
        if (i + 1 < kTestText.size() && kTestText[i + 1] != ' ')
            engine_.CharacterGap();
    }
}

// Escape goes through Cancel: the dialog hides and Live stays as it was.
void TCodeAttrForm::reject() { CancelBitBtnClick(); }

void TCodeAttrForm::closeEvent(QCloseEvent* event)
{
    // The edits stay in DialogAttributes until the next Open refills the rows from the committed
    // values.
    event->accept();  // hidden, nothing else changes
}

CodeAttributesCommand::CodeAttributesCommand(TimingState& timing, records::RunState& run, CodeEngine& engine,
                                             platform::Services& services, QWidget* dialogParent)
    : timing_(timing), run_(run), engine_(engine), services_(services), dialogParent_(dialogParent)
{
}

// The form was created with dialogParent_ as its parent but is deleted here explicitly.
CodeAttributesCommand::~CodeAttributesCommand() { delete form_.data(); }

void CodeAttributesCommand::Codeattributes1Click()
{
    // Built once and reused, so the dialog's position and placed_ carry over from one open to the
    // next.
    if (!form_)
        form_ = new TCodeAttrForm(timing_, run_, engine_, services_, dialogParent_);
    form_->Open();
}

}  // namespace tavo::engine
