/*
 * Builds the send practice window and its keying settings panel, and keeps the keyer's preferences
 * and the windows' places in QSettings. Edges from KeyingInputs go to the SendingSession. The
 * session's callbacks append decoded text, update the pad's caption and refresh the speed, plot
 * and figures, all read from one fist report. KeyingSettingsPanel edits a copy of the inputs' map
 * and hands it back through apply(), which stores and shows it. Its `showing_` flag keeps the
 * controls' own signals from writing back while show() fills them. The form deletes its inputs
 * before the session is torn down, and it keeps the fist before any clear discards it.
 */
#include "sending/SendPracticeForm.h"

#include "documents/TextFile.h"
#include "platform/desktop/Accessibility.h"
#include "platform/files/Cp1252.h"
#include "platform/desktop/DesktopWindows.h"
#include "platform/desktop/FileDialogs.h"
#include "platform/desktop/HelpEngine.h"
#include "platform/desktop/HelpKey.h"
#include "platform/desktop/MessageBoxes.h"
#include "platform/desktop/Services.h"
#include "sending/FistPlot.h"
#include "sending/KeyingInputs.h"
#include "sending/SendingRecords.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace tavo::sending {

namespace {

// Parallel tables by index: ModeBox's item index is the index in kModes, and kModeNames are the
// words stored in settings.
constexpr std::array<KeyerMode, 3> kModes = {KeyerMode::Straight, KeyerMode::IambicA, KeyerMode::IambicB};
const char* const kModeNames[] = {"Straight", "IambicA", "IambicB"};
const char* const kModeCaptions[] = {"Straight key", "Iambic A", "Iambic B"};

// Each item carries its ModemLine as an int. show() finds that value with findData, and the change
// handlers read it back.
QComboBox* LineBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    for (platform::ModemLine line :
         {platform::ModemLine::Cts, platform::ModemLine::Dsr, platform::ModemLine::Dcd, platform::ModemLine::Ri})
        box->addItem(QString::fromLatin1(platform::ModemLineName(line)), static_cast<int>(line));
    return box;
}

// Qt::NoButton is offered as a choice too. Each item carries the button as an int, like LineBox.
QComboBox* ButtonBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::NoButton})
        box->addItem(platform::MouseButtonName(b), static_cast<int>(b));
    return box;
}

}  // namespace

// A missing or unknown value leaves KeyerPreferences' default. The mode is matched
// case-insensitively, so "iambicb" gives IambicB. A weight is taken only if it reads as a number
// within kMinWeight..kMaxWeight, so 7.0 or text keeps the default.
KeyerPreferences LoadKeyerPreferences(QSettings& settings)
{
    KeyerPreferences p;
    settings.beginGroup(QStringLiteral("Sending"));
    const QString mode = settings.value(QStringLiteral("KeyerMode")).toString();
    for (std::size_t i = 0; i < kModes.size(); ++i)
        if (mode.compare(QLatin1String(kModeNames[i]), Qt::CaseInsensitive) == 0)
            p.mode = kModes[i];
    bool ok = false;
    const double weight = settings.value(QStringLiteral("Weight")).toDouble(&ok);
    if (ok && weight >= kMinWeight && weight <= kMaxWeight)
        p.weight = weight;
    settings.endGroup();
    return p;
}

// The mode is written under its kModeNames word. The weight is written as it is, kRecordWeight
// included.
void SaveKeyerPreferences(QSettings& settings, const KeyerPreferences& preferences)
{
    settings.beginGroup(QStringLiteral("Sending"));
    for (std::size_t i = 0; i < kModes.size(); ++i)
        if (kModes[i] == preferences.mode)
            settings.setValue(QStringLiteral("KeyerMode"), QLatin1String(kModeNames[i]));
    settings.setValue(QStringLiteral("Weight"), preferences.weight);
    settings.endGroup();
}

