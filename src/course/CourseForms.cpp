/*
 * Builds the course windows from Qt widgets and fills them from a CourseState the caller passes
 * in. The course window lists every lesson and the learned characters and holds the pass mark and
 * minutes boxes; each button, double-click or finished edit goes to an Actions callback. Its own
 * state is the lesson reached, kept for choosing a lesson, and a flag set while it fills its
 * boxes. The progress window shows the same summary, a count of passed lessons and the character
 * table. The lesson introduction is a modal dialog: it shows the new characters large and sounds
 * each through a callback until the learner goes on. AskCourseOrder is a plain text input for the
 * order.
 */
#include "course/CourseForms.h"

#include "platform/files/Cp1252.h"
#include "platform/desktop/DesktopWindows.h"
#include "platform/desktop/HelpEngine.h"
#include "platform/desktop/HelpKey.h"
#include "sessions/WeakCharacters.h"

#include <QDoubleSpinBox>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tavo::course {

namespace {

// One decimal: 92.04 gives "92.0 %".
QString percent(double value) { return QStringLiteral("%1 %").arg(value, 0, 'f', 1); }
// To the minute; the seconds the result holds are not shown.
QString date(const QDateTime& time) { return time.toString(QStringLiteral("yyyy-MM-dd hh:mm")); }
QString name(Symbol s) { return platform::toQString(SymbolName(s)); }

// Numbers align right by default; the item is placed into a table by the caller's setItem.
QTableWidgetItem* cell(const QString& text, Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(align);
    return item;
}

// Shared setup for all three tables: read-only, whole rows chosen one at a time, last column
// stretched, no wrapping (the lesson table turns wrapping back on).
QTableWidget* table(const QStringList& headers, QWidget* parent)
{
    auto* t = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    t->setHorizontalHeaderLabels(headers);
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control; the arrow keys move among its cells.
    t->setTabKeyNavigation(false);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->horizontalHeader()->setStretchLastSection(true);
    t->setWordWrap(false);
    return t;
}

// The click opens `topic` through `help`, held by reference, so the help engine must outlive the
// button.
QPushButton* helpButton(QWidget* parent, platform::HelpEngine& help, int topic)
{
    auto* b = new QPushButton(parent->style()->standardIcon(QStyle::SP_DialogHelpButton), QObject::tr("&Help"), parent);
    QObject::connect(b, &QPushButton::clicked, parent, [&help, topic] { help.showTopic(topic); });
    return b;
}

// The lesson count comes from the order's length; the minutes read "1 minute" for one and "%1
// minutes" otherwise.
QString courseSummary(const CourseState& state)
{
    const int lessons = LessonCount(state.order);
    return QObject::tr("Lesson %1 of %2 reached. Learned: %3. Pass mark %4, %5 a lesson.")
        .arg(state.lesson)
        .arg(lessons)
        .arg(platform::toQString(OrderText(LearnedCharacters(state))))
        .arg(percent(state.passMark))
        .arg(state.minutes == 1 ? QObject::tr("1 minute") : QObject::tr("%1 minutes").arg(state.minutes));
}

}  // namespace

// Three endings. The speeds equal the suggestion: it says so. The suggested overall speed equals
// the current one or the suggested character speed: only the character speed is named. Otherwise
// both suggested speeds are named. For example 15 and 15 read "Each character, and each pause
// between characters, is sounded at 15 wpm."
QString SpeedText(int charSpeed, int codeSpeed)
{
    // In words a beginner follows: what "character speed" and "code speed" do to the sound.
    const QString text =
        charSpeed == codeSpeed
            ? QObject::tr("Each character, and each pause between characters, is sounded at %1 wpm.").arg(charSpeed)
            : QObject::tr("Each character is sounded at %1 wpm; the pauses between them stretch the text "
                          "to %2 wpm.")
                  .arg(charSpeed)
                  .arg(codeSpeed);
    const CourseSpeeds suggested = SuggestedSpeeds(codeSpeed);
    if (suggested == CourseSpeeds{charSpeed, codeSpeed})
        return text + u' ' + QObject::tr("That is what the course suggests.");
    // The overall speed as it stands (or at the characters' own, which is all the course asks of a faster one).
    if (suggested.codeSpeed == codeSpeed || suggested.codeSpeed == suggested.charSpeed)
        return text + u' ' + QObject::tr("The course suggests characters at %1 wpm.").arg(suggested.charSpeed);
    return text + u' ' +
           QObject::tr("The course suggests characters at %1 wpm, stretched to %2 wpm.")
               .arg(suggested.charSpeed)
               .arg(suggested.codeSpeed);
}

