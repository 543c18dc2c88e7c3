#pragma once

#include "sending/EchoDrill.h"
#include "sending/SendPracticeForm.h"

#include <QWidget>

#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tavo::engine {
class CharacterSender;
class CodeEngine;
}  // namespace tavo::engine
namespace tavo::records {
struct RunState;
}

namespace tavo::sending {

// Train > Echo Drill: the window of the echo drill (EchoDrill, which holds its round and is described there). It
// shows the prompt's state, the answer as decoded, the result and the score, and forwards the buttons, the
// kind chosen, "Go on by itself" and the learner's keying to the drill. Created once, shown again.
class TEchoDrillForm : public QWidget {
    Q_OBJECT
public:
    TEchoDrillForm(platform::Services& services, const records::CodeAttributes& live, engine::CodeEngine& engine,
                   engine::CharacterSender& sender, records::RunState& run, platform::SerialKeys& serial,
                   SettingsOpener openSettings, SendingRecords& records, EchoSources sources, std::uint32_t seed,
                   QWidget* parent = nullptr);
    ~TEchoDrillForm() override;

    void open();
    SendingSession& session() { return *session_; }
    KeyingInputs& inputs() { return *inputs_; }

    // Draws the next prompt and sounds it.
    void NextClick();
    // Sounds the prompt again.
    void RepeatClick();
    // Takes what was keyed as the answer now.
    void CheckClick();

    EchoDrill& drill() { return *drill_; }
    const std::string& prompt() const { return drill_->prompt(); }
    int answered() const { return drill_->answered(); }
    int right() const { return drill_->right(); }

    static constexpr int kHelpTopic = 142;
    static constexpr const char* kCaption = "Echo Drill";
    static constexpr double kNextAfter = EchoDrill::kNextAfter;

    QComboBox* KindBox = nullptr;
    QLabel* PromptLabel = nullptr;
    QPlainTextEdit* AnswerMemo = nullptr;
    QLabel* ResultLabel = nullptr;
    QLabel* ScoreLabel = nullptr;
    QLabel* PadLabel = nullptr;
    QCheckBox* GoOnBox = nullptr;
    KeyingSettingsPanel* Settings = nullptr;
    QPushButton* NextButton = nullptr;
    QPushButton* RepeatButton = nullptr;
    QPushButton* CheckButton = nullptr;
    QPushButton* HelpButton = nullptr;
    QPushButton* CloseButton = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    EchoDrill::Hooks hooks();
    void buildWindow();
    void sounding();
    void sounded(bool heard);
    void judged(const EchoJudgement& judgement, const std::string& keepProblem);
    void showScore();

    platform::Services& services_;
    SettingsOpener openSettings_;
    std::unique_ptr<SendingSession> session_;
    std::unique_ptr<EchoDrill> drill_;
    KeyingInputs* inputs_ = nullptr;
};

}  // namespace tavo::sending