// The groups are built before connectControls(), whose handlers refer to the boxes they create.
KeyingSettingsPanel::KeyingSettingsPanel(SendingSession& session, KeyingInputs& inputs, platform::MessageBoxes& boxes,
                                         SettingsOpener openSettings, QWidget* parent)
    : QWidget(parent), session_(session), inputs_(inputs), boxes_(boxes), openSettings_(std::move(openSettings))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(keyerGroup());
    layout->addWidget(keysGroup());
    layout->addWidget(serialGroup());
    connectControls();
}

QGroupBox* KeyingSettingsPanel::keyerGroup()
{
    auto* keyer = new QGroupBox(tr("Keyer"), this);
    auto* keyerForm = new QFormLayout(keyer);
    ModeBox = new QComboBox(keyer);
    ModeBox->setObjectName(QStringLiteral("ModeBox"));
    for (const char* caption : kModeCaptions)
        ModeBox->addItem(QString::fromLatin1(caption));
    keyerForm->addRow(tr("&Mode:"), ModeBox);
    WeightBox = new QDoubleSpinBox(keyer);
    WeightBox->setObjectName(QStringLiteral("WeightBox"));
    // The step below the least weight stands for the Code Attributes' own dash.
    WeightBox->setRange(kMinWeight - 0.1, kMaxWeight);
    WeightBox->setSingleStep(0.1);
    WeightBox->setDecimals(1);
    WeightBox->setSpecialValueText(tr("Code Attributes"));
    WeightBox->setToolTip(tr("Dah/dit ratio; the speed is the code speed of Code Attributes"));
    keyerForm->addRow(tr("&Weight (dah/dit):"), WeightBox);
    return keyer;
}

