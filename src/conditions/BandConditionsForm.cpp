/*
 * Edits the band conditions in a modeless dialog and owns them for the whole run through
 * BandConditionsCommand. The form builds its controls once from NumberSettings(), FistProfiles()
 * and the switch tables. display() copies the committed conditions into the controls, and read()
 * parses them back, stopping at the first field out of range. commit() then stores the result in
 * the command's committed conditions, hands it to the apply hook and saves it through SaveAndSync.
 * Preview reads the fields the same way but only passes them to the preview hook. SoundPreviewText
 * keys the preview call through a code engine when no mixer is involved.
 */
#include "conditions/BandConditionsForm.h"

#include "conditions/ConditionsSettings.h"
#include "engine/CharacterSender.h"
#include "engine/CodeEngine.h"
#include "platform/desktop/BitButton.h"
#include "platform/files/Cp1252.h"
#include "platform/desktop/DesktopWindows.h"
#include "platform/desktop/HelpEngine.h"
#include "platform/desktop/HelpKey.h"
#include "platform/desktop/MessageBoxes.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace tavo::conditions {
namespace {

// The index of each number in NumberSettings(), in the window's order.
enum Number {
    NoiseSnr,
    NoiseBandwidth,
    FadingRate,
    FadingDepth,
    StaticRate,
    StaticLevel,
    InterferenceStations,
    Station1Offset,
    Station1Level,
    Station1Speed,
    // Stations 2 and 3 fill indices 10 to 15, since station s (0 to 2) and column c sit at 7 + 3s
    // + c. The fist numbers therefore start at 16, and kNumbers comes to 19, the size of edits_.
    FistJitter = 16,
    FistDahWeight,
    FistSpaceVariance,
    kNumbers
};
// The columns of each station in the table, and the stride between stations in Number.
constexpr int kStationNumbers = 3;  // offset, level, speed

// Indexes switches_, kSwitchNames, kSwitchCaptions and switchOf alike, so these must stay in the
// same order.
enum Switch { Noise, Fading, Static, Interference, Fist, kSwitches };

constexpr std::array<const char*, kSwitches> kSwitchNames{"NoiseOn", "FadingOn", "StaticOn", "InterferenceOn",
                                                          "FistOn"};
constexpr std::array<const char*, kSwitches> kSwitchCaptions{"&Noise", "Fading (&QSB)", "&Static (QRN)",
                                                             "&Interference (QRM)", "Fis&t"};

// Returns a reference, so display() reads and read() writes the on flags through the same mapping;
// any index past Interference lands on the fist.
bool& switchOf(BandConditions& c, int which)
{
    switch (which) {
    case Noise: return c.noise.on;
    case Fading: return c.fading.on;
    case Static: return c.statics.on;
    case Interference: return c.interference.on;
    default: return c.fist.on;
    }
}

// A station's position here is its combo box index: display() looks the text up here, and read()
// indexes back into it.
constexpr std::array<InterferingStation::Text, 3> kTexts{
    InterferingStation::Text::CqCalls, InterferingStation::Text::Callsigns, InterferingStation::Text::Words};

// Builds e.g. "&Rate" followed by " (", RangeText of the setting and ")", so each label shows the
// range that read() enforces.
QString labelText(const char* caption, const NumberSetting& setting)
{
    return QString::fromLatin1(caption) + QStringLiteral(" (") + QString::fromStdString(RangeText(setting)) + ')';
}

}  // namespace

// Spaces become word gaps, and a character gap goes only between two adjacent non-space
// characters. For "AB C" it sends A, a character gap, B, a word gap, C, with no trailing gap. A
// character with no standard pattern sends nothing.
void SoundPreviewText(engine::CodeEngine& engine)
{
    for (std::size_t i = 0; i < kPreviewText.size(); ++i) {
        const char c = kPreviewText[i];
        if (c == ' ') {
            engine.WordGap();
            continue;
        }
        // Any element other than '.' is sent as a dash.
        for (char element : engine::StandardPattern(static_cast<std::uint8_t>(c)).value_or(""))
            element == '.' ? engine.SendDot() : engine.SendDash();
        if (i + 1 < kPreviewText.size() && kPreviewText[i + 1] != ' ')
            engine.CharacterGap();
    }
}

