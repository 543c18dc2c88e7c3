#include "sending/EchoDrillForm.h"

#include "engine/CharacterSender.h"
#include "engine/CodeEngine.h"
#include "platform/time/Clock.h"
#include "platform/files/Cp1252.h"
#include "platform/desktop/DesktopWindows.h"
#include "platform/time/EventPump.h"
#include "platform/desktop/HelpEngine.h"
#include "platform/desktop/HelpKey.h"
#include "platform/desktop/MessageBoxes.h"
#include "platform/desktop/Services.h"
#include "records/RunState.h"
#include "selection/RandomSource.h"
#include "sending/KeyingInputs.h"
#include "sending/SendingRecords.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo::sending {

TEchoDrillForm::TEchoDrillForm(platform::Services& services, const records::CodeAttributes& live,
                               engine::CodeEngine& engine, engine::CharacterSender& sender, records::RunState& run,
                               platform::SerialKeys& serial, SettingsOpener openSettings, SendingRecords& records,
                               EchoSources sources, std::uint32_t seed, QWidget* parent)
    : QWidget(parent, Qt::Window),
      services_(services),
      openSettings_(openSettings),
      live_(live),
      engine_(engine),
      sender_(sender),
      run_(run),
      records_(records),
      session_(std::make_unique<SendingSession>(services.clock, services.pump, services.tone, live)),
      prompts_(std::move(sources),
               [random = std::make_shared<selection::RandomSource>(seed)](std::uint32_t n) { return random->Draw(n); })
{
    setObjectName(QStringLiteral("EchoDrillForm"));
    setWindowTitle(QString::fromLatin1(kCaption));
    inputs_ = new KeyingInputs(
        services.clock, serial, services.boxes,
        [this](const platform::ContactEdge& e) {
            if (!playing_)
                session_->contact(e);
        },
        [this] { session_->releaseAll(); }, this);

    QVBoxLayout* windowLayout = nullptr;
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
    PadLabel->setFocusPolicy(Qt::StrongFocus);
    PadLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(PadLabel);
    Settings = new KeyingSettingsPanel(*session_, *inputs_, services.boxes, std::move(openSettings), this);
    layout->addWidget(Settings);

    const std::vector<QPushButton*> buttons =
        AddKeyingButtons(*windowLayout, *this,
                         {{"NextButton", tr("&Next"), [this] { NextClick(); }},
                          {"RepeatButton", tr("&Repeat"), [this] { RepeatClick(); }},
                          {"CheckButton", tr("Ch&eck"), [this] { CheckClick(); }}},
                         services.help, kHelpTopic);
    NextButton = buttons[0];
    RepeatButton = buttons[1];
    CheckButton = buttons[2];
    HelpButton = buttons[3];
    CloseButton = buttons[4];

    session_->textAdded = [this](std::string_view added) {
        AnswerMemo->moveCursor(QTextCursor::End);
        AnswerMemo->insertPlainText(platform::toQString(added));
        // A word space after something keyed ends the answer.
        if (waiting_ && added.find(' ') != std::string_view::npos && !EchoNormal(session_->decoder().text()).empty())
            score();
    };
    Settings->changed = [this] { PadLabel->setText(Settings->inputsText()); };
    inputs_->serialEnded = [this] { Settings->refresh(); };
    inputs_->watch(*this, *PadLabel);
    RepeatButton->setEnabled(false);
    CheckButton->setEnabled(false);
    showScore();
}

TEchoDrillForm::~TEchoDrillForm()
{
    // The inputs go first: closing the window (in QWidget's destructor, after the session is gone) deactivates
    // it, and their filter would hand that to the session as a release of every contact.
    delete inputs_;
    inputs_ = nullptr;
    session_->textAdded = {};
    session_->stop();
}

void TEchoDrillForm::open()
{
    const bool wasVisible = isVisible();
    if (!wasVisible) {
        Settings->load();
        PlaceSendingWindow(*this, openSettings_, QStringLiteral("EchoDrill"));
    }
    show();
    if (!wasVisible)
        FitOnScreen(*this);
    platform::BringToFront(*this);
    PadLabel->setFocus();
    if (!wasVisible && !inputs_->map().serial.port.empty() && !inputs_->serialOpen()) {
        const std::string message = inputs_->openSerial();
        Settings->refresh();
        if (!message.empty())
            services_.boxes.error(message);
    }
}

