/*
 * Builds the Character Drill window and connects it to a CharacterDrill and the
 * CharacterDrillRecords file. The window holds the settings controls, a large prompt, a plot and a
 * table of per-character results, and a row of buttons. The drill reports back through three hooks
 * made in drillHooks: asking shows "?", answered adds the answer to the records file and redraws
 * the results, and correcting shows the right character with its pattern. While the drill runs,
 * keys reach it through keyPressEvent. Settings are read once in the constructor and written back
 * on each change of a control, and the records file is read on the first open. The plot's axis
 * comes from CharacterDrillPlotScale, which runs again at every paint.
 */
#include "course/CharacterDrillForm.h"

#include "engine/CharacterSender.h"
#include "engine/CodeEngine.h"
#include "platform/files/Cp1252.h"
#include "platform/desktop/DesktopWindows.h"
#include "platform/desktop/HelpEngine.h"
#include "platform/desktop/HelpKey.h"
#include "platform/desktop/MessageBoxes.h"
#include "platform/desktop/Services.h"
#include "records/CharacterSelection.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tavo::course {

namespace {

// One byte becomes a one-character string through the platform's toQString, which converts the
// program's byte strings for Qt.
QString characterText(std::uint8_t c) { return platform::toQString(std::string(1, static_cast<char>(c))); }

// Two decimals, so a time of 0.734 s shows as "0.73 s".
QString secondsText(double seconds) { return QString::number(seconds, 'f', 2) + QStringLiteral(" s"); }

// The pattern as the selection dialogs show it: the middle dot for a dot.
QString patternText(std::uint8_t c)
{
    // A character without a standard pattern gives an empty text. Every element other than '.' is
    // drawn as a dash.
    const auto pattern = engine::StandardPattern(c);
    QString out;
    if (pattern) {
        for (const char e : *pattern)
            out += e == '.' ? QChar(0x00B7) : QChar('-');
    }
    return out;
}

// The bar of a known character, the bar of one still being learned, and the target line with its
// caption.
const QColor kKnown(0x2e, 0x8b, 0x57);
const QColor kLearning(0xd9, 0x8c, 0x1a);
const QColor kTarget(0xc0, 0x30, 0x30);

}  // namespace

// Works out `top` from the largest of the limit, the target, every median and kLeastTop. It then
// takes the first step whose tick count fits. For example, with a limit of 3.0 and maxTicks 4, a
// step of 0.5 needs 6 ticks, which is too many, and a step of 1.0 needs 3, so the axis is 0 to 3 s
// in steps of 1. If even 10 s does not fit, the loop ends on it and keeps that count.
DrillPlotScale CharacterDrillPlotScale(const std::vector<CharacterResult>& results, double targetSeconds,
                                       double limitSeconds, int maxTicks)
{
    // Values from the results file are range-checked when it is read, but the scale bounds itself all the same:
    // it is drawn at every paint, and a loop driven by an absurd value would hold the program.
    const auto usable = [](double s) { return std::isfinite(s) ? std::clamp(s, 0.0, kMaximumLimitSeconds) : 0.0; };
    constexpr double kLeastTop = 1.0;  // [s] an axis of some height whatever the values
    double top = std::max({usable(limitSeconds), usable(targetSeconds), kLeastTop});
    for (const auto& r : results) {
        if (r.medianSeconds)
            top = std::max(top, usable(*r.medianSeconds));
    }
    // Every half second, or every 1, 2 or 5 s where that many ticks would not fit.
    const int most = std::max(1, maxTicks);
    DrillPlotScale scale;
    for (const double step : {0.5, 1.0, 2.0, 5.0, 10.0}) {
        scale.step = step;
        // The 1e-9 keeps an exact multiple from gaining a tick through floating-point error, so
        // 3.0 / 0.5 gives 6 ticks and not 7.
        scale.ticks = static_cast<int>(std::ceil(top / step - 1e-9));
        if (scale.ticks <= most)
            break;
    }
    // Rounds the top up to whole steps: a top of 2.3 with steps of 0.5 gives 5 ticks and a top of
    // 2.5.
    scale.top = scale.ticks * scale.step;
    return scale;
}