// sync() forces the write, so status() reports whether the file was really written rather than
// just the in-memory state.
std::string SaveAndSync(QSettings& settings, const BandConditions& conditions)
{
    SaveBandConditions(settings, conditions);
    settings.sync();
    switch (settings.status()) {
    case QSettings::NoError: return {};
    case QSettings::AccessError:
        return "The band conditions could not be saved in " + platform::fromQString(settings.fileName()) +
               ": the file or its folder cannot be written. They apply until the program ends.";
    // A format error leaves the switch and gets the shared message below.
    case QSettings::FormatError: break;
    }
    return "The band conditions could not be saved in " + platform::fromQString(settings.fileName()) +
           ": the file is not in the form of a configuration file. They apply until the program ends.";
}

// Keeps references to the command's committed conditions and hooks, so the command has to outlive
// the form; its destructor deletes it.
TBandConditionsForm::TBandConditionsForm(BandConditions& committed, platform::MessageBoxes& boxes,
                                         platform::HelpEngine& help, const BandConditionsHooks& hooks, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      committed_(committed),
      boxes_(boxes),
      help_(help),
      hooks_(hooks)
{
    setWindowTitle(QStringLiteral("Band Conditions"));
    // Modeless, so the main window keeps working while a preview sounds through the engine's
    // waits.
    setModal(false);
    buildControls();
}

// makeFields() must run first, because the sections place edits_ and switches_. The sections also
// create profile_ and stationText_, which setReadingOrder() and connectControls() use afterwards.
void TBandConditionsForm::buildControls()
{
    makeFields();
    QGroupBox* noise = noiseSection();
    QGroupBox* fading = fadingSection();
    QGroupBox* statics = staticSection();
    QGroupBox* fist = fistSection();
    QGroupBox* interference = interferenceSection();
    makeButtons();

    auto* left = new QVBoxLayout;
    left->addWidget(noise);
    left->addWidget(fading);
    left->addWidget(statics);
    auto* right = new QVBoxLayout;
    right->addWidget(interference);
    right->addWidget(fist);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {OKBitBtn, CancelBitBtn, ApplyBitBtn, PreviewBitBtn, HelpBitBtn})
        buttons->addWidget(b);
    auto* main = new QVBoxLayout(this);
    main->addLayout(columns);
    main->addLayout(buttons);
    // As large as the fonts need and no larger: nothing to gain from stretching it.
    main->setSizeConstraint(QLayout::SetFixedSize);

    setReadingOrder();
    connectControls();
    platform::InstallHelpKey(*this, help_, kHelpTopic);
}

// One edit per NumberSettings() entry, in that order, so edits_[i] always matches numbers[i] in
// display() and read().
void TBandConditionsForm::makeFields()
{
    const std::span<const NumberSetting> numbers = NumberSettings();
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(numbers[i].name) + "Edit");
        edit->setMaxLength(12);
        // Wide enough for a signed four-digit value with two decimals, plus a margin of 12 pixels.
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-0000.00")) + 12);
        edits_[i] = edit;
    }
    for (int i = 0; i < kSwitches; ++i) {
        auto* box = new QCheckBox(QString::fromLatin1(kSwitchCaptions[static_cast<std::size_t>(i)]), this);
        box->setObjectName(QString::fromLatin1(kSwitchNames[static_cast<std::size_t>(i)]));
        QFont bold = box->font();
        bold.setBold(true);
        box->setFont(bold);
        switches_[static_cast<std::size_t>(i)] = box;
    }
}

