/*
 * Builds the Speed Drill window and connects it to a SpeedDrillRun, which sounds the items and
 * scores the answers. The window has a settings row, a status and answer row, feedback and session
 * labels, the plot and table of past sessions, and the buttons. Start snapshots and saves the
 * chosen settings, reads the word lists that the chosen list needs, and starts the run. Enter in
 * the answer field passes the typed text to the run. The run reports back through three hooks
 * (sounding, answered, finished), which update the labels and buttons. A session that ends
 * completed is added to SpeedDrillHistory, and the history is then shown again in the plot and
 * table.
 */
#include "course/SpeedDrillForm.h"

#include "course/SpeedDrillHistory.h"
#include "course/SpeedDrillPlot.h"
#include "course/SpeedDrillSettings.h"
#include "platform/files/Cp1252.h"
#include "platform/desktop/DesktopWindows.h"
#include "platform/desktop/HelpEngine.h"
#include "platform/desktop/HelpKey.h"
#include "platform/desktop/MessageBoxes.h"
#include "platform/desktop/Services.h"
#include "records/CodeAttributes.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace tavo::course {
namespace {

// The list box's entries, in order.
constexpr std::array<std::pair<DrillList, const char*>, 4> kLists{{{DrillList::Callsigns, "Callsigns"},
                                                                   {DrillList::Words, "Words"},
                                                                   {DrillList::Abbreviations, "Abbreviations"},
                                                                   {DrillList::Mixed, "Mixed"}}};

// The box accepts only values from range.min to range.max. An empty suffix, as for the item count,
// shows the bare number.
QSpinBox* spinBox(const records::AttributeRange& range, const QString& suffix, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setRange(range.min, range.max);
    box->setSuffix(suffix);
    return box;
}

}  // namespace

