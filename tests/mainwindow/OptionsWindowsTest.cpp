#include "ProgramFixture.h"
#include "documents/OptionsCommands.h"
#include "mainwindow/DisplayDialogs.h"
#include "records/SelectionControls.h"
#include "sessions/KBForm.h"

#include <QApplication>
#include <QDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace tavo::mainwindow {
namespace {

using platform::ScrollBars;

QStringList goldenLines(const char* name)
{
    QFile f(QStringLiteral(TAVO_TESTS_DIR "/documents/options/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

void writeLines(const QString& file, const QStringList& lines)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
}

struct OptionsWindowsTest : ProgramFixture {
    sessions::TKBForm& copy() { return *program.keyboardCopyWindow(); }
    // Options > Load Options of `lines`, written to a file of their own.
    void load(const QStringList& lines)
    {
        const QString file = dir.filePath("load.def");
        writeLines(file, lines);
        world.files.openAnswers.push_back(file.toStdString());
        form().menus().item("LoadOptions1")->trigger();
    }
    QByteArray save()
    {
        const QString file = dir.filePath("saved.def");
        world.files.saveAnswers.push_back(file.toStdString());
        form().menus().item("SaveOptions1")->trigger();
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(OptionsWindowsTest, TavowDefIsReadBeforeTheCommandLine)
{
    // The character speed of the file (25) lets a code speed of 20 through; the start-up value (13) does not.
    for (bool withFile : {true, false}) {
        SCOPED_TRACE(withFile);
        test::FakeWorld w;
        Shutdown sd{w.clock, w.tone};
        platform::Services s{sd.clock(), w.pump, sd.tone(), w.boxes, w.files, w.help, w.shell, w.printer};
        test::FakeDisplayDialogs d;
        Program p{s, sd, d, hooks()};
        QStringList lines = goldenLines("ends-after-line-26.def");
        lines[9] = "25";
        if (withFile)
            writeLines("tavow.def", lines);
        else
            QFile::remove("tavow.def");
        p.run({lesson, "/S:20"});
        EXPECT_EQ(w.boxes.shown.empty(), withFile);
        EXPECT_EQ(p.records().timing.Live.CodeSpeed, withFile ? 20 : 3);
        EXPECT_EQ(p.records().timing.Live.CharSpeed, withFile ? 25 : 13);
        EXPECT_EQ(w.tone.edges.empty(), !withFile);
    }
}

TEST_F(OptionsWindowsTest, StartUpAppliesTheFileToBothWindows)
{
    QFile::copy(QStringLiteral(TAVO_TESTS_DIR "/documents/options/full.def"), QStringLiteral("tavow.def"));
    program.run({});
    EXPECT_TRUE(world.boxes.shown.empty());

    // The main window: its memo and Main Menu Off.
    platform::MemoEdit& memo = *form().Memo1;
    EXPECT_EQ(memo.font().family(), "Courier New Bold Ita");
    EXPECT_EQ(memo.font().pointSize(), 11);
    EXPECT_TRUE(memo.font().bold());
    EXPECT_FALSE(memo.font().italic());
    EXPECT_EQ(memo.palette().color(QPalette::Base), QColor(192, 192, 192));
    EXPECT_FALSE(memo.wordWrap());
    EXPECT_EQ(memo.scrollBars(), ScrollBars::Both);
    for (const char* item :
         {"Scrollbars1", "Scrollbars2", "MainMenuoff1", "MainMenuoff2", "KeyboardCopy1", "KeyboardCopy2"})
        EXPECT_TRUE(checked(item)) << item;
    for (const char* item : {"WordWrap1", "WordWrap2"})
        EXPECT_FALSE(checked(item)) << item;
    EXPECT_FALSE(form().menuBar()->isVisible());
    EXPECT_EQ(form().centralWidget()->size(), QSize(611, 403));
    EXPECT_TRUE(program.records().run.KeyboardCopyOn);
    // A shown window's place is applied by the window system, when it gets to it.
    EXPECT_TRUE(QTest::qWaitFor([this] { return form().pos() == QPoint(100, 50); }));
    EXPECT_EQ(form().pos(), QPoint(100, 50));

    // The Keyboard Copy window.
    platform::MemoEdit& copyMemo = *copy().CpyWithKBMemo;
    EXPECT_EQ(copyMemo.font().family(), "Terminal");
    EXPECT_EQ(copyMemo.font().pointSize(), 14);
    EXPECT_TRUE(copyMemo.font().italic());
    EXPECT_EQ(copyMemo.palette().color(QPalette::Text), QColor(128, 0, 0));
    EXPECT_TRUE(copyMemo.wordWrap());
    EXPECT_EQ(copyMemo.scrollBars(), ScrollBars::Vertical);
    EXPECT_TRUE(copy().Scrollbars->isChecked());
    EXPECT_TRUE(copy().WordWrap->isChecked());
    EXPECT_FALSE(copy().EnableButtons->isChecked());
    EXPECT_TRUE(copy().StartBitBtn->isHidden());
    EXPECT_TRUE(copy().PauseBitBtn->isHidden());
    EXPECT_EQ(copy().pos(), QPoint(200, 150));
    EXPECT_EQ(copy().size(), QSize(600, 400));

    // The selection dialogs' boxes, set as if clicked: barred A, R2 and Z; custom A, E, K, 0, ? and AR.
    records::SelectionBoxes& boxes = program.selectionBoxes();
    const records::CharacterSelection& s = program.records().selection;
    for (auto box : {records::BoxA, records::BoxR2, records::BoxZ})
        EXPECT_TRUE(boxes.barredBox(box)) << box;
    EXPECT_FALSE(boxes.barredBox(records::BoxR1));
    EXPECT_EQ(s.BarredSet.count(), 3u);
    EXPECT_EQ(s.CharacterMode, records::kBarredMode);
    for (int box : {0, 4, 10, 26, 38, 53})
        EXPECT_TRUE(boxes.customBox(box)) << box;
    EXPECT_EQ(s.CustomSet.count(), 6u);
    EXPECT_EQ(s.CustomSelected, 1);
    EXPECT_EQ(s.CustomProsignsOnly, 0);
    for (const char* item : {"BarredCharactersUppercase1", "StandardCustomSelection2"})
        EXPECT_TRUE(checked(item)) << item;
}

TEST_F(OptionsWindowsTest, WordWrapAndScrollBarsFollowTheirRulesBothWays)
{
    program.run({});
    struct Case {
        const char* scroll;
        const char* wrap;
        ScrollBars bars;
    };
    const Case cases[] = {
        {"VerticalScrollbar", "FALSE", ScrollBars::Both},  // word wrap off with Scroll Bars checked: both
        {"BothScrollbars", "TRUE", ScrollBars::Vertical},  // on: the vertical one alone
        {"NoScrollbars", "FALSE", ScrollBars::None},
        {"nonsense", "TRUE", ScrollBars::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scroll) + " " + c.wrap);
        QStringList lines = goldenLines("full.def");
        lines[23] = QString::fromLatin1(c.scroll);
        lines[24] = QString::fromLatin1(c.wrap);
        lines[25] = "FALSE";
        load(lines);
        const bool wrap = std::string(c.wrap) == "TRUE";
        EXPECT_EQ(form().Memo1->wordWrap(), wrap);
        EXPECT_EQ(checked("WordWrap1"), wrap);
        EXPECT_EQ(checked("WordWrap2"), wrap);
        EXPECT_EQ(form().Memo1->scrollBars(), c.bars);
        EXPECT_EQ(checked("Scrollbars2"), c.bars != ScrollBars::None);
    }
    EXPECT_TRUE(world.boxes.shown.empty());
}

TEST_F(OptionsWindowsTest, MenuOffFalseBringsTheMenuBack)
{
    program.run({});
    QStringList lines = goldenLines("full.def");
    load(lines);
    EXPECT_FALSE(form().menuBar()->isVisible());
    lines[25] = "FALSE";
    load(lines);
    EXPECT_TRUE(form().menuBar()->isVisible());
    EXPECT_FALSE(checked("MainMenuoff1"));
    EXPECT_FALSE(checked("MainMenuoff2"));
    EXPECT_EQ(form().centralWidget()->size(), QSize(609, 401));
}

TEST_F(OptionsWindowsTest, SaveThenLoadRestoresTheWindows)
{
    program.run({});
    // Settings made as the user makes them.
    dialogs.colors = {QColor(10, 20, 30)};
    form().menus().item("Color1")->trigger();
    form().menus().item("Scrollbars1")->trigger();
    form().menus().item("WordWrap2")->trigger();
    QFont f(QStringLiteral("DejaVu Sans Mono"), 13);
    f.setBold(true);
    f.setItalic(true);
    form().Memo1->setFont(f);
    copy().EnableButtons->trigger();
    copy().move(40, 60);
    copy().resize(500, 300);
    program.selectionBoxes().setCustomBox(62, true);  // HH
    program.selectionBoxes().setBarredBox(records::BoxS3, true);
    const QByteArray saved = save();
    ASSERT_EQ(saved.count("\r\n"), 136);

    // Everything back to other values, then loaded again.
    form().Memo1->setFont(QFont(QStringLiteral("Courier"), 10));
    form().menus().item("WordWrap1")->trigger();
    form().menus().item("Scrollbars1")->trigger();
    copy().EnableButtons->trigger();
    copy().resize(450, 250);
    program.selectionBoxes().setCustomBox(62, false);
    program.selectionBoxes().setBarredBox(records::BoxS3, false);
    world.files.openAnswers.push_back(dir.filePath("saved.def").toStdString());
    form().menus().item("LoadOptions2")->trigger();
    EXPECT_TRUE(world.boxes.shown.empty());
    EXPECT_EQ(form().Memo1->font().family(), "DejaVu Sans Mono");
    EXPECT_TRUE(form().Memo1->font().bold());
    EXPECT_TRUE(form().Memo1->font().italic());
    EXPECT_EQ(form().Memo1->palette().color(QPalette::Base), QColor(10, 20, 30));
    EXPECT_FALSE(form().Memo1->wordWrap());
    EXPECT_EQ(form().Memo1->scrollBars(), ScrollBars::Both);
    EXPECT_FALSE(copy().EnableButtons->isChecked());
    EXPECT_EQ(copy().size(), QSize(500, 300));
    EXPECT_TRUE(program.selectionBoxes().customBox(62));
    EXPECT_TRUE(program.records().selection.CustomSet.test(records::ProsignHH));
    EXPECT_TRUE(program.selectionBoxes().barredBox(records::BoxS3));
    EXPECT_EQ(save(), saved);
}

// Save Options, a restart in the same folder and Save Options again give the same file, byte for byte, the
// windows' places included. The main window is shown before "tavow.def" is read, so its place is applied to a
// shown window; under a window manager, which frames a window only some time after it is shown, a place
// applied as the client area's would come back moved by the frame's size after each restart. The offscreen
// platform frames a window at once, so that case shows only under a window manager: run this test there with
// QT_QPA_PLATFORM=xcb.
TEST_F(OptionsWindowsTest, SavedRestartedAndSavedAgainGivesTheSameFile)
{
    program.run({});
    // Both windows placed by hand: the Keyboard Copy window as a run shows it.
    copy().showAndRaise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&copy()));
    form().move(150, 90);
    copy().move(210, 140);
    copy().resize(520, 330);
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return form().pos() == QPoint(150, 90) && copy().pos() == QPoint(210, 140); }));
    world.files.saveAnswers.push_back(dir.filePath("tavow.def").toStdString());
    form().menus().item("SaveOptions1")->trigger();
    QFile first(dir.filePath("tavow.def"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray saved = first.readAll();
    const QList<QByteArray> lines = saved.split('\n');
    ASSERT_EQ(lines.size(), 137);
    EXPECT_EQ(lines.mid(27, 6), (QList<QByteArray>{"150\r", "90\r", "210\r", "140\r", "330\r", "520\r"}));
    copy().hide();

    // The restart: a second program in the same folder reads that "tavow.def".
    test::FakeWorld w;
    Shutdown sd{w.clock, w.tone};
    platform::Services s{sd.clock(), w.pump, sd.tone(), w.boxes, w.files, w.help, w.shell, w.printer};
    test::FakeDisplayDialogs d;
    Program again{s, sd, d, hooks()};
    again.run({});
    ASSERT_TRUE(w.boxes.shown.empty());
    TMainForm& restarted = *again.mainForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&restarted));
    EXPECT_TRUE(QTest::qWaitFor([&restarted] { return restarted.pos() == QPoint(150, 90); }))
        << restarted.pos().x() << "," << restarted.pos().y();
    w.files.saveAnswers.push_back(dir.filePath("again.def").toStdString());
    restarted.menus().item("SaveOptions1")->trigger();
    QFile second(dir.filePath("again.def"));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll(), saved);
}