// A dot becomes a middle dot, any other sign an en dash, with spaces between: ".-" shows as "· –".
QString ShownPattern(const std::string& pattern)
{
    QString shown;
    for (const char c : pattern) {
        if (!shown.isEmpty())
            shown += u' ';
        shown += c == '.' ? QChar(0x00B7) : QChar(0x2013);
    }
    return shown;
}

// Only the learned characters with counts go into inSet, so ByErrorRate sorts just those; the rest
// follow in learned order with zero counts. Accuracy shows "-" when nothing was sent, with no
// division by zero. Sent 8 and right 6 give "75.0 %".
void FillCharacterTable(QTableWidget& table, const std::string& learned, const CharacterCounts& counts)
{
    // The learned characters, those with the most errors first, then those never yet sent in the course order.
    CharacterCounts inSet;
    for (const char c : learned)
        if (const auto it = counts.find(static_cast<Symbol>(c)); it != counts.end())
            inSet.emplace(it->first, it->second);
    std::vector<Symbol> order = sessions::ByErrorRate(inSet);
    for (const char c : learned)
        if (!inSet.contains(static_cast<Symbol>(c)))
            order.push_back(static_cast<Symbol>(c));
    // The row count follows this list, so rows left over from a longer earlier list go away.
    table.setRowCount(static_cast<int>(order.size()));
    int row = 0;
    for (const Symbol s : order) {
        const auto it = inSet.find(s);
        const sessions::CharacterCounts c = it == inSet.end() ? sessions::CharacterCounts{} : it->second;
        table.setItem(row, 0, cell(name(s), Qt::AlignCenter));
        table.setItem(row, 1, cell(ShownPattern(SymbolPattern(s)), Qt::AlignLeft | Qt::AlignVCenter));
        table.setItem(row, 2, cell(QString::number(c.sent)));
        table.setItem(row, 3, cell(QString::number(c.correct)));
        table.setItem(row, 4, cell(c.sent == 0 ? QStringLiteral("-") : percent(100.0 * c.correct / c.sent)));
        ++row;
    }
    table.resizeColumnsToContents();
}

TCourseForm::TCourseForm(platform::HelpEngine& help, Actions actions, QWidget* parent)
    : QWidget(parent, Qt::Window), actions_(std::move(actions))
{
    setWindowTitle(QString::fromLatin1(kCaption));
    resize(760, 600);
    auto* layout = new QVBoxLayout(this);
    StateLabel = new QLabel(this);
    StateLabel->setWordWrap(true);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    // The characters last: a late lesson's list is long, and the results must stay in sight.
    LessonTable = table({tr("Lesson"), tr("New"), tr("Best"), tr("Last"), tr("Date"), tr("Characters")}, splitter);
    LessonTable->setAccessibleName(tr("Lessons"));
    // A late lesson's characters are more than the column's width: they wrap onto more lines of their row.
    LessonTable->setWordWrap(true);
    LessonTable->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    CharacterTable = table({tr("Character"), tr("Pattern"), tr("Sent"), tr("Right"), tr("Accuracy")}, splitter);
    CharacterTable->setAccessibleName(tr("Learned characters"));
    // Extra width is split three to two between the lessons and the characters.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    auto* settings = new QHBoxLayout;
    SpeedLabel = new QLabel(this);
    // A sentence beside the settings: it wraps rather than widen the window beyond a small screen.
    SpeedLabel->setWordWrap(true);
    SpeedBtn = new QPushButton(tr("&Use Suggested Speeds"), this);
    PassMarkSpin = new QDoubleSpinBox(this);
    PassMarkSpin->setRange(kMinPassMark, kMaxPassMark);
    PassMarkSpin->setDecimals(1);
    PassMarkSpin->setSuffix(QStringLiteral(" %"));
    MinutesSpin = new QSpinBox(this);
    MinutesSpin->setRange(kMinMinutes, kMaxMinutes);
    MinutesSpin->setSuffix(tr(" min"));
    auto* passLabel = new QLabel(tr("P&ass mark:"), this);
    passLabel->setBuddy(PassMarkSpin);
    auto* minutesLabel = new QLabel(tr("&Minutes:"), this);
    minutesLabel->setBuddy(MinutesSpin);
    settings->addWidget(SpeedLabel, 1);
    settings->addWidget(SpeedBtn);
    settings->addSpacing(12);
    settings->addWidget(passLabel);
    settings->addWidget(PassMarkSpin);
    settings->addWidget(minutesLabel);
    settings->addWidget(MinutesSpin);

    auto* buttons = new QHBoxLayout;
    StartBtn = new QPushButton(tr("&Start Lesson"), this);
    StartBtn->setDefault(true);
    EditOrderBtn = new QPushButton(tr("&Edit Order..."), this);
    ResetOrderBtn = new QPushButton(tr("&Reset Order"), this);
    CloseBtn = new QPushButton(tr("&Close"), this);
    HelpBtn = helpButton(this, help, kHelpTopic);
    for (QPushButton* b : {StartBtn, EditOrderBtn, ResetOrderBtn})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);
    buttons->addWidget(HelpBtn);

    layout->addWidget(StateLabel);
    layout->addWidget(splitter, 1);
    layout->addLayout(settings);
    layout->addLayout(buttons);

    // chosenLesson() falls back to the lesson reached, so a locked row's selection never starts
    // it.
    connect(StartBtn, &QPushButton::clicked, this, [this] { actions_.start(chosenLesson()); });
    // The row number plus one is the lesson; a double-click on a lesson not yet reached does
    // nothing.
    connect(LessonTable, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row + 1 <= reached_)
            actions_.start(row + 1);
    });
    connect(EditOrderBtn, &QPushButton::clicked, this, [this] { actions_.editOrder(); });
    connect(ResetOrderBtn, &QPushButton::clicked, this, [this] { actions_.resetOrder(); });
    connect(SpeedBtn, &QPushButton::clicked, this, [this] { actions_.suggestedSpeed(); });
    // While showCourse fills the boxes (filling_ set), a finished edit is not passed on as the
    // user's change.
    connect(PassMarkSpin, &QDoubleSpinBox::editingFinished, this, [this] {
        if (!filling_)
            actions_.passMark(PassMarkSpin->value());
    });
    connect(MinutesSpin, &QSpinBox::editingFinished, this, [this] {
        if (!filling_)
            actions_.minutes(MinutesSpin->value());
    });
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    platform::InstallHelpKey(*this, help, kHelpTopic);
}

