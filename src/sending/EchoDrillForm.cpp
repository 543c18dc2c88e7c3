/*
 * Runs the echo drill's window. It owns a SendingSession and an EchoDrill built on that session,
 * and turns the drill's hooks into label text, button states and message boxes. Contacts from the
 * pad or the serial port go through KeyingInputs to the drill, which passes them on to the session
 * unless a prompt is sounding. Text the session decodes is appended to the answer box and then
 * handed to the drill, which may end the answer there. Teardown follows a set order: the inputs
 * first, then the decode callback, then the drill.
 */
#include "sending/EchoDrillForm.h"

#include "platform/files/Cp1252.h"
#include "platform/desktop/DesktopWindows.h"
#include "platform/desktop/HelpEngine.h"
#include "platform/desktop/HelpKey.h"
#include "platform/desktop/MessageBoxes.h"
#include "platform/desktop/Services.h"
#include "sending/KeyingInputs.h"
#include "sending/SendingRecords.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace tavo::sending {

// Members are built in declaration order, so session_ exists before drill_ is handed *session_; in
// reverse, drill_ is destroyed before the session it refers to.
TEchoDrillForm::TEchoDrillForm(platform::Services& services, const records::CodeAttributes& live,
                               engine::CodeEngine& engine, engine::CharacterSender& sender, records::RunState& run,
                               platform::SerialKeys& serial, SettingsOpener openSettings, SendingRecords& records,
                               EchoSources sources, std::uint32_t seed, QWidget* parent)
    : QWidget(parent, Qt::Window),
      services_(services),
      openSettings_(std::move(openSettings)),
      session_(std::make_unique<SendingSession>(services.clock, services.pump, services.tone, live)),
      drill_(std::make_unique<EchoDrill>(EchoDrill::Engine{services.clock, services.pump, engine, sender, run, live},
                                         *session_, records, std::move(sources), seed, hooks()))
{
    setObjectName(QStringLiteral("EchoDrillForm"));
    setWindowTitle(QString::fromLatin1(kCaption));
    // The inputs are made before buildWindow() because the settings panel built there takes
    // *inputs_. A release of every contact goes straight to the session, not through the drill.
    inputs_ = new KeyingInputs(
        services.clock, serial, services.boxes, [this](const platform::ContactEdge& e) { drill_->contact(e); },
        [this] { session_->releaseAll(); }, this);
    buildWindow();

    // The text is always inserted at the end, after what was decoded earlier for this prompt. The
    // box is emptied only when a prompt has sounded. The drill is told after the box shows the
    // text, so a word space that ends the answer is already on screen when judged() runs.
    session_->textAdded = [this](std::string_view added) {
        AnswerMemo->moveCursor(QTextCursor::End);
        AnswerMemo->insertPlainText(platform::toQString(added));
        drill_->decoded(added);
    };
    // The combo's row index is cast straight to EchoKind: the rows Characters, Groups, Words must
    // stay in the order Character, Group, Word.
    connect(KindBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { drill_->setKind(static_cast<EchoKind>(index)); });
    connect(GoOnBox, &QCheckBox::toggled, this, [this](bool on) { drill_->setGoOn(on); });
    // The signals fire only on a change, so the boxes' starting states are pushed into the drill
    // here.
    drill_->setKind(static_cast<EchoKind>(KindBox->currentIndex()));
    drill_->setGoOn(GoOnBox->isChecked());
    Settings->changed = [this] { PadLabel->setText(Settings->inputsText()); };
    inputs_->serialEnded = [this] { Settings->refresh(); };
    inputs_->watch(*this, *PadLabel);
    // Repeat and Check make sense only once a prompt has sounded; Next stays enabled to draw the
    // first one.
    RepeatButton->setEnabled(false);
    CheckButton->setEnabled(false);
    // With nothing answered yet, this shows "No answers yet.".
    showScore();
}

// Maps the four drill hooks to this window in the order of EchoDrill::Hooks: sounding, sounded,
// judged, and no prompt. A missing prompt is shown as an information box tied to the window's help
// topic.
EchoDrill::Hooks TEchoDrillForm::hooks()
{
    return {[this] { sounding(); }, [this](bool heard) { sounded(heard); },
            [this](const EchoJudgement& judgement, const std::string& problem) { judged(judgement, problem); },
            [this](const std::string& whyNot) { services_.boxes.information(whyNot, kHelpTopic); }};
}