QGroupBox* KeyingSettingsPanel::keysGroup()
{
    auto* keys = new QGroupBox(tr("&Keys and mouse"), this);
    auto* keysForm = new QFormLayout(keys);
    auto keyButton = [&](const char* name) {
        auto* b = new QPushButton(keys);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    DitKeyButton = keyButton("DitKeyButton");
    DahKeyButton = keyButton("DahKeyButton");
    StraightKeyButton = keyButton("StraightKeyButton");
    // The key buttons take no focus (the keys stay with the keying pad): their labels' access keys press them.
    keysForm->addRow(tr("&Dit paddle key:"), DitKeyButton);
    keysForm->addRow(tr("D&ah paddle key:"), DahKeyButton);
    keysForm->addRow(tr("S&traight key:"), StraightKeyButton);
    DitButtonBox = ButtonBox(keys, "DitButtonBox");
    DahButtonBox = ButtonBox(keys, "DahButtonBox");
    auto* mouse = new QHBoxLayout;
    mouse->addWidget(new QLabel(tr("dit"), keys));
    mouse->addWidget(DitButtonBox);
    mouse->addWidget(new QLabel(tr("dah"), keys));
    mouse->addWidget(DahButtonBox);
    keysForm->addRow(tr("Mouse buttons:"), mouse);
    return keys;
}

QGroupBox* KeyingSettingsPanel::serialGroup()
{
    auto* serial = new QGroupBox(tr("Ser&ial key"), this);
    auto* serialForm = new QFormLayout(serial);
    PortEdit = new QLineEdit(serial);
    PortEdit->setObjectName(QStringLiteral("PortEdit"));
    PortEdit->setPlaceholderText(QStringLiteral("/dev/ttyUSB0"));
    serialForm->addRow(tr("&Port:"), PortEdit);
    SerialDitBox = LineBox(serial, "SerialDitBox");
    SerialDahBox = LineBox(serial, "SerialDahBox");
    SerialStraightBox = LineBox(serial, "SerialStraightBox");
    auto* lines = new QHBoxLayout;
    lines->addWidget(new QLabel(tr("dit"), serial));
    lines->addWidget(SerialDitBox);
    lines->addWidget(new QLabel(tr("dah"), serial));
    lines->addWidget(SerialDahBox);
    lines->addWidget(new QLabel(tr("key"), serial));
    lines->addWidget(SerialStraightBox);
    serialForm->addRow(tr("Lines:"), lines);
    SerialButton = new QPushButton(serial);
    SerialButton->setObjectName(QStringLiteral("SerialButton"));
    SerialButton->setAutoDefault(false);
    serialForm->addRow(QString(), SerialButton);
    return serial;
}

void KeyingSettingsPanel::connectControls()
{
    // show() sets these boxes from code, which fires the same signals. `showing_` keeps those from
    // going back into the session and the settings. The index is -1 when the box is emptied.
    connect(ModeBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (showing_ || index < 0)
            return;
        session_.setMode(kModes[static_cast<std::size_t>(index)]);
        saveKeyer();
    });
    connect(WeightBox, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (showing_)
            return;
        // 1.9 becomes kRecordWeight (the record's dash). 3.0 asks for a dah three dits long.
        session_.setWeight(value < kMinWeight ? kRecordWeight : value);
        saveKeyer();
    });
    using Map = platform::KeyInputMap;
    connect(DitKeyButton, &QPushButton::clicked, this, [this] { captureKey(DitKeyButton, &Map::ditKey); });
    connect(DahKeyButton, &QPushButton::clicked, this, [this] { captureKey(DahKeyButton, &Map::dahKey); });
    connect(StraightKeyButton, &QPushButton::clicked, this,
            [this] { captureKey(StraightKeyButton, &Map::straightKey); });
    // Each box edits one member of a copy of the current map, through a pointer to member, and
    // apply() hands the copy back.
    auto buttonChanged = [this](QComboBox* box, Qt::MouseButton Map::*member) {
        connect(box, &QComboBox::currentIndexChanged, this, [this, box, member] {
            if (showing_)
                return;
            Map map = inputs_.map();
            map.*member = static_cast<Qt::MouseButton>(box->currentData().toInt());
            apply(map);
        });
    };
    buttonChanged(DitButtonBox, &Map::ditButton);
    buttonChanged(DahButtonBox, &Map::dahButton);
    // A change of line goes through setMap, which reopens a serial key that is open so the new
    // line takes effect.
    auto lineChanged = [this](QComboBox* box, platform::ModemLine platform::SerialKeySettings::*member) {
        connect(box, &QComboBox::currentIndexChanged, this, [this, box, member] {
            if (showing_)
                return;
            Map map = inputs_.map();
            map.serial.*member = static_cast<platform::ModemLine>(box->currentData().toInt());
            apply(map);
        });
    };
    lineChanged(SerialDitBox, &platform::SerialKeySettings::dit);
    lineChanged(SerialDahBox, &platform::SerialKeySettings::dah);
    lineChanged(SerialStraightBox, &platform::SerialKeySettings::straight);
    connect(SerialButton, &QPushButton::clicked, this, [this] { toggleSerial(); });
}

// With no settings, the defaults of each type are used. The session is set before show(), because
// show() reads the mode and weight from the session. Messages come after show(), so the panel
// already shows what was loaded.
void KeyingSettingsPanel::load()
{
    std::string message;
    platform::KeyInputMap map;
    KeyerPreferences keyer;
    if (auto settings = openSettings_()) {
        map = platform::LoadKeyInputMap(*settings, message);
        keyer = LoadKeyerPreferences(*settings);
    }
    session_.setMode(keyer.mode);
    session_.setWeight(keyer.weight);
    const std::string reopened = inputs_.setMap(map);
    show(map);
    if (!message.empty())
        boxes_.error(message);
    if (!reopened.empty())
        boxes_.error(reopened);
}

void KeyingSettingsPanel::refresh() { show(inputs_.map()); }