CharacterDrillPlot::CharacterDrillPlot(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(tr("Median response time by character"));
    setAccessibleDescription(tr("The table beside the plot holds the same values."));
    setMinimumSize(320, 220);
}

QSize CharacterDrillPlot::sizeHint() const { return {440, 260}; }

// Keeps its own copy of the results and only schedules a repaint; the drawing happens in
// paintEvent.
void CharacterDrillPlot::setResults(std::vector<CharacterResult> results, double targetSeconds, double limitSeconds)
{
    results_ = std::move(results);
    targetSeconds_ = targetSeconds;
    limitSeconds_ = limitSeconds;
    update();
}

void CharacterDrillPlot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().base());
    const QFontMetrics fm(font());
    const int line = fm.height();
    // Leaves room on the left for a tick label such as "0.0 s" plus 10 px, one text line on top,
    // and two lines plus 8 px below for the character and accuracy rows.
    const QRect area = rect().adjusted(fm.horizontalAdvance(QStringLiteral("0.0 s")) + 10, line, -8, -2 * line - 8);
    // A widget too small for any plot gets only its background.
    if (area.width() <= 0 || area.height() <= 0)
        return;
    const DrillPlotScale scale =
        CharacterDrillPlotScale(results_, targetSeconds_, limitSeconds_, std::max(2, area.height() / line));
    const double top = scale.top;
    // Maps seconds to a pixel row. Values are clamped to 0 to top, so a median above the top is
    // drawn full height. For example, with a height of 200 px and a top of 3 s, 1.5 s lands 100 px
    // above the bottom.
    const auto yOf = [&](double s) {
        return area.bottom() - static_cast<int>(std::lround(std::clamp(s, 0.0, top) / top * area.height()));
    };

    // The axis and its scale.
    p.setPen(palette().color(QPalette::Text));
    p.drawLine(area.bottomLeft(), area.topLeft());
    p.drawLine(area.bottomLeft(), area.bottomRight());
    // Ticks run from 0 up to and including the top, each labelled to one decimal in the left
    // margin.
    for (int tick = 0; tick <= scale.ticks; ++tick) {
        const double s = tick * scale.step;
        const int y = yOf(s);
        p.drawLine(area.left() - 3, y, area.left(), y);
        p.drawText(QRect(0, y - line / 2, area.left() - 5, line), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(s, 'f', 1) + QStringLiteral(" s"));
    }
    // Without results the axis is still drawn, so the empty plot keeps its frame.
    if (results_.empty()) {
        p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, tr("No answers yet"));
        return;
    }

    // Each character gets an equal slot of the width, with a bar 60% as wide and at least 2 px.
    // For example, 400 px shared by 8 characters gives 50 px slots and 30 px bars.
    const double slot = static_cast<double>(area.width()) / static_cast<double>(results_.size());
    const int barWidth = std::max(2, static_cast<int>(slot * 0.6));
    for (std::size_t i = 0; i < results_.size(); ++i) {
        const CharacterResult& r = results_[i];
        const int centre = area.left() + static_cast<int>((static_cast<double>(i) + 0.5) * slot);
        // A character without a right answer has no median and no bar, but its label and accuracy
        // are still drawn.
        if (r.medianSeconds) {
            const int y = yOf(*r.medianSeconds);
            // A bar is at least 1 px high, so a median of 0 s still shows.
            const QRect bar(centre - barWidth / 2, std::min(y, area.bottom()), barWidth,
                            std::max(1, area.bottom() - y));
            p.fillRect(bar, r.known ? kKnown : kLearning);
        }
        p.setPen(palette().color(QPalette::Text));
        // The character sits in the first line under the axis, and its rounded accuracy in the
        // line below.
        const QRect labels(centre - static_cast<int>(slot / 2), area.bottom() + 3, static_cast<int>(slot), line);
        p.drawText(labels, Qt::AlignCenter, characterText(r.character));
        p.drawText(labels.translated(0, line), Qt::AlignCenter,
                   QString::number(static_cast<int>(std::lround(r.accuracy))) + QLatin1Char('%'));
    }
    // The target over the bars.
    QPen dashed(kTarget, 2, Qt::DashLine);
    p.setPen(dashed);
    // The target is drawn after the bars, so its line lies over them.
    const int ty = yOf(targetSeconds_);
    p.drawLine(area.left(), ty, area.right(), ty);
    // Its caption on the background, so that a bar behind it cannot hide it.
    const QString caption = tr("target %1").arg(secondsText(targetSeconds_));
    const int width = fm.horizontalAdvance(caption) + 6;
    // The caption box sits at the right end, just above the line.
    const QRect box(area.right() - width, ty - line - 2, width, line);
    p.fillRect(box, palette().base());
    p.drawText(box, Qt::AlignCenter, caption);
}