// Row 0 holds the switch and row 1 the hint, both spanning four columns; callers add their rows
// from row 2.
std::pair<QGroupBox*, QGridLayout*> TBandConditionsForm::section(int which, const char* hint)
{
    auto* group = new QGroupBox(this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(switches_[static_cast<std::size_t>(which)], 0, 0, 1, 4);
    auto* what = new QLabel(QString::fromLatin1(hint), group);
    what->setWordWrap(false);
    grid->addWidget(what, 1, 0, 1, 4);
    return {group, grid};
}

void TBandConditionsForm::addRow(QGridLayout* grid, int row, const char* caption, int number)
{
    const auto n = static_cast<std::size_t>(number);
    auto* label = new QLabel(labelText(caption, NumberSettings()[n]), this);
    // The buddy makes the label's mnemonic move focus to its edit.
    label->setBuddy(edits_[n]);
    grid->addWidget(label, row, 0);
    grid->addWidget(edits_[n], row, 1);
}

QGroupBox* TBandConditionsForm::noiseSection()
{
    auto [group, grid] = section(Noise, "Gaussian noise heard through a receiver filter centred on the tone.");
    addRow(grid, 2, "Si&gnal-to-noise ratio", NoiseSnr);
    addRow(grid, 3, "&Bandwidth", NoiseBandwidth);
    return group;
}

QGroupBox* TBandConditionsForm::fadingSection()
{
    auto [group, grid] = section(Fading, "The signal fades in and out, smoothly and at random.");
    addRow(grid, 2, "&Rate", FadingRate);
    addRow(grid, 3, "&Depth", FadingDepth);
    return group;
}

QGroupBox* TBandConditionsForm::staticSection()
{
    auto [group, grid] = section(Static, "Crashes of static from distant lightning.");
    addRow(grid, 2, "Crashes a &minute", StaticRate);
    addRow(grid, 3, "Le&vel", StaticLevel);
    return group;
}

QGroupBox* TBandConditionsForm::fistSection()
{
    auto [group, grid] = section(Fist, "The sender's hand: elements and spaces are not exact.");
    // Items are added in FistProfiles() order, so the combo index equals the profile index that
    // display(), read() and profileChosen() rely on.
    profile_ = new QComboBox(this);
    profile_->setObjectName(QStringLiteral("FistProfile"));
    for (const FistProfile& p : FistProfiles())
        profile_->addItem(QString::fromLatin1(p.caption));
    auto* profileLabel = new QLabel(QStringLiteral("Pro&file"), this);
    profileLabel->setBuddy(profile_);
    grid->addWidget(profileLabel, 2, 0);
    grid->addWidget(profile_, 2, 1);
    addRow(grid, 3, "&Jitter", FistJitter);
    addRow(grid, 4, "Dah &weight", FistDahWeight);
    addRow(grid, 5, "Sp&ace variance", FistSpaceVariance);
    return group;
}

QGroupBox* TBandConditionsForm::interferenceSection()
{
    auto [group, grid] =
        section(Interference, "Other stations near your frequency, each starting and stopping at random.");
    addRow(grid, 2, "N&umber of stations", InterferenceStations);
    grid->addLayout(stationTable(), 3, 0, 1, 4);
    // Stretching the row below the table keeps the table at the top when the right column grows
    // taller.
    grid->setRowStretch(4, 1);
    return group;
}

// Row 0 holds the headers in columns 1 to 3 and "Text" in column 4; rows 1 to 3 hold the stations.
// Headers take their ranges from station 1's settings and make its fields their buddies.
QGridLayout* TBandConditionsForm::stationTable()
{
    // One row a station, its numbers under headers that give their ranges.
    const std::span<const NumberSetting> numbers = NumberSettings();
    auto* table = new QGridLayout;
    const std::array<const char*, kStationNumbers> headers{"&Offset", "&Level", "Sp&eed"};
    for (int column = 0; column < kStationNumbers; ++column) {
        // The " (" becomes a line break, so the range sits under the caption and keeps the column
        // narrow.
        auto* header = new QLabel(labelText(headers[static_cast<std::size_t>(column)], numbers[Station1Offset + column])
                                      .replace(QStringLiteral(" ("), QStringLiteral("\n(")),
                                  this);
        header->setBuddy(edits_[Station1Offset + column]);
        table->addWidget(header, 0, column + 1);
    }
    table->addWidget(new QLabel(QStringLiteral("Text"), this), 0, kStationNumbers + 1, Qt::AlignBottom);
    for (int station = 0; station < 3; ++station) {
        table->addWidget(new QLabel(QStringLiteral("Station %1").arg(station + 1), this), station + 1, 0);
        for (int column = 0; column < kStationNumbers; ++column) {
            // A field of the table has no label of its own: a screen reader names it by its row and column.
            const int n = Station1Offset + station * kStationNumbers + column;
            edits_[n]->setAccessibleName(
                QStringLiteral("Station %1 ").arg(station + 1) +
                labelText(headers[static_cast<std::size_t>(column)], numbers[n]).remove(u'&').toLower());
            table->addWidget(edits_[n], station + 1, column + 1);
        }
        auto* text = new QComboBox(this);
        text->setObjectName(QStringLiteral("Station%1Text").arg(station + 1));
        text->setAccessibleName(QStringLiteral("Station %1 text").arg(station + 1));
        for (InterferingStation::Text t : kTexts)
            text->addItem(QString::fromLatin1(StationTextCaption(t)));
        stationText_[static_cast<std::size_t>(station)] = text;
        table->addWidget(text, station + 1, kStationNumbers + 1);
    }
    return table;
}

// OK is the default button, so Enter in a field acts as OK.
void TBandConditionsForm::makeButtons()
{
    QStyle* st = style();
    using platform::makeBitButton;
    OKBitBtn = makeBitButton("O&K", "Keep these conditions, use them from now on and close the window.",
                             st->standardIcon(QStyle::SP_DialogOkButton), this);
    CancelBitBtn = makeBitButton("&Cancel", "Close the window; the conditions stay as they were last kept.",
                                 st->standardIcon(QStyle::SP_DialogCancelButton), this);
    ApplyBitBtn = makeBitButton("Appl&y", "Keep these conditions and use them from now on; the window stays open.",
                                st->standardIcon(QStyle::SP_DialogApplyButton), this);
    PreviewBitBtn = makeBitButton("&Preview", "Sound a short call with these conditions, keeping nothing.",
                                  st->standardIcon(QStyle::SP_MediaPlay), this);
    HelpBitBtn = makeBitButton("&Help", "Help on Band Conditions", st->standardIcon(QStyle::SP_DialogHelpButton), this);
    OKBitBtn->setDefault(true);
}

// Chains setTabOrder over consecutive pairs, so every control follows the one before it in the
// vector.
void TBandConditionsForm::setReadingOrder()
{
    // Tab goes down the left column of sections, then the right, each section from its switch through its
    // fields in reading order (the station table row by row), then along the buttons. The fields were made
    // first, all together, so the order of making is not the order of reading.
    std::vector<QWidget*> order;
    const auto fields = [&order, this](std::initializer_list<Number> named) {
        for (Number n : named)
            order.push_back(edits_[n]);
    };
    order.push_back(switches_[Noise]);
    fields({NoiseSnr, NoiseBandwidth});
    order.push_back(switches_[Fading]);
    fields({FadingRate, FadingDepth});
    order.push_back(switches_[Static]);
    fields({StaticRate, StaticLevel});
    order.push_back(switches_[Interference]);
    order.push_back(edits_[InterferenceStations]);
    for (int station = 0; station < 3; ++station) {
        for (int column = 0; column < kStationNumbers; ++column)
            order.push_back(edits_[Station1Offset + station * kStationNumbers + column]);
        order.push_back(stationText_[static_cast<std::size_t>(station)]);
    }
    order.push_back(switches_[Fist]);
    order.push_back(profile_);
    fields({FistJitter, FistDahWeight, FistSpaceVariance});
    for (QWidget* b : {OKBitBtn, CancelBitBtn, ApplyBitBtn, PreviewBitBtn, HelpBitBtn})
        order.push_back(b);
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// activated is used rather than currentIndexChanged so that only a choice by the user refills the
// fist fields; display()'s setCurrentIndex leaves them alone. The count field's textChanged
// regreys the station rows as the user types.
void TBandConditionsForm::connectControls()
{
    connect(OKBitBtn, &QPushButton::clicked, this, [this] { OKBitBtnClick(); });
    connect(CancelBitBtn, &QPushButton::clicked, this, [this] { CancelBitBtnClick(); });
    connect(ApplyBitBtn, &QPushButton::clicked, this, [this] { ApplyBitBtnClick(); });
    connect(PreviewBitBtn, &QPushButton::clicked, this, [this] { PreviewBitBtnClick(); });
    connect(HelpBitBtn, &QPushButton::clicked, this, [this] { HelpBitBtnClick(); });
    connect(edits_[InterferenceStations], &QLineEdit::textChanged, this, [this] { showStationsInUse(); });
    connect(profile_, &QComboBox::activated, this, [this](int index) { profileChosen(index); });
}

// Redisplays the committed conditions each time, dropping unsaved edits. It centres the window on
// the primary screen only on the first opening, so later openings keep wherever the user moved it.
void TBandConditionsForm::Open()
{
    display(committed_);
    if (!placed_) {
        adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        placed_ = true;
    }
    platform::BringToFront(*this);
    OKBitBtn->setFocus();
}

// Works on a copy because switchOf needs a non-const BandConditions. If no profile matches, the
// combo keeps its current index.
void TBandConditionsForm::display(const BandConditions& conditions)
{
    BandConditions c = conditions;
    const std::span<const NumberSetting> numbers = NumberSettings();
    for (std::size_t i = 0; i < edits_.size(); ++i)
        edits_[i]->setText(QString::fromStdString(ValueText(numbers[i].get(c))));
    for (int i = 0; i < kSwitches; ++i)
        switches_[static_cast<std::size_t>(i)]->setChecked(switchOf(c, i));
    const std::span<const FistProfile> profiles = FistProfiles();
    for (std::size_t i = 0; i < profiles.size(); ++i)
        if (profiles[i].profile == c.fist.profile)
            profile_->setCurrentIndex(static_cast<int>(i));
    for (std::size_t s = 0; s < stationText_.size(); ++s)
        stationText_[s]->setCurrentIndex(
            static_cast<int>(std::find(kTexts.begin(), kTexts.end(), c.interference.station[s].text) - kTexts.begin()));
    // Called directly as well, so the greying matches even when the count's text did not change
    // and no textChanged fired.
    showStationsInUse();
}

// Builds a fresh BandConditions and carries over the committed seed, so the random streams stay
// the same after an edit. On failure it shows the message, selects the bad field and leaves out
// untouched.
bool TBandConditionsForm::read(BandConditions& out)
{
    BandConditions c;
    c.seed = committed_.seed;
    const std::span<const NumberSetting> numbers = NumberSettings();
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        double value = 0;
        if (!ReadNumber(numbers[i], edits_[i]->text().toStdString(), value)) {
            boxes_.error(std::string(numbers[i].caption) + " must be " +
                             (numbers[i].whole ? "a whole number" : "a number") + " from " + RangeText(numbers[i]) +
                             ".",
                         kHelpTopic);
            edits_[i]->setFocus();
            edits_[i]->selectAll();
            return false;
        }
        numbers[i].set(c, value);
    }
    for (int i = 0; i < kSwitches; ++i)
        switchOf(c, i) = switches_[static_cast<std::size_t>(i)]->isChecked();
    // Assumes the combo's items still match FistProfiles() one for one.
    c.fist.profile = FistProfiles()[static_cast<std::size_t>(profile_->currentIndex())].profile;
    for (std::size_t s = 0; s < stationText_.size(); ++s)
        c.interference.station[s].text = kTexts[static_cast<std::size_t>(stationText_[s]->currentIndex())];
    out = c;
    return true;
}

// Stores, then applies, then saves, in that order. A save failure shows a message but still
// returns true, so the conditions stay in use for the run and OK still closes. Empty hooks are
// skipped.
bool TBandConditionsForm::commit()
{
    BandConditions edited;
    if (!read(edited))
        return false;
    committed_ = edited;
    if (hooks_.apply)
        hooks_.apply(committed_);
    if (hooks_.settings) {
        // The settings object lives only for this save and is released when the block ends.
        const std::unique_ptr<QSettings> settings = hooks_.settings();
        if (const std::string failure = SaveAndSync(*settings, committed_); !failure.empty())
            boxes_.error(failure, kHelpTopic);
    }
    return true;
}

void TBandConditionsForm::OKBitBtnClick()
{
    if (commit())
        hide();
}

void TBandConditionsForm::CancelBitBtnClick() { hide(); }

void TBandConditionsForm::ApplyBitBtnClick() { commit(); }

// The preview hook returns only after sounding and processes events meanwhile, so the flag and the
// disabled button keep a second click from starting a nested preview.
void TBandConditionsForm::PreviewBitBtnClick()
{
    // One preview at a time: a click while one sounds (inside its waits) would nest a second in it.
    if (previewing_)
        return;
    // Reading comes first, so a bad field is reported even when there is no preview hook or
    // something else is sounding.
    BandConditions edited;
    if (!read(edited))
        return;
    if (!hooks_.preview) {
        boxes_.information("There is no sound to preview the band conditions with.", kHelpTopic);
        return;
    }
    if (hooks_.sounding && hooks_.sounding()) {
        boxes_.information("Something else is sounding. Preview the band conditions when it has ended.", kHelpTopic);
        return;
    }
    previewing_ = true;
    PreviewBitBtn->setEnabled(false);
    hooks_.preview(edited);
    PreviewBitBtn->setEnabled(true);
    previewing_ = false;
}

void TBandConditionsForm::HelpBitBtnClick() { help_.showTopic(kHelpTopic); }

// An unreadable count falls back to 3, which enables all rows. A count of 1 enables station 1 and
// greys stations 2 and 3 without clearing their values.
void TBandConditionsForm::showStationsInUse()
{
    // The stations beyond the number chosen are kept, greyed, for when the number grows again.
    double stations = 3;
    // The value is set to 3 again on failure, so the fallback holds whatever ReadNumber left in
    // it.
    if (!ReadNumber(NumberSettings()[InterferenceStations], edits_[InterferenceStations]->text().toStdString(),
                    stations))
        stations = 3;
    for (int s = 0; s < 3; ++s) {
        const bool inUse = s < static_cast<int>(stations);
        for (int column = 0; column < kStationNumbers; ++column)
            edits_[Station1Offset + s * kStationNumbers + column]->setEnabled(inUse);
        stationText_[static_cast<std::size_t>(s)]->setEnabled(inUse);
    }
}

// A named profile writes its jitter, dah weight and space variance into the fields as text;
// nothing is committed until OK or Apply.
void TBandConditionsForm::profileChosen(int index)
{
    // A named profile fills in its own timing, to be adjusted further if the user likes; Custom keeps the fields.
    const FistProfile& p = FistProfiles()[static_cast<std::size_t>(index)];
    if (p.profile == FistSettings::Profile::Custom)
        return;
    edits_[FistJitter]->setText(QString::fromStdString(ValueText(p.jitterPercent)));
    edits_[FistDahWeight]->setText(QString::fromStdString(ValueText(p.dahWeight)));
    edits_[FistSpaceVariance]->setText(QString::fromStdString(ValueText(p.spaceVariancePercent)));
}

// Escape ends up hiding the form like Cancel, so the form is kept and reused by the next Open().
void TBandConditionsForm::reject() { CancelBitBtnClick(); }

// Accepting lets the window hide; its edits are replaced by the committed conditions at the next
// Open().
void TBandConditionsForm::closeEvent(QCloseEvent* event)
{
    event->accept();  // hidden, nothing else changes
}

BandConditionsCommand::BandConditionsCommand(platform::MessageBoxes& boxes, platform::HelpEngine& help,
                                             BandConditionsHooks hooks, QWidget* dialogParent)
    : boxes_(boxes), help_(help), hooks_(std::move(hooks)), dialogParent_(dialogParent)
{
}

// form_ is a QPointer and becomes null if dialogParent_ deleted the form first, so this delete
// then does nothing.
BandConditionsCommand::~BandConditionsCommand() { delete form_.data(); }

// Without a settings hook, committed_ keeps its default value. The apply hook runs either way, so
// live sounding always starts from committed_. A load message is shown, but the loaded conditions
// are still used.
void BandConditionsCommand::Load()
{
    if (hooks_.settings) {
        const std::unique_ptr<QSettings> settings = hooks_.settings();
        LoadedConditions loaded = LoadBandConditions(*settings);
        committed_ = loaded.conditions;
        if (!loaded.message.empty())
            boxes_.error(loaded.message, TBandConditionsForm::kHelpTopic);
    }
    if (hooks_.apply)
        hooks_.apply(committed_);
}

void BandConditionsCommand::BandConditions1Click()
{
    // The form is created on the first click only and then kept; later clicks just reopen it with
    // the committed conditions.
    if (!form_)
        form_ = new TBandConditionsForm(committed_, boxes_, help_, hooks_, dialogParent_);
    form_->Open();
}

}  // namespace tavo::conditions