void TCourseForm::showCourse(const CourseState& state, const CharacterCounts& counts, int charSpeed, int codeSpeed)
{
    filling_ = true;
    // Kept for chosenLesson() and the double-click, which both go by the lesson reached at the
    // last fill.
    reached_ = state.lesson;
    StateLabel->setText(courseSummary(state));
    const int lessons = LessonCount(state.order);
    // The table is rebuilt whole each time, one row per lesson of the current order.
    LessonTable->setRowCount(lessons);
    for (int lesson = 1; lesson <= lessons; ++lesson) {
        const int row = lesson - 1;
        const bool current = lesson == state.lesson;
        const bool open = lesson <= state.lesson;
        // The current lesson's number carries a right-pointing triangle.
        auto* number = cell(current ? QStringLiteral("\u25B6 %1").arg(lesson) : QString::number(lesson));
        LessonTable->setItem(row, 0, number);
        // Lesson 1 brings in both its characters, each new to the learner.
        LessonTable->setItem(
            row, 1, cell(platform::toQString(OrderText(IntroducedCharacters(state.order, lesson))), Qt::AlignCenter));
        // Results are found by lesson number; an untried lesson shows empty Best, Last and Date
        // cells.
        const auto r = state.results.find(lesson);
        const bool tried = r != state.results.end();
        LessonTable->setItem(row, 2, cell(tried ? percent(r->second.best) : QString()));
        LessonTable->setItem(row, 3, cell(tried ? percent(r->second.last) : QString()));
        LessonTable->setItem(row, 4,
                             cell(tried ? date(r->second.lastTime) : QString(), Qt::AlignLeft | Qt::AlignVCenter));
        LessonTable->setItem(row, 5,
                             cell(platform::toQString(OrderText(LessonCharacters(state.order, lesson))),
                                  Qt::AlignLeft | Qt::AlignVCenter));
        // The current row is bold in every column; a lesson not yet reached stays listed but loses
        // ItemIsEnabled, so it is greyed.
        for (int column = 0; column < LessonTable->columnCount(); ++column) {
            QTableWidgetItem* item = LessonTable->item(row, column);
            QFont f = item->font();
            f.setBold(current);
            item->setFont(f);
            if (!open)
                item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
        }
    }
    // The five result columns fit their contents; the characters' column takes the rest, since the
    // last section stretches.
    for (int column = 0; column < 5; ++column)
        LessonTable->resizeColumnToContents(column);
    // The stretched characters' column is never squeezed below its heading: the table is at least as wide as
    // the results' columns and that heading (a large font widens them all).
    const QHeaderView* header = LessonTable->horizontalHeader();
    // Frame on both sides, the vertical scroll bar, the "Characters" heading text and its header
    // margins, then the five column widths are added below.
    int least = 2 * LessonTable->frameWidth() + LessonTable->verticalScrollBar()->sizeHint().width() +
                header->fontMetrics().horizontalAdvance(LessonTable->horizontalHeaderItem(5)->text()) +
                2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int column = 0; column < 5; ++column)
        least += LessonTable->columnWidth(column);
    LessonTable->setMinimumWidth(least);
    // The current lesson's row is selected, so Start Lesson offers it unless the user picks
    // another.
    LessonTable->selectRow(state.lesson - 1);
    FillCharacterTable(*CharacterTable, LearnedCharacters(state), counts);
    SpeedLabel->setText(SpeedText(charSpeed, codeSpeed));
    // Disabled when the speeds already match the suggestion, since the button would change
    // nothing.
    SpeedBtn->setEnabled(SuggestedSpeeds(codeSpeed) != CourseSpeeds{charSpeed, codeSpeed});
    PassMarkSpin->setValue(state.passMark);
    MinutesSpin->setValue(state.minutes);
    // Reset is offered only when the order differs from the default.
    ResetOrderBtn->setEnabled(state.order != kDefaultOrder);
    filling_ = false;
}