// The pad's caption: the current bindings, then how the straight key behaves in the current mode.
QString KeyingSettingsPanel::inputsText() const
{
    const platform::KeyInputMap& m = inputs_.map();
    QString text = tr("Key here. Keys: %1 dit, %2 dah, %3 straight key. Mouse over this pad: %4 dit, %5 dah.")
                       .arg(platform::KeyBindingName(m.ditKey), platform::KeyBindingName(m.dahKey),
                            platform::KeyBindingName(m.straightKey), platform::MouseButtonName(m.ditButton),
                            platform::MouseButtonName(m.dahButton));
    text += session_.mode() == KeyerMode::Straight ? tr(" In straight-key mode every contact keys the tone.")
                                                   : tr(" The straight key keys in straight-key mode only.");
    return text;
}

// `showing_` stays set for every programmatic change below and is cleared before `changed` runs.
void KeyingSettingsPanel::show(const platform::KeyInputMap& map)
{
    showing_ = true;
    for (std::size_t i = 0; i < kModes.size(); ++i)
        if (kModes[i] == session_.mode())
            ModeBox->setCurrentIndex(static_cast<int>(i));
    // A session weight of kRecordWeight (0.0) shows as the minimum, 1.9, which reads "Code
    // Attributes".
    WeightBox->setValue(session_.weight() < kMinWeight ? WeightBox->minimum() : session_.weight());
    DitKeyButton->setText(platform::KeyBindingName(map.ditKey));
    DahKeyButton->setText(platform::KeyBindingName(map.dahKey));
    StraightKeyButton->setText(platform::KeyBindingName(map.straightKey));
    // findData gives -1 for a value not listed, which leaves the box empty.
    DitButtonBox->setCurrentIndex(DitButtonBox->findData(static_cast<int>(map.ditButton)));
    DahButtonBox->setCurrentIndex(DahButtonBox->findData(static_cast<int>(map.dahButton)));
    PortEdit->setText(QString::fromStdString(map.serial.port));
    SerialDitBox->setCurrentIndex(SerialDitBox->findData(static_cast<int>(map.serial.dit)));
    SerialDahBox->setCurrentIndex(SerialDahBox->findData(static_cast<int>(map.serial.dah)));
    SerialStraightBox->setCurrentIndex(SerialStraightBox->findData(static_cast<int>(map.serial.straight)));
    // One access key for both: the button's caption changes under the user's hand.
    SerialButton->setText(inputs_.serialOpen() ? tr("Cl&ose Port") : tr("&Open Port"));
    showing_ = false;
    // `changed` runs after every show(), so the pad's caption is rebuilt from the map just shown.
    if (changed)
        changed();
}

// setMap comes first, so an open port is reopened with the new settings. The map is saved even
// when that reopen fails.
void KeyingSettingsPanel::apply(const platform::KeyInputMap& map)
{
    const std::string message = inputs_.setMap(map);
    if (auto settings = openSettings_())
        platform::SaveKeyInputMap(*settings, map);
    show(map);
    if (!message.empty())
        boxes_.error(message);
}

// `changed` rebuilds the pad's caption, whose last sentence depends on the mode.
void KeyingSettingsPanel::saveKeyer()
{
    if (auto settings = openSettings_())
        SaveKeyerPreferences(*settings, {session_.mode(), session_.weight()});
    if (changed)
        changed();
}

void KeyingSettingsPanel::captureKey(QPushButton* button, platform::KeyBinding platform::KeyInputMap::*binding)
{
    // The caption is replaced once apply() calls show() after a key is bound.
    button->setText(tr("Press a key (Esc: keep)"));
    inputs_.captureNextKey([this, binding](const platform::KeyBinding& key) {
        platform::KeyInputMap map = inputs_.map();
        map.*binding = key;
        apply(map);
    });
}