void TEchoDrillForm::NextClick()
{
    if (playing_)
        return;
    const EchoPrompt drawn = prompts_.next(static_cast<EchoKind>(KindBox->currentIndex()));
    if (drawn.text.empty()) {
        services_.boxes.information(drawn.whyNot, kHelpTopic);
        return;
    }
    prompt_ = drawn.text;
    sound();
}

void TEchoDrillForm::RepeatClick()
{
    if (!playing_ && !prompt_.empty())
        sound();
}

void TEchoDrillForm::sound()
{
    ++generation_;
    // The tone output keys one thing at a time: the sidetone falls silent before the engine sounds.
    session_->stop();
    playing_ = true;
    waiting_ = false;
    stopping_ = false;
    PromptLabel->setText(tr("Listen..."));
    ResultLabel->clear();
    NextButton->setEnabled(false);
    RepeatButton->setEnabled(false);
    CheckButton->setEnabled(false);
    // A cancel request left from before (Cancel and the Edit menu leave the flag set while the program is
    // idle) asks nothing of this prompt, which the senders would otherwise pass over in silence. One made
    // while it sounds stops it, and stays for whatever else it was meant for; the old one is put back.
    const bool leftOver = run_.Cancelled;
    run_.Cancelled = false;
    for (std::size_t i = 0; i < prompt_.size() && !run_.Cancelled && !stopping_; ++i) {
        if (i > 0)
            engine_.CharacterGap();
        sender_.SendStandardCharacter(static_cast<std::uint8_t>(prompt_[i]));
    }
    const bool heard = !run_.Cancelled && !stopping_;
    if (heard)
        run_.Cancelled = leftOver;
    playing_ = false;
    session_->clear();
    AnswerMemo->clear();
    NextButton->setEnabled(true);
    RepeatButton->setEnabled(true);
    if (!heard) {
        // Nothing to answer: a prompt not heard whole is not scored.
        PromptLabel->setText(tr("The prompt was cut short: Repeat sounds it again."));
        return;
    }
    // The answer is keyed at the speed the prompt asks for: the decoder knows it from the first character on,
    // and follows the learner from there until the timing asked for changes.
    const ExpectedTiming asked = AskedTiming(live_);
    if (!expected_ || *expected_ != asked) {
        session_->expect(asked);
        expected_ = asked;
    }
    waiting_ = true;
    PromptLabel->setText(tr("Key it back."));
    CheckButton->setEnabled(true);
}

void TEchoDrillForm::CheckClick()
{
    if (waiting_)
        score();
}

void TEchoDrillForm::score()
{
    waiting_ = false;
    const std::string answer = EchoNormal(session_->decoder().text());
    const bool correct = EchoMatches(prompt_, answer);
    ++answered_;
    if (correct)
        ++right_;
    PromptLabel->setText(tr("It was: %1").arg(platform::toQString(prompt_)));
    ResultLabel->setText(correct          ? tr("Right!")
                         : answer.empty() ? tr("Nothing was keyed.")
                                          : tr("You keyed %1.").arg(platform::toQString(answer)));
    CheckButton->setEnabled(false);
    showScore();
    const auto kind = static_cast<EchoKind>(KindBox->currentIndex());
    const std::string message = records_.addEcho(
        {QDateTime::currentDateTime(), EchoKindName(kind), prompt_, answer, correct, session_->decoder().unitMs()});
    if (!message.empty())
        services_.boxes.error(message);
    if (GoOnBox->isChecked() && isVisible()) {
        const std::uint64_t generation = generation_;
        services_.pump.callAt(services_.clock.now() + kNextAfter,
                              [self = std::weak_ptr<TEchoDrillForm*>(self_), generation] {
                                  const auto alive = self.lock();
                                  if (alive && (*alive)->generation_ == generation && (*alive)->isVisible())
                                      (*alive)->NextClick();
                              });
    }
}

void TEchoDrillForm::showScore()
{
    ScoreLabel->setText(
        answered_ == 0
            ? tr("No answers yet.")
            : tr("%1 of %2 right (%3 %)").arg(right_).arg(answered_).arg(100.0 * right_ / answered_, 0, 'f', 0));
}

void TEchoDrillForm::closeEvent(QCloseEvent* event)
{
    ++generation_;
    stopping_ = true;
    if (!isHidden())
        KeepSendingWindowPlace(*this, openSettings_, QStringLiteral("EchoDrill"));
    waiting_ = false;
    session_->stop();
    inputs_->closeSerial();
    QWidget::closeEvent(event);
}

}  // namespace tavo::sending