// The selected row if its lesson is open, else the lesson reached: with reached_ 4, a selection on
// row 6 (lesson 7), or none (row -1), gives 4.
int TCourseForm::chosenLesson() const
{
    const int row = LessonTable->currentRow();
    return row >= 0 && row + 1 <= reached_ ? row + 1 : reached_;
}

TProgressForm::TProgressForm(platform::HelpEngine& help, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QString::fromLatin1(kCaption));
    resize(520, 520);
    auto* layout = new QVBoxLayout(this);
    CourseLabel = new QLabel(this);
    CourseLabel->setWordWrap(true);
    CharacterTable = table({tr("Character"), tr("Pattern"), tr("Sent"), tr("Right"), tr("Accuracy")}, this);
    CharacterTable->setAccessibleName(tr("Learned characters"));
    auto* buttons = new QHBoxLayout;
    CloseBtn = new QPushButton(tr("&Close"), this);
    HelpBtn = helpButton(this, help, kHelpTopic);
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);
    buttons->addWidget(HelpBtn);
    layout->addWidget(new QLabel(tr("<b>Course</b>"), this));
    layout->addWidget(CourseLabel);
    layout->addWidget(CharacterTable, 1);
    layout->addLayout(buttons);
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    platform::InstallHelpKey(*this, help, kHelpTopic);
}

// A lesson counts when its best result passes the current mark, so raising the mark can lower the
// count.
void TProgressForm::showProgress(const CourseState& state, const CharacterCounts& counts)
{
    int passed = 0;
    for (const auto& [lesson, r] : state.results)
        passed += Passes(r.best, state.passMark) ? 1 : 0;
    CourseLabel->setText(courseSummary(state) + u' ' +
                         tr("%1 of %2 lessons passed at least once.").arg(passed).arg(LessonCount(state.order)));
    FillCharacterTable(*CharacterTable, LearnedCharacters(state), counts);
}