// run_ is created only in the body, after every widget exists. Its hooks call onSounding,
// onAnswered and onFinished, which write to the labels and buttons, and showButtons at the end
// reads run_.
TSpeedDrillForm::TSpeedDrillForm(platform::Services& services, engine::CodeEngine& engine, records::TimingState& timing,
                                 SpeedDrillHistory& history, Sources sources, QWidget* parent)
    : QWidget(parent, Qt::Window),
      services_(services),
      history_(history),
      sources_(std::move(sources)),
      sounder_(engine, timing),
      timing_(timing)
{
    // kCaption is a plain char literal, so it is read as Latin-1.
    setWindowTitle(QString::fromLatin1(kCaption));
    resize(640, 640);

    ItemsEdit = spinBox(kDrillItemsRange, QString(), this);
    StepEdit = spinBox(kDrillStepRange, tr(" wpm"), this);
    ListBox = new QComboBox(this);
    for (const auto& [list, caption] : kLists)
        ListBox->addItem(tr(caption), static_cast<int>(list));
    auto* settingsRow = new QHBoxLayout;
    auto* itemsLabel = new QLabel(tr("&Items:"), this);
    // The & in each label text gives an Alt shortcut, and the buddy makes that shortcut move focus
    // to the control beside the label.
    itemsLabel->setBuddy(ItemsEdit);
    auto* stepLabel = new QLabel(tr("S&tep:"), this);
    stepLabel->setBuddy(StepEdit);
    auto* listLabel = new QLabel(tr("&List:"), this);
    listLabel->setBuddy(ListBox);
    for (QWidget* w : std::initializer_list<QWidget*>{itemsLabel, ItemsEdit, stepLabel, StepEdit, listLabel, ListBox})
        settingsRow->addWidget(w);
    settingsRow->addStretch();

    StatusLabel = new QLabel(this);
    StatusLabel->setWordWrap(true);
    AnswerEdit = new QLineEdit(this);
    AnswerEdit->setAccessibleName(tr("Your answer"));
    auto* answerLabel = new QLabel(tr("&Answer:"), this);
    answerLabel->setBuddy(AnswerEdit);
    auto* answerRow = new QHBoxLayout;
    answerRow->addWidget(answerLabel);
    answerRow->addWidget(AnswerEdit, 1);
    FeedbackLabel = new QLabel(this);
    FeedbackLabel->setWordWrap(true);
    FeedbackLabel->setTextFormat(Qt::PlainText);
    QFont big = FeedbackLabel->font();
    // The feedback is enlarged by 1.4 and made bold, so a 10 pt base font becomes 14 pt.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    FeedbackLabel->setFont(big);
    SessionLabel = new QLabel(this);
    SessionLabel->setWordWrap(true);

    Plot = new SpeedDrillPlot(this);
    // The six columns match the six strings that SpeedDrillTableRow returns for each record.
    Table = new QTableWidget(0, 6, this);
    Table->setHorizontalHeaderLabels(
        {tr("Session"), tr("Date"), tr("Best speed (wpm)"), tr("Score"), tr("Right"), tr("List")});
    Table->setAccessibleName(tr("Speed Drill sessions"));
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control; the arrow keys move among its cells.
    Table->setTabKeyNavigation(false);
    Table->verticalHeader()->hide();
    // Every column as wide as its contents, the last one too: a stretched last column is squeezed below its
    // contents when a large font makes the others take the width; the table scrolls sideways instead.
    Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Table->setMinimumHeight(120);

    StartButton = new QPushButton(tr("&Start"), this);
    RepeatButton = new QPushButton(tr("&Repeat"), this);
    StopButton = new QPushButton(tr("St&op"), this);
    HelpButton = new QPushButton(tr("&Help"), this);
    CloseButton = new QPushButton(tr("&Close"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {StartButton, RepeatButton, StopButton, HelpButton, CloseButton})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(settingsRow);
    layout->addWidget(StatusLabel);
    layout->addLayout(answerRow);
    layout->addWidget(FeedbackLabel);
    layout->addWidget(SessionLabel);
    // Stretch factors 2 and 1 give the plot two thirds of any spare height and the table one
    // third.
    layout->addWidget(Plot, 2);
    layout->addWidget(Table, 1);
    layout->addLayout(buttons);

    // The hooks capture this. run_ is owned by the form and destroyed with it, so the hooks do not
    // outlive the widgets they touch.
    run_ = std::make_unique<SpeedDrillRun>(
        sounder_, services_.pump, services_.clock,
        SpeedDrillRun::Hooks{[this](int index, int wpm) { onSounding(index, wpm); },
                             [this](const DrillItemResult& r, int next) { onAnswered(r, next); },
                             [this](const SpeedDrillSession& s, bool completed) { onFinished(s, completed); }});

    // Each connection has this as its context, so it is dropped when the form is destroyed.
    connect(StartButton, &QPushButton::clicked, this, [this] { StartClick(); });
    connect(RepeatButton, &QPushButton::clicked, this, [this] { RepeatClick(); });
    connect(StopButton, &QPushButton::clicked, this, [this] { StopClick(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { services_.help.showTopic(kHelpTopic); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });
    connect(AnswerEdit, &QLineEdit::returnPressed, this, [this] { AnswerEntered(); });
    platform::InstallHelpKey(*this, services_.help, kHelpTopic);

    // Defaults stay in place when no settings source is bound or it yields no store. A load
    // message is shown, but the settings it returned are still applied.
    SpeedDrillSettings settings;
    if (sources_.settings) {
        if (const auto store = sources_.settings()) {
            const LoadedSpeedDrillSettings loaded = LoadSpeedDrillSettings(*store);
            settings = loaded.settings;
            if (!loaded.message.empty())
                services_.boxes.error(loaded.message, kHelpTopic);
        }
    }
    showSettings(settings);
    StatusLabel->setText(tr("Press Start: an item sounds, type it and press Enter."));
    // No run is active yet, so this enables Start and disables Stop and Repeat.
    showButtons();
}

TSpeedDrillForm::~TSpeedDrillForm()
{
    // An item that sounds stops before its next character; the stack unwinds through the engine's wait.
    sounder_.stop();
}

// The history file is read again on every Open, so sessions written elsewhere since the last show
// appear. Focus goes to the answer field during a run and to Start otherwise.
void TSpeedDrillForm::Open()
{
    showHistory();
    platform::BringToFront(*this);
    (run_->running() ? static_cast<QWidget*>(AnswerEdit) : static_cast<QWidget*>(StartButton))->setFocus();
}

SpeedDrillSettings TSpeedDrillForm::chosenSettings() const
{
    SpeedDrillSettings s;
    s.items = ItemsEdit->value();
    s.stepWpm = StepEdit->value();
    // The list comes from the item data stored in the constructor, not from the caption text.
    s.list = static_cast<DrillList>(ListBox->currentData().toInt());
    return s;
}

void TSpeedDrillForm::showSettings(const SpeedDrillSettings& settings)
{
    ItemsEdit->setValue(settings.items);
    StepEdit->setValue(settings.stepWpm);
    ListBox->setCurrentIndex(ListBox->findData(static_cast<int>(settings.list)));
}

// Each save asks the source for a fresh store. sync() writes it out, so status() reports a failed
// write and not just a failed set.
void TSpeedDrillForm::saveSettings()
{
    if (!sources_.settings)
        return;
    if (const auto store = sources_.settings()) {
        SaveSpeedDrillSettings(*store, chosenSettings());
        store->sync();
        if (store->status() != QSettings::NoError)
            services_.boxes.error("Could not save the Speed Drill's settings in " +
                                      platform::fromQString(store->fileName()) + ".",
                                  kHelpTopic);
    }
}

// A load message is shown, and the table and plot are still filled from whatever sessions() holds.
// Rows are numbered from 1, so sessions[0] is row "1". The plot receives every session and trims
// them to its own limit, while the table keeps them all.
void TSpeedDrillForm::showHistory()
{
    const std::string message = history_.load();
    if (!message.empty())
        services_.boxes.error(message, kHelpTopic);
    const std::vector<SpeedDrillRecord> sessions = history_.sessions();
    Table->setRowCount(static_cast<int>(sessions.size()));
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        const std::vector<QString> row = SpeedDrillTableRow(sessions[i], static_cast<int>(i) + 1);
        for (std::size_t c = 0; c < row.size(); ++c)
            Table->setItem(static_cast<int>(i), static_cast<int>(c), new QTableWidgetItem(row[c]));
    }
    // The newest session is last, so scrolling to the bottom shows it.
    Table->scrollToBottom();
    Plot->setSessions(sessions);
}

// The settings controls are locked while a session runs, so the shown settings stay those the
// session started with.
void TSpeedDrillForm::showButtons()
{
    const bool running = run_->running();
    StartButton->setEnabled(!running);
    StopButton->setEnabled(running);
    RepeatButton->setEnabled(running);
    for (QWidget* w : std::initializer_list<QWidget*>{ItemsEdit, StepEdit, ListBox})
        w->setEnabled(!running);
}

void TSpeedDrillForm::StartClick()
{
    // Start is disabled while a run is active, but the method is public and returns early so it
    // works the same when called directly.
    if (run_->running())
        return;
    // The sounder shares the engine with other sounding. run_->start would refuse in this case, so
    // the form checks first and tells the user instead.
    if (sounder_.busy()) {
        services_.boxes.information("Code is sounding now. Start the drill once it has ended, or cancel it.",
                                    kHelpTopic);
        return;
    }
    // The settings are snapshotted before saving, and this snapshot is what the session uses.
    const SpeedDrillSettings settings = chosenSettings();
    saveSettings();

    // The word lists are read afresh for each session, so that a list the user mends counts at once.
    DrillWordList words;
    DrillWordList abbreviations;
    std::string problems;
    // Messages are joined with newlines, so failures of both files give "first\nsecond".
    const auto read = [&](DrillWordList& list, const char* file) {
        list = sources_.words(file);
        if (!list.message.empty())
            problems += (problems.empty() ? "" : "\n") + list.message;
    };
    // Callsigns needs no file. Mixed reads both lists.
    if (settings.list == DrillList::Words || settings.list == DrillList::Mixed)
        read(words, kWordsFile);
    if (settings.list == DrillList::Abbreviations || settings.list == DrillList::Mixed)
        read(abbreviations, kAbbreviationsFile);
    // Only a single-file list with no words stops the start. Mixed can always fall back on
    // callsigns, so it never counts as empty here.
    const bool nothing = (settings.list == DrillList::Words && words.words.empty()) ||
                         (settings.list == DrillList::Abbreviations && abbreviations.words.empty());
    if (nothing) {
        services_.boxes.error(problems + "\nChoose another list.", kHelpTopic);
        return;
    }
    // Partial failures are reported as information, and the drill starts with what was read.
    if (!problems.empty())
        services_.boxes.information(problems + "\nThe drill goes on with the words it could read" +
                                        (settings.list == DrillList::Mixed ? " and callsigns." : "."),
                                    kHelpTopic);

    // With no seed source, every session uses seed 0.
    const std::uint32_t seed = sources_.seed ? sources_.seed() : 0u;
    FeedbackLabel->clear();
    SessionLabel->clear();
    AnswerEdit->clear();
    AnswerEdit->setFocus();
    // The starting speed comes from the user's live timing through StartingDrillSpeed. The word
    // vectors are moved into DrillItems, so words and abbreviations are not used after this call.
    run_->start(SpeedDrillSession(StartingDrillSpeed(timing_.Live), settings),
                DrillItems(settings.list, seed, std::move(words.words), std::move(abbreviations.words)));
    // The sounding hook has already updated the buttons during start. This call also covers a
    // start that sounded nothing.
    showButtons();
}

void TSpeedDrillForm::StopClick()
{
    run_->stop();
    showButtons();
}

void TSpeedDrillForm::RepeatClick()
{
    // Focus returns to the answer field whether or not the run accepts the repeat.
    AnswerEdit->setFocus();
    run_->repeat();
}

// Enter while no answer is awaited leaves the typed text in the field.
void TSpeedDrillForm::AnswerEntered()
{
    if (!run_->awaitingAnswer())
        return;
    const std::string typed = platform::fromQString(AnswerEdit->text());
    // The field is cleared before submit, because submit can run the answered and finished hooks
    // synchronously.
    AnswerEdit->clear();
    run_->submit(typed);
}

// index is the number of answers so far, counted from zero. After two answers the status reads
// "Item 3 of N".
void TSpeedDrillForm::onSounding(int index, int wpm)
{
    // The first item sounds inside Start, before it returns: the buttons show the running drill from now on.
    showButtons();
    const SpeedDrillSession* session = run_->session();
    // This shows 0 items if no session exists when the hook fires.
    const int items = session != nullptr ? session->settings().items : 0;
    StatusLabel->setText(tr("Item %1 of %2 at %3 wpm: type it and press Enter.").arg(index + 1).arg(items).arg(wpm));
}

// The hook runs after the session records the answer but before the run finishes. On the last
// item, session->finished() is already true.
void TSpeedDrillForm::onAnswered(const DrillItemResult& result, int nextWpm)
{
    const QString item = platform::toQString(result.item);
    // After the session's last item nothing comes next.
    const SpeedDrillSession* running = run_->session();
    const bool last = running == nullptr || running->finished();
    QString feedback = result.right
                           ? tr("Right: %1.").arg(item)
                           : tr("Wrong: it was %1 (you typed \"%2\").").arg(item, platform::toQString(result.typed));
    if (!last)
        feedback += u' ' + tr("Next at %1 wpm.").arg(nextWpm);
    FeedbackLabel->setText(feedback);
    // The colour is set on every answer, so it changes with each result.
    FeedbackLabel->setStyleSheet(result.right ? QStringLiteral("color: #006000") : QStringLiteral("color: #c00000"));
    if (const SpeedDrillSession* session = run_->session())
        SessionLabel->setText(tr("Score %1, best speed %2 wpm, %3 of %4 right.")
                                  .arg(session->score())
                                  .arg(session->bestWpm())
                                  .arg(session->rightCount())
                                  .arg(session->results().size()));
}

// session is the copy the run has moved out, and run_->session() is already empty here.
void TSpeedDrillForm::onFinished(const SpeedDrillSession& session, bool completed)
{
    showButtons();
    // Stopped sessions are shown as stopped and are not written to the history.
    if (!completed) {
        StatusLabel->setText(tr("Stopped: a session counts once all its items are answered. Press Start."));
        return;
    }
    StatusLabel->setText(tr("Session done: score %1, best speed %2 wpm, %3 of %4 right. Press Start for another.")
                             .arg(session.score())
                             .arg(session.bestWpm())
                             .arg(session.rightCount())
                             .arg(session.results().size()));
    // Without a clock source, the record gets a default-constructed QDateTime.
    const std::string message = history_.add(RecordOf(session, sources_.now ? sources_.now() : QDateTime()));
    if (!message.empty())
        services_.boxes.error(message, kHelpTopic);
    // The history is shown again after adding, so the table and plot include the new session.
    showHistory();
    StartButton->setFocus();
}

void TSpeedDrillForm::closeEvent(QCloseEvent* event)
{
    // A session still running is stopped and not recorded, since finish reports it as not
    // completed.
    run_->stop();
    showButtons();
    event->accept();  // hidden; the window is shown again by the menu
}

}  // namespace tavo::course