// Options > Code Window > Fonts with the real dialog, answered with OK as it opens: it shows the font the memo
// is drawn in, and the memo and the options file stay as they were.
TEST_F(OptionsWindowsTest, OkInTheFontDialogOnTheMemosFontChangesNothing)
{
    test::FakeWorld w;
    Shutdown sd{w.clock, w.tone};
    platform::Services s{sd.clock(), w.pump, sd.tone(), w.boxes, w.files, w.help, w.shell, w.printer};
    QtDisplayDialogs real(nullptr);
    Program p{s, sd, real, hooks()};
    p.run({});
    platform::MemoEdit& memo = *p.mainForm()->Memo1;
    const QFont before = memo.font();
    auto saveAs = [&](const char* name) {
        w.files.saveAnswers.push_back(dir.filePath(QString::fromLatin1(name)).toStdString());
        p.mainForm()->menus().item("SaveOptions1")->trigger();
        QFile f(dir.filePath(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray saved = saveAs("before.def");

    QFont shown;
    int fontDialogs = 0;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFontDialog*>(modal)) {
            ++fontDialogs;
            shown = dialog->currentFont();
            dialog->accept();
        } else if (auto* other = qobject_cast<QDialog*>(modal)) {
            other->reject();  // not expected: never left waiting
        }
    });
    answer.start();
    p.mainForm()->menus().item("Fonts1")->trigger();
    answer.stop();
    ASSERT_EQ(fontDialogs, 1);
    EXPECT_EQ(shown.family(), QFontInfo(before).family());
    EXPECT_EQ(shown.pointSize(), QFontInfo(before).pointSize());
    EXPECT_EQ(memo.font(), before);
    EXPECT_EQ(QFontInfo(memo.font()).fixedPitch(), QFontInfo(before).fixedPitch());
    EXPECT_TRUE(w.boxes.shown.empty());
    EXPECT_EQ(saveAs("after.def"), saved);
}