TLessonIntroForm::TLessonIntroForm(int lesson, const std::string& introduced, const std::string& lessonCharacters,
                                   platform::HelpEngine& help, Sound sound, QWidget* parent)
    : QDialog(parent), introduced_(introduced), sound_(std::move(sound))
{
    setWindowTitle(QString::fromLatin1(kCaption));
    auto* layout = new QVBoxLayout(this);
    auto* characters = new QHBoxLayout;
    // One column per introduced character: the character at six times the font size, its pattern
    // at three times, both bold.
    for (const char c : introduced_) {
        const auto symbol = static_cast<Symbol>(c);
        auto* column = new QVBoxLayout;
        auto* character = new QLabel(name(symbol), this);
        QFont big = character->font();
        big.setPointSizeF(big.pointSizeF() * 6);
        big.setBold(true);
        character->setFont(big);
        character->setAlignment(Qt::AlignCenter);
        auto* pattern = new QLabel(ShownPattern(SymbolPattern(symbol)), this);
        QFont patternFont = pattern->font();
        patternFont.setPointSizeF(patternFont.pointSizeF() * 3);
        patternFont.setBold(true);
        pattern->setFont(patternFont);
        pattern->setAlignment(Qt::AlignCenter);
        column->addWidget(character);
        column->addWidget(pattern);
        characters->addLayout(column, 1);
        // Kept in the same order as introduced_, so index i means the same character in both lists
        // and in showSounding.
        CharacterLabels.push_back(character);
        PatternLabels.push_back(pattern);
    }
    QString names;
    // Names are joined with commas and " and " before the last: two give "K and M".
    for (std::size_t i = 0; i < introduced_.size(); ++i) {
        if (i > 0)
            names += i + 1 == introduced_.size() ? tr(" and ") : QStringLiteral(", ");
        names += name(static_cast<Symbol>(introduced_[i]));
    }
    // More than one introduced character means the first lesson's wording; one means a lesson that
    // adds a character.
    const QString about = introduced_.size() > 1
                              ? tr("Lesson %1 brings in your first characters, %2. Listen to each, then copy the "
                                   "practice text in the Keyboard Copy window. The lesson's characters: %3.")
                              : tr("Lesson %1 adds %2. Listen to it, then copy the practice text in the Keyboard "
                                   "Copy window. The lesson's characters: %3.");
    AboutLabel = new QLabel(about.arg(lesson).arg(names).arg(platform::toQString(OrderText(lessonCharacters))), this);
    AboutLabel->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    SoundBtn = new QPushButton(tr("Sound &Again"), this);
    StartBtn = new QPushButton(tr("&Start Practice"), this);
    StartBtn->setDefault(true);
    CancelBtn = new QPushButton(tr("&Cancel"), this);
    HelpBtn = helpButton(this, help, kHelpTopic);
    buttons->addWidget(SoundBtn);
    buttons->addStretch(1);
    buttons->addWidget(StartBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    layout->addLayout(characters);
    layout->addWidget(AboutLabel);
    layout->addLayout(buttons);
    connect(SoundBtn, &QPushButton::clicked, this, [this] { soundRepeatedly(); });
    // Both accept and reject end in done(), which stops the repeats.
    connect(StartBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    platform::InstallHelpKey(*this, help, kHelpTopic);
}

// An index past the last character, such as introduced_.size(), enables every label again.
void TLessonIntroForm::showSounding(std::size_t index)
{
    // One character sounding among several: the learner sees which of them they hear.
    for (std::size_t i = 0; i < CharacterLabels.size(); ++i) {
        const bool shown = index >= CharacterLabels.size() || i == index;
        CharacterLabels[i]->setEnabled(shown);
        PatternLabels[i]->setEnabled(shown);
    }
}

// Each introduced character sounds kIntroRepeats times in turn, through the sound callback;
// stopped_ is checked between sounds, so done() ends it after the current one.
void TLessonIntroForm::soundRepeatedly()
{
    // A call while an earlier one is still sounding returns at once; the button is also disabled
    // until the end.
    if (sounding_)
        return;  // pressed again while it sounds: the repeats under way go on
    sounding_ = true;
    stopped_ = false;
    SoundBtn->setEnabled(false);
    for (std::size_t c = 0; c < introduced_.size() && !stopped_; ++c) {
        showSounding(c);
        for (int i = 0; i < kIntroRepeats && !stopped_; ++i)
            sound_(static_cast<Symbol>(introduced_[c]));
    }
    // Passing the size shows all characters again once the sounding ends or is stopped.
    showSounding(introduced_.size());
    sounding_ = false;
    SoundBtn->setEnabled(true);
}

void TLessonIntroForm::done(int result)
{
    // Going on (or cancelling) while the character sounds: it stops after the one under way.
    stopped_ = true;
    QDialog::done(result);
}

std::optional<std::string> AskCourseOrder(QWidget* parent, const std::string& current, const std::string& problem)
{
    QString prompt = QObject::tr("The characters in the order the lessons bring them in, separated by spaces; a "
                                 "prosign as <AR>. Lesson 1 teaches the first two.");
    // The previous attempt's error comes first, above the usual prompt.
    if (!problem.empty())
        prompt = platform::toQString(problem) + QStringLiteral("\n\n") + prompt;
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, QObject::tr("Course Order"), prompt, QLineEdit::Normal,
                                                 platform::toQString(current), &ok);
    // Cancel gives no order at all; an accepted empty answer is still returned for ParseOrder to
    // judge.
    if (!ok)
        return std::nullopt;
    return platform::fromQString(answer, '#');
}

}  // namespace tavo::course