void TEchoDrillForm::buildWindow()
{
    QVBoxLayout* windowLayout = nullptr;
    // The scrolled layout takes the drill's widgets; windowLayout, filled in by the call, takes
    // the button row below the scrolled area.
    QVBoxLayout* layout = AddScrolledContent(*this, windowLayout);
    auto* top = new QHBoxLayout;
    auto* kindLabel = new QLabel(tr("&Send me:"), this);
    top->addWidget(kindLabel);
    KindBox = new QComboBox(this);
    KindBox->setObjectName(QStringLiteral("KindBox"));
    KindBox->addItems({tr("Characters"), tr("Groups"), tr("Words")});
    // Not on the way of Tab (the keys stay with the keying pad), but its label's access key reaches it.
    KindBox->setFocusPolicy(Qt::ClickFocus);
    kindLabel->setBuddy(KindBox);
    top->addWidget(KindBox);
    GoOnBox = new QCheckBox(tr("&Go on by itself"), this);
    GoOnBox->setObjectName(QStringLiteral("GoOnBox"));
    GoOnBox->setChecked(true);
    // Takes no focus, so the keyboard stays with the keying pad.
    GoOnBox->setFocusPolicy(Qt::NoFocus);
    top->addWidget(GoOnBox);
    top->addStretch();
    layout->addLayout(top);

    PromptLabel = new QLabel(tr("Choose Next to hear the first prompt."), this);
    PromptLabel->setObjectName(QStringLiteral("PromptLabel"));
    layout->addWidget(PromptLabel);
    AnswerMemo = new QPlainTextEdit(this);
    AnswerMemo->setObjectName(QStringLiteral("AnswerMemo"));
    AnswerMemo->setReadOnly(true);
    // Read-only and unfocusable: only the session's textAdded writes into it.
    AnswerMemo->setFocusPolicy(Qt::NoFocus);
    AnswerMemo->setAccessibleName(tr("Your answer as decoded"));
    AnswerMemo->setFont(QFont(QStringLiteral("Courier"), 14));
    AnswerMemo->setMaximumHeight(70);
    layout->addWidget(AnswerMemo);
    ResultLabel = new QLabel(this);
    ResultLabel->setObjectName(QStringLiteral("ResultLabel"));
    layout->addWidget(ResultLabel);
    ScoreLabel = new QLabel(this);
    ScoreLabel->setObjectName(QStringLiteral("ScoreLabel"));
    layout->addWidget(ScoreLabel);

    PadLabel = new QLabel(this);
    PadLabel->setObjectName(QStringLiteral("KeyPad"));
    PadLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PadLabel->setWordWrap(true);
    PadLabel->setMinimumHeight(60);
    // The pad takes keyboard focus, so keys pressed for keying land on it. open() focuses it, and
    // inputs_->watch() is given it.
    PadLabel->setFocusPolicy(Qt::StrongFocus);
    PadLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(PadLabel);
    Settings = new KeyingSettingsPanel(*session_, *inputs_, services_.boxes, openSettings_, this);
    layout->addWidget(Settings);

    // The returned buttons follow the order of this list, and the two that come after it are taken
    // as Help and Close. Reordering the list means changing the indices below.
    const std::vector<QPushButton*> buttons =
        AddKeyingButtons(*windowLayout, *this,
                         {{"NextButton", tr("&Next"), [this] { NextClick(); }},
                          {"RepeatButton", tr("&Repeat"), [this] { RepeatClick(); }},
                          {"CheckButton", tr("Ch&eck"), [this] { CheckClick(); }}},
                         services_.help, kHelpTopic);
    NextButton = buttons[0];
    RepeatButton = buttons[1];
    CheckButton = buttons[2];
    HelpButton = buttons[3];
    CloseButton = buttons[4];
}

