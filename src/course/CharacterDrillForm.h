#pragma once

#include "course/CharacterDrill.h"
#include "course/CharacterDrillRecords.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSettings;
class QTableWidget;

namespace tavo::engine {
class CodeEngine;
}  // namespace tavo::engine

namespace tavo::platform {
struct Services;
}  // namespace tavo::platform

namespace tavo::records {
struct CharacterSelection;
}  // namespace tavo::records

namespace tavo::course {

// The response-time axis of the results' plot: from 0 to `top` seconds, a tick every `step` seconds (ticks + 1
// ticks, 0 included). It holds the time limit, the target and every median, within 0 to kMaximumLimitSeconds (a
// longer median is drawn full height), with at most `maxTicks` steps.
struct DrillPlotScale {
    double top = 1.0;
    double step = 0.5;
    int ticks = 2;
};
DrillPlotScale CharacterDrillPlotScale(const std::vector<CharacterResult>& results, double targetSeconds,
                                       double limitSeconds, int maxTicks);

// The results as a plot drawn here: a bar for each character's median response time, green when it is known,
// the target as a dashed line, the accuracy under each character. The same values stand in the table beside
// it, which a screen reader can read.
class CharacterDrillPlot : public QWidget {
    Q_OBJECT
public:
    explicit CharacterDrillPlot(QWidget* parent = nullptr);
    void setResults(std::vector<CharacterResult> results, double targetSeconds, double limitSeconds);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<CharacterResult> results_;
    double targetSeconds_ = 1.0;
    double limitSeconds_ = 3.0;
};

// Train > Character Drill: one character at a time from the course's learned set or the Custom Selection,
// sounded at the character speed; the learner types it. Created once, then shown again.
class CharacterDrillForm : public QWidget {
    Q_OBJECT
public:
    struct Sources {
        // The course's learned characters (Windows-1252); without it only the Custom Selection is offered.
        std::function<std::string()> learnedCharacters;
        std::function<std::unique_ptr<QSettings>()> openSettings;  // the user's configuration
        QString recordsPath;                                       // "character-drill.json" in the data folder
        std::function<QDateTime()> now;                            // dates the answers kept
    };
    CharacterDrillForm(platform::Services& services, engine::CodeEngine& engine,
                       const records::CharacterSelection& selection, Sources sources, std::uint64_t seed,
                       QWidget* parent = nullptr);
    ~CharacterDrillForm() override;

    // Shows the window with the results kept so far, in front of the others.
    void open();
    void StartClick();
    // The characters the chosen source gives now, as the drill will ask them.
    std::string chosenCharacters() const;

    static constexpr int kHelpTopic = 111;
    static constexpr const char* kCaption = "Character Drill";

    QComboBox* SourceCombo = nullptr;
    QDoubleSpinBox* LimitSpin = nullptr;
    QDoubleSpinBox* TargetSpin = nullptr;
    QPushButton* StartBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* HelpBtn = nullptr;
    QLabel* PromptLabel = nullptr;
    QLabel* StatusLabel = nullptr;
    QLabel* SummaryLabel = nullptr;
    CharacterDrillPlot* Plot = nullptr;
    QTableWidget* Table = nullptr;
    CharacterDrill& drill() { return drill_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The constructor's parts: the drill's hooks into the window, the window's parts top to bottom (each returns
    // what the window's layout takes), the stored settings, the controls' signals.
    CharacterDrill::Hooks drillHooks();
    QFormLayout* settingsControls();
    QLabel* promptDisplay();
    QHBoxLayout* resultsDisplay();
    QHBoxLayout* buttonRow();
    void loadSettings();
    void connectControls();

    void answered(const DrillAnswer& answer);
    void showResults();
    void saveSettings();
    void setRunning(bool running);
    CharacterDrillSettings settings() const;

    platform::Services& services_;
    engine::CodeEngine& engine_;
    const records::CharacterSelection& selection_;
    Sources sources_;
    CharacterDrillRecords records_;
    CharacterDrill drill_;
    bool loaded_ = false;
    int sessionAnswers_ = 0;
    int sessionRight_ = 0;
};

}  // namespace tavo::course