TEST_F(OptionsWindowsTest, ABoldUnderlinedFontIsSavedAsRegularAndComesBackPlain)
{
    program.run({});
    QFont f = form().Memo1->font();
    f.setBold(true);
    f.setUnderline(true);
    form().Memo1->setFont(f);
    const QList<QByteArray> lines = save().split('\n');
    EXPECT_EQ(lines[22], "Regular\r");
    world.files.openAnswers.push_back(dir.filePath("saved.def").toStdString());
    form().menus().item("LoadOptions1")->trigger();
    EXPECT_FALSE(form().Memo1->font().bold());
    EXPECT_FALSE(form().Memo1->font().underline());
}

TEST_F(OptionsWindowsTest, ADamagedTavowDefIsNamedAndStartUpGoesOn)
{
    QStringList lines = goldenLines("full.def");
    lines[12] = "700 Hz";
    writeLines("tavow.def", lines);
    program.run({});
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].kind, "error");
    EXPECT_NE(world.boxes.shown[0].text.find("Line 13 of the options file \"tavow.def\""), std::string::npos);
    EXPECT_EQ(program.records().timing.Live.CodeSpeed, 15);
    EXPECT_EQ(program.records().timing.Live.FreqOfTone, 600);
    EXPECT_EQ(events.back(), "message loop");
}

}  // namespace
}  // namespace tavo::mainwindow