TEchoDrillForm::~TEchoDrillForm()
{
    // The inputs go first: closing the window (in QWidget's destructor, after the session is gone) deactivates
    // it, and their filter would hand that to the session as a release of every contact.
    delete inputs_;
    inputs_ = nullptr;
    // Text decoded after this point no longer reaches the memo or the drill while the window is
    // torn down.
    session_->textAdded = {};
    // Stops a prompt that is sounding and voids any next prompt already scheduled before drill_ is
    // destroyed.
    drill_->stop();
}

void TEchoDrillForm::open()
{
    const bool wasVisible = isVisible();
    // Settings are loaded and the window placed only when it goes from hidden to shown; a later
    // open() only raises it and refocuses the pad.
    if (!wasVisible) {
        Settings->load();
        PlaceSendingWindow(*this, openSettings_, QStringLiteral("EchoDrill"));
    }
    show();
    if (!wasVisible)
        FitOnScreen(*this);
    platform::BringToFront(*this);
    PadLabel->setFocus();
    // The serial port is opened only on that first showing, when a port is set and not already
    // open. The panel is refreshed whatever the outcome, and a non-empty message is shown as an
    // error.
    if (!wasVisible && !inputs_->map().serial.port.empty() && !inputs_->serialOpen()) {
        const std::string message = inputs_->openSerial();
        Settings->refresh();
        if (!message.empty())
            services_.boxes.error(message);
    }
}

void TEchoDrillForm::NextClick() { drill_->next(); }

void TEchoDrillForm::RepeatClick() { drill_->repeat(); }

void TEchoDrillForm::CheckClick() { drill_->check(); }

void TEchoDrillForm::sounding()
{
    PromptLabel->setText(tr("Listen..."));
    ResultLabel->clear();
    // Next is disabled too, matching the drill, which draws nothing while a prompt sounds.
    NextButton->setEnabled(false);
    RepeatButton->setEnabled(false);
    CheckButton->setEnabled(false);
}

void TEchoDrillForm::sounded(bool heard)
{
    // The answer box starts empty for each prompt that has sounded. Keying during the prompt is
    // ignored, so nothing is lost here.
    AnswerMemo->clear();
    NextButton->setEnabled(true);
    RepeatButton->setEnabled(true);
    // Check stays disabled for a prompt that was cut short, because such a prompt waits for no
    // answer.
    CheckButton->setEnabled(heard);
    PromptLabel->setText(heard ? tr("Key it back.") : tr("The prompt was cut short: Repeat sounds it again."));
}

void TEchoDrillForm::judged(const EchoJudgement& judgement, const std::string& keepProblem)
{
    PromptLabel->setText(tr("It was: %1").arg(platform::toQString(judgement.prompt)));
    // The answer shown is the one compared, so it can differ from the memo, for instance in case
    // or spaces.
    ResultLabel->setText(judgement.correct          ? tr("Right!")
                         : judgement.answer.empty() ? tr("Nothing was keyed.")
                                                    : tr("You keyed %1.").arg(platform::toQString(judgement.answer)));
    // Next and Repeat stay as sounded() left them; only Check ends, since the answer has been
    // taken.
    CheckButton->setEnabled(false);
    showScore();
    // The score is updated before a problem with keeping the result is shown as an error box.
    if (!keepProblem.empty())
        services_.boxes.error(keepProblem);
}

void TEchoDrillForm::showScore()
{
    const int answered = drill_->answered();
    const int right = drill_->right();
    // The zero case avoids dividing by zero. For 7 right of 9, 100 × 7 / 9 = 77.8 is shown with no
    // decimals as "7 of 9 right (78 %)".
    ScoreLabel->setText(
        answered == 0 ? tr("No answers yet.")
                      : tr("%1 of %2 right (%3 %)").arg(right).arg(answered).arg(100.0 * right / answered, 0, 'f', 0));
}

void TEchoDrillForm::closeEvent(QCloseEvent* event)
{
    // The drill is stopped first, so no prompt keeps sounding or follows once the window is gone.
    drill_->stop();
    if (!isHidden())
        KeepSendingWindowPlace(*this, openSettings_, QStringLiteral("EchoDrill"));
    // The port is let go while the window is closed; open() opens it again on the next showing.
    inputs_->closeSerial();
    QWidget::closeEvent(event);
}

}  // namespace tavo::sending
