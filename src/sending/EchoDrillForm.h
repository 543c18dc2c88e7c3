#pragma once

#include "sending/EchoDrill.h"
#include "sending/SendPracticeForm.h"

#include <QWidget>

#include <memory>
#include <optional>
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

// Train > Echo Drill: the program sounds a character, a group or a word, and the learner keys it back. The
// answer is taken when the learner pauses for a word space after it (or at Check), compared with the prompt,
// scored and kept in the sending results; then, with "Go on by itself", the next prompt follows. Keying is
// ignored while a prompt sounds. A prompt sounds whatever Cancel was pressed before it (the runs' Cancelled
// flag stays set while the program is idle); a Cancel while it sounds, closing the window or the program's
// closing stops it, and a prompt not heard whole waits for no answer and is not scored. The decoder starts
// at the character speed the prompts sound at (Code Attributes), so that the first answer reads right.
// Created once, shown again.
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

    const std::string& prompt() const { return prompt_; }
    int answered() const { return answered_; }
    int right() const { return right_; }

    static constexpr int kHelpTopic = 142;
    static constexpr const char* kCaption = "Echo Drill";
    // [program s] The pause after a scored answer before the next prompt sounds by itself.
    static constexpr double kNextAfter = 1.5;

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
    void sound();
    void score();
    void showScore();

    platform::Services& services_;
    SettingsOpener openSettings_;
    const records::CodeAttributes& live_;
    engine::CodeEngine& engine_;
    engine::CharacterSender& sender_;
    records::RunState& run_;
    SendingRecords& records_;
    std::unique_ptr<SendingSession> session_;
    KeyingInputs* inputs_ = nullptr;
    EchoPrompts prompts_;
    std::string prompt_;
    bool playing_ = false;
    bool stopping_ = false;                   // the window closes while a prompt sounds
    bool waiting_ = false;                    // a prompt has sounded and waits for its answer
    std::optional<ExpectedTiming> expected_;  // what the decoder was last told to expect
    int answered_ = 0;
    int right_ = 0;
    std::uint64_t generation_ = 0;  // a scheduled next prompt is void once another began
    std::shared_ptr<TEchoDrillForm*> self_ = std::make_shared<TEchoDrillForm*>(this);
};

}  // namespace tavo::sending
