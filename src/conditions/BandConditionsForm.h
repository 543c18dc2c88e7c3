#pragma once

#include "conditions/BandConditions.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSettings;

namespace tavo::platform {
class HelpEngine;
class MessageBoxes;
}  // namespace tavo::platform
namespace tavo::engine {
class CodeEngine;
}

namespace tavo::conditions {

// What the window needs from the program: each may be empty where the program has nothing to offer yet.
struct BandConditionsHooks {
    // Sounds kPreviewText with these conditions, returning when it has sounded (through the engine's waits).
    std::function<void(const BandConditions&)> preview;
    // The conditions that live sounding uses from now on: at start-up, and at every OK and Apply.
    std::function<void(const BandConditions&)> apply;
    // The user's configuration, where the conditions are kept.
    std::function<std::unique_ptr<QSettings>()> settings;
    // True while the engine sounds something else (a text, a key, a preview): a preview then would nest inside
    // its waits and disturb its timing, so Preview says so instead.
    std::function<bool()> sounding;
};

// A short call as heard on the band, for the Preview button.
constexpr std::string_view kPreviewText = "CQ CQ DE K7ZAR K";
// Sounds kPreviewText through `engine` with its live timing, element by element, as the tone alone: the preview
// where no mixer adds the conditions to the engine's sound.
void SoundPreviewText(engine::CodeEngine& engine);

// "Band Conditions": on/off and the settings of noise, fading, static, interference and the sender's fist.
// The fields are edited freely; OK and Apply check every one against its range (a message names the first
// that is outside and puts the cursor there), then commit, hand the conditions to live sounding and keep them in
// the user's configuration; OK also closes. Cancel closes and keeps what was committed last. Preview checks the
// fields the same way and sounds a short call with them, committing nothing. Modeless: the preview sounds through
// the engine's waits, which keep this window and the main window working meanwhile.
class TBandConditionsForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpTopic = 132;

    TBandConditionsForm(BandConditions& committed, platform::MessageBoxes& boxes, platform::HelpEngine& help,
                        const BandConditionsHooks& hooks, QWidget* parent = nullptr);

    // Shows the window in front with the committed conditions, dropping what was typed.
    void Open();

    void OKBitBtnClick();
    void CancelBitBtnClick();
    void ApplyBitBtnClick();
    void PreviewBitBtnClick();
    void HelpBitBtnClick();

    // The fields are found by name: "<NumberSetting::name>Edit" ("NoiseSnrEdit", "Station2OffsetEdit", ...); the
    // switches "NoiseOn", "FadingOn", "StaticOn", "InterferenceOn", "FistOn"; the lists "FistProfile" and
    // "Station1Text" to "Station3Text".
    QPushButton* OKBitBtn;
    QPushButton* CancelBitBtn;
    QPushButton* ApplyBitBtn;
    QPushButton* PreviewBitBtn;
    QPushButton* HelpBitBtn;

public Q_SLOTS:
    void reject() override;  // Escape is Cancel

protected:
    void closeEvent(QCloseEvent* event) override;  // the close box only hides

private:
    // The window's controls, made and laid out once: the fields and switches first, then each section around its
    // switch, the buttons, the order Tab follows and what each control does.
    void buildControls();
    void makeFields();
    // A section's frame: its switch and a line on what it does above the rows that follow (from row 2).
    std::pair<QGroupBox*, QGridLayout*> section(int which, const char* hint);
    // A row of a section: the label (with its range) and the field of NumberSettings()[number] it names.
    void addRow(QGridLayout* grid, int row, const char* caption, int number);
    QGroupBox* noiseSection();
    QGroupBox* fadingSection();
    QGroupBox* staticSection();
    QGroupBox* fistSection();
    QGroupBox* interferenceSection();
    QGridLayout* stationTable();
    void makeButtons();
    void setReadingOrder();
    void connectControls();
    void display(const BandConditions& conditions);
    // The window's conditions; false, after a message naming the first field out of range, when there is one.
    bool read(BandConditions& out);
    bool commit();
    void showStationsInUse();
    void profileChosen(int index);

    BandConditions& committed_;
    platform::MessageBoxes& boxes_;
    platform::HelpEngine& help_;
    const BandConditionsHooks& hooks_;
    std::array<QLineEdit*, 19> edits_{};  // in the order of NumberSettings()
    std::array<QCheckBox*, 5> switches_{};
    QComboBox* profile_ = nullptr;
    std::array<QComboBox*, 3> stationText_{};
    bool previewing_ = false;
    bool placed_ = false;
};

// Train > Band Conditions... (and its popup twin). Holds the committed conditions for the whole run: Load()
// reads them from the user's configuration at start-up and hands them to live sounding; the window is created on
// first use and kept.
class BandConditionsCommand {
public:
    BandConditionsCommand(platform::MessageBoxes& boxes, platform::HelpEngine& help, BandConditionsHooks hooks,
                          QWidget* dialogParent);
    ~BandConditionsCommand();

    // Reads the saved conditions (a damaged record: everything off and one message) and applies them.
    void Load();
    void BandConditions1Click();

    const BandConditions& conditions() const { return committed_; }
    // Nothing until first opened.
    TBandConditionsForm* form() const { return form_.data(); }

private:
    platform::MessageBoxes& boxes_;
    platform::HelpEngine& help_;
    BandConditionsHooks hooks_;
    QWidget* dialogParent_;
    BandConditions committed_;
    QPointer<TBandConditionsForm> form_;  // owned here, or by `dialogParent_` should it go first
};

// Saves `conditions` in `settings` and makes sure they reached the file: empty when they did, else a message
// for the user (Windows-1252) that names the file and the reason.
std::string SaveAndSync(QSettings& settings, const BandConditions& conditions);

}  // namespace tavo::conditions
