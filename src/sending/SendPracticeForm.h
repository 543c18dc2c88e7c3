#pragma once

#include "platform/input/KeyInputMap.h"
#include "sending/SendingSession.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QBoxLayout;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSettings;

namespace tavo::platform {
class HelpEngine;
class MessageBoxes;
struct Services;
class SerialKeys;
}  // namespace tavo::platform

namespace tavo::records {
struct CodeAttributes;
}

namespace tavo::sending {

class FistPlot;
class KeyingInputs;
class SendingRecords;

// Opens the user's configuration (platform::OpenUserSettings in the program, a file of a test's own in tests).
using SettingsOpener = std::function<std::unique_ptr<QSettings>()>;

// The keyer's mode and weight as the user left them (group "Sending": KeyerMode, Weight).
struct KeyerPreferences {
    KeyerMode mode = KeyerMode::IambicB;
    double weight = kRecordWeight;
};
KeyerPreferences LoadKeyerPreferences(QSettings& settings);
void SaveKeyerPreferences(QSettings& settings, const KeyerPreferences& preferences);

// A command of a sending window's bottom row.
struct KeyingCommand {
    const char* name;  // the button's object name
    QString caption;
    std::function<void()> click;
};
// Adds a sending window's bottom row to `layout`: the window's own commands, then Help (topic `helpTopic`, which
// F1 shows too) and Close; returns the buttons in that order. No button takes the focus: the keys stay with the
// keying pad, and a Space keyed there must not click one (its underlined letter with Alt still does).
std::vector<QPushButton*> AddKeyingButtons(QBoxLayout& layout, QWidget& window, const std::vector<KeyingCommand>& own,
                                           platform::HelpEngine& help, int helpTopic);
// Gives a sending window (its title set) a layout of its own with a scroll area in it, and returns the layout of the
// scroll area's content, which takes everything but the bottom row (added to `windowLayout`). Where the window does not
// fit the screen (a small screen, a scale of 2, a large font) the content scrolls; nothing is cut off, and the
// bottom row stays in sight.
QVBoxLayout* AddScrolledContent(QWidget& window, QVBoxLayout*& windowLayout);
// Makes a window that would reach beyond its screen's free area as small as that area (its content then
// scrolls) and moves it inside it.
void FitOnScreen(QWidget& window);
// Sizes and places a sending window before it opens: where the user last left it (group "SendingWindows" of the
// configuration, "<key>/Position" and "<key>/Size"), else at the size its content needs, with no scroll bars;
// after show(), FitOnScreen keeps it within the screen.
void PlaceSendingWindow(QWidget& window, const SettingsOpener& openSettings, const QString& key);
// Keeps the window's place and size for its next opening.
void KeepSendingWindowPlace(const QWidget& window, const SettingsOpener& openSettings, const QString& key);

// The inputs and keyer settings shared by both sending windows: keyer mode and weight, the three keys, the
// mouse buttons and the serial key. Every change applies at once and is kept in the user's configuration.
class KeyingSettingsPanel : public QWidget {
    Q_OBJECT
public:
    KeyingSettingsPanel(SendingSession& session, KeyingInputs& inputs, platform::MessageBoxes& boxes,
                        SettingsOpener openSettings, QWidget* parent = nullptr);
    // Reads the configuration into the keyer and the inputs (a bad value is reported once, defaults kept).
    void load();
    // Shows the settings in force again (the serial key opened or closed elsewhere).
    void refresh();
    // The inputs in words, for the keying pad: "Keys: Left Ctrl dit, Right Ctrl dah, Left Shift straight key...".
    QString inputsText() const;
    std::function<void()> changed;

    QComboBox* ModeBox = nullptr;
    QDoubleSpinBox* WeightBox = nullptr;
    QPushButton* DitKeyButton = nullptr;
    QPushButton* DahKeyButton = nullptr;
    QPushButton* StraightKeyButton = nullptr;
    QComboBox* DitButtonBox = nullptr;
    QComboBox* DahButtonBox = nullptr;
    QLineEdit* PortEdit = nullptr;
    QComboBox* SerialDitBox = nullptr;
    QComboBox* SerialDahBox = nullptr;
    QComboBox* SerialStraightBox = nullptr;
    QPushButton* SerialButton = nullptr;

private:
    QGroupBox* keyerGroup();   // mode and weight
    QGroupBox* keysGroup();    // the keys and the mouse buttons
    QGroupBox* serialGroup();  // the port and its lines
    void connectControls();    // each change applied and kept
    void show(const platform::KeyInputMap& map);
    void apply(const platform::KeyInputMap& map);  // into the inputs, and saved
    void saveKeyer();
    void captureKey(QPushButton* button, platform::KeyBinding platform::KeyInputMap::*binding);
    void toggleSerial();

    SendingSession& session_;
    KeyingInputs& inputs_;
    platform::MessageBoxes& boxes_;
    SettingsOpener openSettings_;
    bool showing_ = false;
};

// Train > Send Practice: the learner keys with the keyboard, the mouse or a serial key and hears the sidetone;
// the window shows the decoded text as it is sent, the measured speed and the fist figures with their
// histograms. Clear starts afresh (keeping a summary of the fist in the sending results), Save writes the
// decoded text to a file, Copy puts it on the clipboard. Created once, shown again.
class TSendPracticeForm : public QWidget {
    Q_OBJECT
public:
    TSendPracticeForm(platform::Services& services, const records::CodeAttributes& live, platform::SerialKeys& serial,
                      SettingsOpener openSettings, SendingRecords& records, QWidget* parent = nullptr);
    ~TSendPracticeForm() override;

    // Shows the window, reads the settings and opens the serial key, saying why not when it cannot.
    void open();
    SendingSession& session() { return *session_; }
    KeyingInputs& inputs() { return *inputs_; }

    void ClearClick();
    void SaveClick();
    void CopyClick();
    // The program closes: the window closes as its Close button closes it (the session's fist summary kept, its
    // place too), but a summary that cannot be saved now is left for SendingRecords::saveBeforeClosing to say.
    void closeWithProgram();

    static constexpr int kHelpTopic = 141;
    static constexpr const char* kCaption = "Send Practice";

    QPlainTextEdit* DecodedMemo = nullptr;
    QLabel* SpeedLabel = nullptr;
    QLabel* PadLabel = nullptr;
    FistPlot* Plot = nullptr;
    QLabel* FiguresLabel = nullptr;
    KeyingSettingsPanel* Settings = nullptr;
    QPushButton* ClearButton = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* CopyButton = nullptr;
    QPushButton* HelpButton = nullptr;
    QPushButton* CloseButton = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void refreshFigures();
    void keepFist();

    platform::Services& services_;
    SettingsOpener openSettings_;
    SendingRecords& records_;
    bool programClosing_ = false;
    std::unique_ptr<SendingSession> session_;
    KeyingInputs* inputs_ = nullptr;
};

}  // namespace tavo::sending