// Closing leaves the map as it is. Opening takes the port from the field, trimmed.
void KeyingSettingsPanel::toggleSerial()
{
    platform::KeyInputMap map = inputs_.map();
    if (inputs_.serialOpen()) {
        inputs_.closeSerial();
        show(map);
        return;
    }
    map.serial.port = PortEdit->text().trimmed().toStdString();
    // An empty port is refused before anything changes, so nothing is saved.
    if (map.serial.port.empty()) {
        boxes_.error("Type the name of the serial port the key is on, for example /dev/ttyUSB0.");
        return;
    }
    // openSerial() reads the port from the inputs' map, so setMap must come first. The key is
    // closed here, so setMap opens nothing and returns no message.
    inputs_.setMap(map);
    const std::string opened = inputs_.openSerial();
    // Saved even when opening failed, so the typed port is kept for next time.
    if (auto settings = openSettings_())
        platform::SaveKeyInputMap(*settings, map);
    show(map);
    if (!opened.empty())
        boxes_.error(opened);
}

TSendPracticeForm::TSendPracticeForm(platform::Services& services, const records::CodeAttributes& live,
                                     platform::SerialKeys& serial, SettingsOpener openSettings, SendingRecords& records,
                                     QWidget* parent)
    : QWidget(parent, Qt::Window),
      services_(services),
      openSettings_(openSettings),
      records_(records),
      session_(std::make_unique<SendingSession>(services.clock, services.pump, services.tone, live))
{
    setObjectName(QStringLiteral("SendPracticeForm"));
    setWindowTitle(QString::fromLatin1(kCaption));
    // Parented to the form. Every edge goes to the session, and every release to its releaseAll().
    inputs_ = new KeyingInputs(
        services.clock, serial, services.boxes, [this](const platform::ContactEdge& e) { session_->contact(e); },
        [this] { session_->releaseAll(); }, this);

    QVBoxLayout* windowLayout = nullptr;
    // The content scrolls. `windowLayout` stays outside the scroll area and takes the button row.
    QVBoxLayout* layout = AddScrolledContent(*this, windowLayout);
    DecodedMemo = new QPlainTextEdit(this);
    DecodedMemo->setObjectName(QStringLiteral("DecodedMemo"));
    DecodedMemo->setReadOnly(true);
    // Memo, buttons and figures take no focus, so the keys stay with the keying pad.
    DecodedMemo->setFocusPolicy(Qt::NoFocus);
    DecodedMemo->setAccessibleName(tr("Decoded text"));
    DecodedMemo->setFont(QFont(QStringLiteral("Courier"), 12));
    DecodedMemo->setMinimumHeight(90);
    layout->addWidget(DecodedMemo, 2);

    auto* status = new QHBoxLayout;
    PadLabel = new QLabel(this);
    PadLabel->setObjectName(QStringLiteral("KeyPad"));
    PadLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PadLabel->setWordWrap(true);
    PadLabel->setMinimumHeight(60);
    // The pad can hold the keyboard focus; open() gives it there.
    PadLabel->setFocusPolicy(Qt::StrongFocus);
    PadLabel->setAlignment(Qt::AlignCenter);
    status->addWidget(PadLabel, 3);
    SpeedLabel = new QLabel(this);
    SpeedLabel->setObjectName(QStringLiteral("SpeedLabel"));
    QFont big = SpeedLabel->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    SpeedLabel->setFont(big);
    status->addWidget(SpeedLabel, 1);
    layout->addLayout(status);

    Plot = new FistPlot(this);
    layout->addWidget(Plot, 2);
    FiguresLabel = new QLabel(this);
    FiguresLabel->setObjectName(QStringLiteral("FiguresLabel"));
    FiguresLabel->setWordWrap(true);
    FiguresLabel->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    FiguresLabel->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(FiguresLabel);

    Settings = new KeyingSettingsPanel(*session_, *inputs_, services.boxes, std::move(openSettings), this);
    layout->addWidget(Settings);

    // AddKeyingButtons returns this form's three buttons in order, then Help and Close, hence
    // indexes 3 and 4.
    const std::vector<QPushButton*> buttons = AddKeyingButtons(*windowLayout, *this,
                                                               {{"ClearButton", tr("C&lear"), [this] { ClearClick(); }},
                                                                {"SaveButton", tr("&Save..."), [this] { SaveClick(); }},
                                                                {"CopyButton", tr("Cop&y"), [this] { CopyClick(); }}},
                                                               services.help, kHelpTopic);
    ClearButton = buttons[0];
    SaveButton = buttons[1];
    CopyButton = buttons[2];
    HelpButton = buttons[3];
    CloseButton = buttons[4];

    session_->textAdded = [this](std::string_view added) {
        DecodedMemo->moveCursor(QTextCursor::End);
        DecodedMemo->insertPlainText(platform::toQString(added));
        DecodedMemo->ensureCursorVisible();
        refreshFigures();
    };
    Settings->changed = [this] { PadLabel->setText(Settings->inputsText()); };
    // The one who has the sound is named: a press refused while the program plays code is not lost silently.
    session_->refused = [this] {
        PadLabel->setText(tr("The code being played has the sound: key once it ends.\n") + Settings->inputsText());
    };
    // After a refusal, the first edge keyed puts back the plain caption. The comparison spares a
    // setText on each edge.
    session_->keyed = [this](const KeyingEdge&) {
        if (PadLabel->text() != Settings->inputsText())
            PadLabel->setText(Settings->inputsText());
    };
    // The panel's button then reads "Open Port" again.
    inputs_->serialEnded = [this] { Settings->refresh(); };
    // Watching starts once every widget exists; widgets added later are still filtered through
    // ChildAdded.
    inputs_->watch(*this, *PadLabel);
    refreshFigures();
}

