#pragma once

#include "course/DrillWords.h"
#include "course/SpeedDrill.h"
#include "course/SpeedDrillRun.h"

#include <QDateTime>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSettings;
class QSpinBox;
class QTableWidget;

namespace tavo::platform {
struct Services;
}
namespace tavo::records {
struct TimingState;
}
namespace tavo::engine {
class CodeEngine;
}

namespace tavo::course {

class SpeedDrillHistory;
class SpeedDrillPlot;

// Train > Speed Drill: sounds one callsign or word at a time, the learner types it and presses Enter; a right
// answer raises the speed a step, a wrong one lowers it and shows the right answer. Below, the plot of the
// sessions so far and the same values as a table. Created once, then shown again.
class TSpeedDrillForm : public QWidget {
    Q_OBJECT
public:
    // Where the drill's outside needs come from; the program binds the real ones, tests their own.
    struct Sources {
        std::function<std::unique_ptr<QSettings>()> settings;  // the user's configuration
        std::function<DrillWordList(const char* fileName)> words = DrillWords;
        std::function<std::uint32_t()> seed;  // a new session's items
        std::function<QDateTime()> now;       // a session's date
    };

    TSpeedDrillForm(platform::Services& services, engine::CodeEngine& engine, records::TimingState& timing,
                    SpeedDrillHistory& history, Sources sources, QWidget* parent = nullptr);
    ~TSpeedDrillForm() override;

    // Shows the window in front, with the history read again.
    void Open();
    const SpeedDrillRun& run() const { return *run_; }

    static constexpr int kHelpTopic = 121;
    static constexpr const char* kCaption = "Speed Drill";

    QSpinBox* ItemsEdit = nullptr;
    QSpinBox* StepEdit = nullptr;
    QComboBox* ListBox = nullptr;
    QLabel* StatusLabel = nullptr;
    QLineEdit* AnswerEdit = nullptr;
    QLabel* FeedbackLabel = nullptr;
    QLabel* SessionLabel = nullptr;
    QPushButton* StartButton = nullptr;
    QPushButton* RepeatButton = nullptr;
    QPushButton* StopButton = nullptr;
    QPushButton* HelpButton = nullptr;
    QPushButton* CloseButton = nullptr;
    SpeedDrillPlot* Plot = nullptr;
    QTableWidget* Table = nullptr;

    void StartClick();
    void StopClick();
    void RepeatClick();
    void AnswerEntered();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    SpeedDrillSettings chosenSettings() const;
    void showSettings(const SpeedDrillSettings& settings);
    void saveSettings();
    void showHistory();
    void showButtons();
    void onSounding(int index, int wpm);
    void onAnswered(const DrillItemResult& result, int nextWpm);
    void onFinished(const SpeedDrillSession& session, bool completed);

    platform::Services& services_;
    SpeedDrillHistory& history_;
    Sources sources_;
    DrillSounder sounder_;
    std::unique_ptr<SpeedDrillRun> run_;
    records::TimingState& timing_;
};

}  // namespace tavo::course