// The drill gets its hooks before the widgets they touch exist. The hooks fire only once the drill
// has started, which needs StartClick after construction. records_ is set up before drill_, in the
// order of their declaration.
CharacterDrillForm::CharacterDrillForm(platform::Services& services, engine::CodeEngine& engine,
                                       const records::CharacterSelection& selection, Sources sources,
                                       std::uint64_t seed, QWidget* parent)
    : QWidget(parent, Qt::Window),
      services_(services),
      engine_(engine),
      selection_(selection),
      sources_(std::move(sources)),
      records_(sources_.recordsPath, sources_.now),
      drill_(services.clock, services.pump, engine, drillHooks(), seed)
{
    setObjectName(QStringLiteral("CharacterDrillForm"));
    setWindowTitle(QString::fromLatin1(kCaption));
    // Lets the window itself take keyboard focus, so that typed characters arrive in
    // keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);

    auto* top = new QHBoxLayout;
    top->addLayout(settingsControls(), 1);
    top->addWidget(promptDisplay());
    StatusLabel = new QLabel(tr("Press Start, listen to each character and type it."), this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setWordWrap(true);
    // A screen reader reads a label by its name: left unset, the name is the text itself, which is what the
    // learner needs to hear. What the label is for goes in the description.
    StatusLabel->setAccessibleDescription(tr("Drill status"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(StatusLabel);
    layout->addLayout(resultsDisplay(), 1);
    layout->addWidget(SummaryLabel);
    layout->addLayout(buttonRow());

    // Settings are loaded before the signals are connected, so setting the stored values does not
    // save them straight back or redraw the results.
    loadSettings();
    connectControls();
    platform::InstallHelpKey(*this, services_.help, kHelpTopic);
}

// The hooks capture `this`; the drill holds them and calls them only while it runs.
CharacterDrill::Hooks CharacterDrillForm::drillHooks()
{
    return {[this] {
                // "?" stands in the prompt while a character is being asked, so the answer is not
                // shown early.
                PromptLabel->setText(QStringLiteral("?"));
                StatusLabel->setText(tr("Listen, then type the character."));
            },
            [this](const DrillAnswer& a) { answered(a); },
            [this](std::uint8_t c) {
                // The correction adds to the status text already there, for example "Wrong: you
                // typed E. It was A (·-)."
                PromptLabel->setText(characterText(c));
                StatusLabel->setText(StatusLabel->text() + QLatin1Char(' ') +
                                     tr("It was %1 (%2).").arg(characterText(c), patternText(c)));
            }};
}

QFormLayout* CharacterDrillForm::settingsControls()
{
    SourceCombo = new QComboBox(this);
    SourceCombo->addItem(tr("Course's learned characters"));
    SourceCombo->addItem(tr("Custom Selection"));
    // Without a course the first entry stays in the list but cannot be picked. The cast checks
    // that the combo still uses the standard item model before disabling the item.
    if (!sources_.learnedCharacters) {
        // No course to take the learned set from: the entry says so and cannot be chosen.
        SourceCombo->setItemText(0, tr("Course's learned characters (no course)"));
        if (auto* model = qobject_cast<QStandardItemModel*>(SourceCombo->model()); model != nullptr)
            model->item(0)->setEnabled(false);
    }
    LimitSpin = new QDoubleSpinBox(this);
    // These are the same bounds that LoadCharacterDrillSettings accepts for a stored value.
    LimitSpin->setRange(kMinimumLimitSeconds, kMaximumLimitSeconds);
    LimitSpin->setSingleStep(0.5);
    LimitSpin->setDecimals(1);
    LimitSpin->setSuffix(QStringLiteral(" s"));
    TargetSpin = new QDoubleSpinBox(this);
    TargetSpin->setRange(kMinimumTargetSeconds, kMaximumTargetSeconds);
    TargetSpin->setSingleStep(0.1);
    TargetSpin->setDecimals(1);
    TargetSpin->setSuffix(QStringLiteral(" s"));

    auto* form = new QFormLayout;
    // The '&' marks the Alt key that reaches each control.
    form->addRow(tr("Ch&aracters:"), SourceCombo);
    form->addRow(tr("&Time limit:"), LimitSpin);
    form->addRow(tr("&Known under:"), TargetSpin);
    return form;
}

QLabel* CharacterDrillForm::promptDisplay()
{
    PromptLabel = new QLabel(QStringLiteral(" "), this);
    PromptLabel->setObjectName(QStringLiteral("PromptLabel"));
    PromptLabel->setAlignment(Qt::AlignCenter);
    QFont big = PromptLabel->font();
    // The prompt uses a bold font four times the normal size. Its minimum width fits "MM" plus a
    // margin, so the label does not change width from one character to the next.
    big.setPointSizeF(big.pointSizeF() * 4.0);
    big.setBold(true);
    PromptLabel->setFont(big);
    PromptLabel->setMinimumWidth(QFontMetrics(big).horizontalAdvance(QStringLiteral("MM")) + 16);
    PromptLabel->setFrameShape(QFrame::StyledPanel);
    return PromptLabel;
}

QHBoxLayout* CharacterDrillForm::resultsDisplay()
{
    Plot = new CharacterDrillPlot(this);
    // The table starts with no rows; showResults sets the row count each time it runs.
    Table = new QTableWidget(0, 4, this);
    Table->setHorizontalHeaderLabels({tr("Character"), tr("Accuracy"), tr("Median"), tr("Known")});
    Table->verticalHeader()->hide();
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control; the arrow keys move among its cells.
    Table->setTabKeyNavigation(false);
    Table->setAccessibleName(tr("Results by character"));
    Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Table->horizontalHeader()->setStretchLastSection(true);
    SummaryLabel = new QLabel(this);
    SummaryLabel->setWordWrap(true);
    auto* results = new QHBoxLayout;
    results->addWidget(Plot, 1);
    results->addWidget(Table, 1);
    return results;
}

QHBoxLayout* CharacterDrillForm::buttonRow()
{
    StartBtn = new QPushButton(tr("&Start"), this);
    CloseBtn = new QPushButton(tr("&Close"), this);
    HelpBtn = new QPushButton(tr("&Help"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(StartBtn);
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);
    buttons->addWidget(HelpBtn);
    return buttons;
}

void CharacterDrillForm::loadSettings()
{
    // If the settings source is unset or returns nothing, the defaults of CharacterDrillSettings
    // are used.
    const std::unique_ptr<QSettings> stored = sources_.openSettings ? sources_.openSettings() : nullptr;
    const CharacterDrillSettings initial = stored ? LoadCharacterDrillSettings(*stored) : CharacterDrillSettings{};
    LimitSpin->setValue(initial.limitSeconds);
    TargetSpin->setValue(initial.targetSeconds);
    // The Custom Selection is chosen when it was stored, or when there is no course to take
    // learned characters from.
    SourceCombo->setCurrentIndex(
        initial.source == CharacterDrillSettings::Source::Custom || !sources_.learnedCharacters ? 1 : 0);
}

void CharacterDrillForm::connectControls()
{
    connect(StartBtn, &QPushButton::clicked, this, [this] { StartClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(HelpBtn, &QPushButton::clicked, this, [this] { services_.help.showTopic(kHelpTopic); });
    connect(SourceCombo, &QComboBox::currentIndexChanged, this, [this] { saveSettings(); });
    connect(LimitSpin, &QDoubleSpinBox::valueChanged, this, [this] { saveSettings(); });
    // A new target changes which characters are known and where the target line lies, so the
    // results are redrawn as well as saved.
    connect(TargetSpin, &QDoubleSpinBox::valueChanged, this, [this] {
        saveSettings();
        showResults();
    });
}

// stop() bumps the drill's generation, so the timers it has already set do nothing once the window
// is gone.
CharacterDrillForm::~CharacterDrillForm() { drill_.stop(); }

CharacterDrillSettings CharacterDrillForm::settings() const
{
    CharacterDrillSettings s;
    s.limitSeconds = LimitSpin->value();
    s.targetSeconds = TargetSpin->value();
    // Index 1 is the Custom Selection; any other index counts as the learned set.
    s.source = SourceCombo->currentIndex() == 1 ? CharacterDrillSettings::Source::Custom
                                                : CharacterDrillSettings::Source::Learned;
    return s;
}

void CharacterDrillForm::saveSettings()
{
    if (!sources_.openSettings)
        return;
    if (const std::unique_ptr<QSettings> stored = sources_.openSettings())
        SaveCharacterDrillSettings(*stored, settings());
}

// The Custom Selection's bits from 1 upward become character codes; bit 0 is skipped.
// DrillableCharacters then keeps only characters with a pattern and a key, in upper case and each
// only once. The learned entry without a course gives an empty set, which StartClick refuses.
std::string CharacterDrillForm::chosenCharacters() const
{
    std::string set;
    if (SourceCombo->currentIndex() == 0) {
        if (sources_.learnedCharacters)
            set = sources_.learnedCharacters();
    } else {
        for (std::size_t c = 1; c < selection_.CustomSet.size(); ++c) {
            if (selection_.CustomSet.test(c))
                set.push_back(static_cast<char>(c));
        }
    }
    return DrillableCharacters(set);
}

void CharacterDrillForm::open()
{
    // The file is read only on the first open; later opens just redraw. A load error is shown in a
    // box, but the window still opens.
    if (!loaded_) {
        loaded_ = true;
        const std::string message = records_.load();
        if (!message.empty())
            services_.boxes.error(message, kHelpTopic);
    }
    showResults();
    show();
    platform::BringToFront(*this);
}

void CharacterDrillForm::StartClick()
{
    // The Start button doubles as Stop while the drill runs.
    if (drill_.running()) {
        drill_.stop();
        setRunning(false);
        StatusLabel->setText(tr("Stopped. Press Start to go on."));
        return;
    }
    // Whether code sounds now (a text run, paused or not, a key, a preview): the engine's stopwatch runs while
    // any of its waits is in progress. Translate > Text's check mark says nothing of it: it stays once the run
    // has ended or been cancelled.
    if (engine_.StopWatch1().GetRunning()) {
        services_.boxes.information("Code is sounding now. Start the drill once it has ended, or cancel it.",
                                    kHelpTopic);
        return;
    }
    const std::string characters = chosenCharacters();
    // The drill needs at least two characters. The message names whichever source gave too few.
    if (characters.size() < 2) {
        services_.boxes.information(
            SourceCombo->currentIndex() == 0
                ? "The course has fewer than two learned characters that have a key. Take its first lesson, or "
                  "choose the Custom Selection."
                : "The Custom Selection holds fewer than two characters that have a key (letters, digits, "
                  "punctuation). Tick more in Options > Code Generation > Standard - Custom Selection.",
            kHelpTopic);
        return;
    }
    // The session counts start again at each Start; the records file keeps every answer.
    sessionAnswers_ = 0;
    sessionRight_ = 0;
    setRunning(true);
    // Moves focus away from the spin boxes and the combo, so the learner's keys reach
    // keyPressEvent.
    setFocus(Qt::OtherFocusReason);
    // records_.history() builds a new history from the file. The drill weighs its draws with its
    // own copy, while the results shown come from the file.
    DrillHistory history = records_.history();
    drill_.start(characters, std::move(history), LimitSpin->value(), TargetSpin->value());
}

void CharacterDrillForm::setRunning(bool running)
{
    StartBtn->setText(running ? tr("&Stop") : tr("&Start"));
    SourceCombo->setEnabled(!running);
    LimitSpin->setEnabled(!running);
    TargetSpin->setEnabled(!running);
    if (!running)
        PromptLabel->setText(QStringLiteral(" "));
}

void CharacterDrillForm::keyPressEvent(QKeyEvent* event)
{
    // Only a single byte above space goes to the drill. Space, Enter, Tab and keys with no text
    // fall through to the default handling, even during a drill.
    const std::string typed = platform::fromQString(event->text());
    if (drill_.running() && typed.size() == 1 && static_cast<std::uint8_t>(typed[0]) > ' ') {
        drill_.keyPressed(static_cast<std::uint8_t>(typed[0]));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CharacterDrillForm::closeEvent(QCloseEvent* event)
{
    // Closing stops the drill and unlocks the controls, so the next open starts from a stopped
    // state.
    if (drill_.running()) {
        drill_.stop();
        setRunning(false);
    }
    QWidget::closeEvent(event);
}

// Every answer counts toward the session's totals.
void CharacterDrillForm::answered(const DrillAnswer& answer)
{
    ++sessionAnswers_;
    QString status;
    if (answer.right()) {
        ++sessionRight_;
        PromptLabel->setText(characterText(answer.character));
        // A right answer matched the character, so a key came and its response time is set.
        status = tr("Right: %1 in %2.").arg(characterText(answer.character), secondsText(*answer.responseSeconds));
    } else if (answer.typed == 0) {
        status = tr("No answer within %1.").arg(secondsText(LimitSpin->value()));
    } else {
        status = tr("Wrong: you typed %1.").arg(characterText(answer.typed));
    }
    // The record's save message, if there is one, is added to the status so the learner sees it.
    const std::string message = records_.add(answer);
    if (!message.empty())
        status += QLatin1Char(' ') + platform::toQString(message);
    StatusLabel->setText(status);
    showResults();
}

// The results are summed up again with the current target. Each table item is new, and setItem
// frees the item it replaces.
void CharacterDrillForm::showResults()
{
    // The file's answers; those that could not be saved yet are kept there too until they are.
    const std::vector<CharacterResult> results = SummariseDrill(records_.history(), TargetSpin->value());
    Plot->setResults(results, TargetSpin->value(), LimitSpin->value());
    Table->setRowCount(static_cast<int>(results.size()));
    int known = 0;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const CharacterResult& r = results[i];
        known += r.known ? 1 : 0;
        const int row = static_cast<int>(i);
        Table->setItem(row, 0, new QTableWidgetItem(characterText(r.character)));
        // The accuracy is rounded, so 7 right out of 8 shows as "88 % (7/8)".
        Table->setItem(row, 1,
                       new QTableWidgetItem(QStringLiteral("%1 % (%2/%3)")
                                                .arg(static_cast<int>(std::lround(r.accuracy)))
                                                .arg(r.right)
                                                .arg(r.answers)));
        Table->setItem(row, 2, new QTableWidgetItem(r.medianSeconds ? secondsText(*r.medianSeconds) : tr("none")));
        Table->setItem(row, 3, new QTableWidgetItem(r.known ? tr("known") : QString()));
    }
    QString summary = tr("Known: %1 of the %2 characters drilled.").arg(known).arg(static_cast<int>(results.size()));
    // The session part appears only once this session has an answer.
    if (sessionAnswers_ > 0)
        summary += QLatin1Char(' ') + tr("This session: %1 of %2 right.").arg(sessionRight_).arg(sessionAnswers_);
    SummaryLabel->setText(summary);
}

}  // namespace tavo::course