namespace {

// A scroll area that asks for room for all of its content (QScrollArea's own hint stops at 36 x 24 lines), so
// that a window opened at its size hint shows everything without scrolling; it still shrinks to the screen.
class ContentScroller : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // The content's hint, at least its minimum. A height-for-width layout gets the height it needs
    // at that width, plus the frame on both sides.
    QSize sizeHint() const override
    {
        const QWidget* content = widget();
        if (content == nullptr)
            return QScrollArea::sizeHint();
        QSize need = content->sizeHint().expandedTo(content->minimumSizeHint());
        if (content->hasHeightForWidth())
            need.setHeight(std::max(need.height(), content->heightForWidth(need.width())));
        return need + QSize(2 * frameWidth(), 2 * frameWidth());
    }
};

constexpr int kMaxKeptExtent = 100000;  // [pixels] a kept size or place beyond this is no window's

}  // namespace

// Polishing and activating the layout first makes sizeHint() count the whole content.
void PlaceSendingWindow(QWidget& window, const SettingsOpener& openSettings, const QString& key)
{
    window.ensurePolished();
    if (window.layout() != nullptr)
        window.layout()->activate();
    QSize size = window.sizeHint();
    std::optional<QPoint> position;
    if (auto settings = openSettings ? openSettings() : nullptr) {
        settings->beginGroup(QStringLiteral("SendingWindows"));
        // A value damaged by hand is passed over: the window opens as if none was kept.
        const QSize keptSize = settings->value(key + QStringLiteral("/Size")).toSize();
        const QPoint keptPosition = settings->value(key + QStringLiteral("/Position")).toPoint();
        // Checked on its own because a missing position reads as (0, 0), a real place.
        const bool hasPosition = settings->contains(key + QStringLiteral("/Position"));
        settings->endGroup();
        // Width and height must both be above 0 and below 100000 pixels.
        if (keptSize.width() > 0 && keptSize.height() > 0 && keptSize.width() < kMaxKeptExtent &&
            keptSize.height() < kMaxKeptExtent)
            size = keptSize;
        if (hasPosition && std::abs(keptPosition.x()) < kMaxKeptExtent && std::abs(keptPosition.y()) < kMaxKeptExtent)
            position = keptPosition;
    }
    // No larger than the free area of the screen it opens on, so that it never shows beyond it even for a moment
    // (FitOnScreen then takes in the frame).
    const QScreen* screen = position ? QGuiApplication::screenAt(*position) : nullptr;
    if (screen == nullptr)
        screen = window.screen();
    if (screen != nullptr)
        size = size.boundedTo(screen->availableGeometry().size());
    // The minimum size hint wins over the screen bound, so a very small screen can still get a
    // larger window.
    window.resize(size.expandedTo(window.minimumSizeHint()));
    if (position)
        window.move(*position);
}

// pos() is the frame's place and size() the client size, the same measures move() and resize()
// take back in PlaceSendingWindow.
void KeepSendingWindowPlace(const QWidget& window, const SettingsOpener& openSettings, const QString& key)
{
    auto settings = openSettings ? openSettings() : nullptr;
    if (!settings)
        return;
    settings->beginGroup(QStringLiteral("SendingWindows"));
    settings->setValue(key + QStringLiteral("/Position"), window.pos());
    settings->setValue(key + QStringLiteral("/Size"), window.size());
    settings->endGroup();
}

QVBoxLayout* AddScrolledContent(QWidget& window, QVBoxLayout*& windowLayout)
{
    // `windowLayout` is given back through the reference so the caller can add rows below the
    // scroll area.
    windowLayout = new QVBoxLayout(&window);
    auto* scroller = new ContentScroller(&window);
    scroller->setObjectName(QStringLiteral("ContentScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    // The content widget follows the scroller's size and scrolls only when its minimum does not
    // fit.
    scroller->setWidgetResizable(true);
    scroller->setFocusPolicy(Qt::NoFocus);
    // The scroll bars get names built from the window title, so the title must be set before this
    // call.
    platform::NameScrollBars(*scroller, window.windowTitle());
    auto* content = new QWidget(scroller);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    scroller->setWidget(content);
    windowLayout->addWidget(scroller, 1);
    return layout;
}

// Shrinks the window until its frame fits the free area, then moves it inside. With the free area
// 1920 wide from 0 and a 600-wide frame at x 1500, x becomes clamp(1500, 0, 1320), which is 1320.
void FitOnScreen(QWidget& window)
{
    const QScreen* screen = window.screen();
    if (screen == nullptr)
        return;
    const QRect free = screen->availableGeometry();
    if (free.contains(window.frameGeometry()))
        return;
    // The frame's extra over the client area, so the client is bounded to the free area less the
    // borders.
    const QSize frame = window.frameGeometry().size() - window.size();
    window.resize(window.size().boundedTo(free.size() - frame));
    const QRect placed = window.frameGeometry();
    // std::max keeps the upper bound at or above the lower one, which std::clamp requires. A frame
    // still wider than the area (a minimum size) goes to its left edge.
    window.move(std::clamp(placed.x(), free.left(), std::max(free.left(), free.right() + 1 - placed.width())),
                std::clamp(placed.y(), free.top(), std::max(free.top(), free.bottom() + 1 - placed.height())));
}

// The buttons take no focus and are never default, so keys keep going to the keying pad. The
// window's own commands come first, then a stretch, then Help and Close. F1 shows the same help
// topic.
std::vector<QPushButton*> AddKeyingButtons(QBoxLayout& layout, QWidget& window, const std::vector<KeyingCommand>& own,
                                           platform::HelpEngine& help, int helpTopic)
{
    auto* row = new QHBoxLayout;
    std::vector<QPushButton*> buttons;
    const auto add = [&](const char* name, const QString& caption, std::function<void()> click) {
        auto* b = new QPushButton(caption, &window);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        QObject::connect(b, &QPushButton::clicked, &window, std::move(click));
        row->addWidget(b);
        buttons.push_back(b);
    };
    for (const KeyingCommand& command : own)
        add(command.name, command.caption, command.click);
    row->addStretch();
    add("HelpButton", QObject::tr("&Help"), [&help, helpTopic] { help.showTopic(helpTopic); });
    add("CloseButton", QObject::tr("&Close"), [&window] { window.close(); });
    layout.addLayout(row);
    platform::InstallHelpKey(window, help, helpTopic);
    return buttons;
}

TSendPracticeForm::~TSendPracticeForm()
{
    // The inputs go first: closing the window (in QWidget's destructor, after the session is gone) deactivates
    // it, and their filter would hand that to the session as a release of every contact.
    delete inputs_;
    inputs_ = nullptr;
    // Emptied before stop(), so no text the session reports from here on reaches the form's
    // widgets.
    session_->textAdded = {};
    session_->stop();
}

// On the first showing only, the settings are loaded and the window is placed. FitOnScreen runs
// after show(), once the frame's size is known.
void TSendPracticeForm::open()
{
    const bool wasVisible = isVisible();
    if (!wasVisible) {
        Settings->load();
        PlaceSendingWindow(*this, openSettings_, QStringLiteral("SendPractice"));
    }
    show();
    if (!wasVisible)
        FitOnScreen(*this);
    platform::BringToFront(*this);
    PadLabel->setFocus();
    // The kept port is opened on first showing only when one is named and it is not already open.
    if (!wasVisible && !inputs_->map().serial.port.empty() && !inputs_->serialOpen()) {
        const std::string message = inputs_->openSerial();
        Settings->refresh();  // shows the port's state
        if (!message.empty())
            services_.boxes.error(message);
    }
}

void TSendPracticeForm::refreshFigures()
{
    // The big figure and the figures below are read from one report, so they never disagree; Clear starts both
    // afresh.
    const FistReport report = session_->fist();
    SpeedLabel->setText(platform::toQString(SpeedFigure(report)));
    SpeedLabel->setAccessibleName(tr("Measured speed"));
    Plot->setReport(report);
    FiguresLabel->setText(platform::toQString(FistFiguresText(report)).trimmed());
}

// A fist of fewer than kMinCharacters characters is not kept. When the program is closing, a
// failure to keep it is not shown.
void TSendPracticeForm::keepFist()
{
    const FistReport report = session_->fist();
    if (report.characters < kMinCharacters)
        return;
    const std::string message = records_.addFist(report);
    if (!message.empty() && !programClosing_)
        services_.boxes.error(message);
}

void TSendPracticeForm::closeWithProgram()
{
    programClosing_ = true;
    close();
}

void TSendPracticeForm::ClearClick()
{
    // The fist is kept before the session's clear discards it.
    keepFist();
    session_->clear();
    DecodedMemo->clear();
    refreshFigures();
}

void TSendPracticeForm::SaveClick()
{
    const std::string& text = session_->decoder().text();
    if (text.empty()) {
        services_.boxes.information("Nothing has been decoded yet: there is no text to save.");
        return;
    }
    const auto path = services_.files.saveFileName(
        {"Save Decoded Text", "Text files (*.txt);;All files (*)", "sent.txt", "txt", "Text files (*.txt)"});
    if (!path)
        return;
    // As the program's own texts are kept: Windows-1252, lines ended by CR LF.
    QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    bytes.append("\r\n");
    const std::string failure = documents::WriteFileAtomically(*path, bytes);
    if (!failure.empty())
        services_.boxes.error(failure);
}

void TSendPracticeForm::CopyClick()
{
    const std::string& text = session_->decoder().text();
    if (text.empty()) {
        services_.boxes.information("Nothing has been decoded yet: there is no text to copy.");
        return;
    }
    QGuiApplication::clipboard()->setText(platform::toQString(text));
}

void TSendPracticeForm::closeEvent(QCloseEvent* event)
{
    // A hidden window's place is not stored over the one kept.
    if (!isHidden())
        KeepSendingWindowPlace(*this, openSettings_, QStringLiteral("SendPractice"));
    session_->stop();
    // Closing the serial key also releases the contacts. The fist is kept before the clear, so a
    // session is not lost by closing.
    inputs_->closeSerial();
    keepFist();
    session_->clear();
    DecodedMemo->clear();
    refreshFigures();
    QWidget::closeEvent(event);
}

}  // namespace tavo::sending
