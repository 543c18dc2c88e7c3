/*
 * Tests the Keyboard Copy window, TKBForm, with fake services and scripted font and colour
 * choosers standing in for the dialogs. The layout is first checked as a pure computation from the
 * client size, the Scrollbars check mark and the memo's bars, then through real resizes. Other
 * tests drive the menu handlers, Save and Save As through the fake file dialog, the hooks that
 * reach the main window, and the calls a run makes on the window. The last tests answer the real
 * Qt font dialog from timers, and check the option that turns Keyboard Copy on in both menus and
 * the run state.
 */
#include "sessions/KBForm.h"

#include "engine/CodeEngine.h"
#include "platform/desktop/PixelFont.h"
#include "sessions/KeyboardTestDoubles.h"
#include "records/RunState.h"
#include "support/FakeServices.h"

#include <QAction>
#include <QFile>
#include <QFontInfo>
#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace tavo::sessions {

using records::RunState;

namespace {

using ScrollBars = platform::MemoEdit::ScrollBars;
using Button = RunView::Button;

// Each expected value is a fixed offset from the client size: at 800x600 the memo gets 778x545
// (width less 22, height less 55), the panel 791x590 (less 9 and 10), the buttons sit at 600 - 44
// = 556, and Start, Pause, Close and Help start at 800 - 370 = 430 and then every 89 pixels,
// ending at 800 - 103 = 697.
TEST(KBFormLayout, FollowsTheClientArea)
{
    struct Case {
        int width, height;
        bool scrollbarsChecked;
        ScrollBars bars;
        std::optional<QSize> memo;
        QSize panel;
        int top, start, pause, close, help;
    };
    // With the check mark set, a vertical bar takes 17 pixels of width (778 to 761) and a
    // horizontal bar 18 of height (545 to 527). A set mark with no bars gives no memo size at all.
    // The 300x200 row shows that nothing is clamped: Start lands at 300 - 370 = -70.
    const Case cases[] = {
        {610, 422, false, ScrollBars::None, QSize(588, 367), {601, 412}, 378, 240, 329, 418, 507},
        {800, 600, false, ScrollBars::None, QSize(778, 545), {791, 590}, 556, 430, 519, 608, 697},
        // The item's check mark decides, not the memo's bars.
        {800, 600, false, ScrollBars::Both, QSize(778, 545), {791, 590}, 556, 430, 519, 608, 697},
        {800, 600, true, ScrollBars::Vertical, QSize(761, 545), {791, 590}, 556, 430, 519, 608, 697},
        {800, 600, true, ScrollBars::Horizontal, QSize(778, 527), {791, 590}, 556, 430, 519, 608, 697},
        {800, 600, true, ScrollBars::Both, QSize(761, 527), {791, 590}, 556, 430, 519, 608, 697},
        {800, 600, true, ScrollBars::None, std::nullopt, {791, 590}, 556, 430, 519, 608, 697},
        {300, 200, false, ScrollBars::None, QSize(278, 145), {291, 190}, 156, -70, 19, 108, 197},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " checked " << c.scrollbarsChecked << " bars "
                                        << static_cast<int>(c.bars));
        // A free function of four values, so every case can be checked without creating or showing
        // a widget.
        const KBFormLayout l = ComputeKBFormLayout(c.width, c.height, c.scrollbarsChecked, c.bars);
        EXPECT_EQ(l.memoClient, c.memo);
        EXPECT_EQ(l.panelClient, c.panel);
        EXPECT_EQ(l.buttonTop, c.top);
        EXPECT_EQ(l.startLeft, c.start);
        EXPECT_EQ(l.pauseLeft, c.pause);
        EXPECT_EQ(l.closeLeft, c.close);
        EXPECT_EQ(l.helpLeft, c.help);
    }
}

class KBFormTest : public ::testing::Test {
protected:
    KBFormTest()
    {
        // The hooks are start, pause and main memo focus, in that order; the counters let the
        // tests see which one a button or menu item reached.
        form.setHooks({[this] { ++starts; }, [this] { ++pauses; }, [this] { ++mainMemoFocused; }});
    }
    QByteArray fileBytes(const QString& path) const
    {
        QFile f(path);
        // A file that cannot be opened yields a marker rather than empty bytes, so it can never
        // pass as an empty saved file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    test::FakeWorld world;
    records::CodeAttributes timing;
    engine::CodeEngine engine{world.clock, world.pump, world.tone, timing};
    kbtest::ScriptedFonts fonts;
    kbtest::ScriptedColors colors;
    TKBForm form{world.services, engine, fonts, colors};
    int starts = 0;
    int pauses = 0;
    int mainMemoFocused = 0;
};

TEST_F(KBFormTest, StartsAsDesigned)
{
    EXPECT_EQ(form.windowTitle(), "Keyboard Copy");
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.CpyWithKBMemo->text(), " ");
    EXPECT_TRUE(form.CpyWithKBMemo->wordWrap());
    EXPECT_EQ(form.CpyWithKBMemo->scrollBars(), ScrollBars::None);
    EXPECT_EQ(form.CpyWithKBMemo->font().family(), "Courier");
    EXPECT_EQ(form.CpyWithKBMemo->font().pointSize(), 12);
    EXPECT_EQ(QFontInfo(form.CpyWithKBMemo->font()).pixelSize(), 16);
    EXPECT_TRUE(form.KeyboardCopyFileName.empty());
    EXPECT_TRUE(form.WordWrap->isChecked());
    EXPECT_TRUE(form.EnableButtons->isChecked());
    EXPECT_FALSE(form.Scrollbars->isChecked());
    EXPECT_FALSE(form.StartBitBtn->isEnabled());
    EXPECT_FALSE(form.PauseBitBtn->isEnabled());
    EXPECT_EQ(form.StartBitBtn->toolTip(), "Start code translation");
    EXPECT_EQ(form.HelpBitBtn->toolTip(), "Help on Keyboard Copy window");
}

TEST_F(KBFormTest, ResizingLaysTheControlsOutInsideTheClientArea)
{
    form.show();
    struct Step {
        // A pointer to a handler member, called through the form before the resize so that the
        // bars in effect change between steps.
        void (TKBForm::*click)();  // a menu item chosen before the resize, or none
        QSize client;
        QSize memoClient;
    };
    // Each step toggles one menu item: with word wrap on, Scrollbars gives only a vertical bar
    // (820 - 22 - 17 = 781 wide); turning wrap off adds the horizontal one (640 - 55 - 18 = 567
    // high); the last click removes both bars again.
    const Step steps[] = {
        {nullptr, {800, 600}, {778, 545}},
        {&TKBForm::ScrollbarsClick, {820, 620}, {781, 565}},  // word wrap on: vertical only
        {&TKBForm::WordWrapClick, {840, 640}, {801, 567}},    // wrap off: both bars
        {&TKBForm::ScrollbarsClick, {700, 500}, {678, 445}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.client.width() << "x" << s.client.height());
        if (s.click)
            (form.*s.click)();
        form.resize(s.client);
        EXPECT_EQ(form.CpyWithKBMemo->viewport()->size(), s.memoClient);
        // The panel, the button row and Help's left edge follow the same offsets as the layout
        // table above, whatever the bars.
        EXPECT_EQ(form.CpyWithKBPanel->size(), s.client - QSize(9, 10));
        for (QPushButton* b : {form.StartBitBtn, form.PauseBitBtn, form.CloseBitBtn, form.HelpBitBtn})
            EXPECT_EQ(b->y(), s.client.height() - 44);
        EXPECT_EQ(form.HelpBitBtn->x(), s.client.width() - 103);
    }
    form.close();
}

TEST_F(KBFormTest, ScrollBarsFollowWordWrap)
{
    struct Step {
        void (TKBForm::*click)();
        bool scrollbarsChecked;
        bool wrap;
        ScrollBars bars;
    };
    // The memo's bars follow both check marks: Scrollbars with wrap on gives Vertical, Scrollbars
    // with wrap off gives Both, and with Scrollbars unchecked there are none whatever the wrap.
    // Every step toggles exactly one mark.
    const Step steps[] = {
        {&TKBForm::ScrollbarsClick, true, true, ScrollBars::Vertical},
        {&TKBForm::WordWrapClick, true, false, ScrollBars::Both},
        {&TKBForm::WordWrapClick, true, true, ScrollBars::Vertical},
        {&TKBForm::ScrollbarsClick, false, true, ScrollBars::None},
        {&TKBForm::WordWrapClick, false, false, ScrollBars::None},
        {&TKBForm::ScrollbarsClick, true, false, ScrollBars::Both},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        (form.*s.click)();
        EXPECT_EQ(form.Scrollbars->isChecked(), s.scrollbarsChecked);
        EXPECT_EQ(form.WordWrap->isChecked(), s.wrap);
        EXPECT_EQ(form.CpyWithKBMemo->wordWrap(), s.wrap);
        EXPECT_EQ(form.CpyWithKBMemo->scrollBars(), s.bars);
    }
}

TEST_F(KBFormTest, MenuItemsToggleTheirCheckMarksOnce)
{
    // A chosen item runs its handler, which sets the mark itself.
    form.Scrollbars->trigger();
    // A single trigger must leave the mark set; were the mark flipped twice for one choice, it
    // would come back unchecked and the bars would stay None.
    EXPECT_TRUE(form.Scrollbars->isChecked());
    EXPECT_EQ(form.CpyWithKBMemo->scrollBars(), ScrollBars::Vertical);
    form.WordWrap->trigger();
    EXPECT_FALSE(form.WordWrap->isChecked());
    EXPECT_EQ(form.CpyWithKBMemo->scrollBars(), ScrollBars::Both);
}

TEST_F(KBFormTest, EnableButtonsShowsAndHidesStartAndPause)
{
    // Turning the item off hides only Start and Pause; Close stays, so the window can still be
    // shut.
    form.EnableButtons->trigger();
    EXPECT_FALSE(form.EnableButtons->isChecked());
    EXPECT_TRUE(form.StartBitBtn->isHidden());
    EXPECT_TRUE(form.PauseBitBtn->isHidden());
    EXPECT_FALSE(form.CloseBitBtn->isHidden());
    form.EnableButtons->trigger();
    EXPECT_TRUE(form.EnableButtons->isChecked());
    EXPECT_FALSE(form.StartBitBtn->isHidden());
    EXPECT_FALSE(form.PauseBitBtn->isHidden());
}

TEST_F(KBFormTest, SaveWithoutANameAsksAndCancelChangesNothing)
{
    // No name yet, so Save falls through to the Save As dialog; the fake has no answer queued,
    // which acts as Cancel.
    form.Save1Click();
    ASSERT_EQ(world.files.requests.size(), 1u);
    const auto& r = world.files.requests[0];
    EXPECT_EQ(r.title, "Save  As");
    EXPECT_EQ(r.initialPath, "");
    EXPECT_EQ(r.defaultSuffix, "txt");
    EXPECT_EQ(r.filter, "Text files (*.TXT *.txt);;All files (*)");
    EXPECT_EQ(form.windowTitle(), "Keyboard Copy");
    EXPECT_TRUE(form.KeyboardCopyFileName.empty());
}

TEST_F(KBFormTest, SaveAsNamesTheFileAndSaveWritesToItWithoutAsking)
{
    kbtest::InTemporaryDirectory dir;
    const std::string path = dir.path("copy one.txt").toStdString();
    // The text holds code 20 and a CRLF break; the file must get the same bytes back, with a CRLF
    // added after the last line.
    form.CpyWithKBMemo->setText("CQ DE \x14\r\nK");
    world.files.saveAnswers.push_back(path);

    form.SaveAsClick();
    EXPECT_EQ(form.KeyboardCopyFileName, path);
    EXPECT_EQ(form.windowTitle().toStdString(), path);
    EXPECT_EQ(fileBytes(QString::fromStdString(path)), QByteArray("CQ DE \x14\r\nK\r\n"));

    form.CpyWithKBMemo->setText("QRZ?");
    // With a name set, Save writes straight to that file: the request count stays at one, and the
    // old content is replaced.
    form.Save1Click();
    EXPECT_EQ(world.files.requests.size(), 1u);
    EXPECT_EQ(fileBytes(QString::fromStdString(path)), QByteArray("QRZ?\r\n"));

    // No answer is queued for this second dialog, so it is cancelled: the name stays as it was and
    // no message box appears.
    form.SaveAsClick();  // cancelled
    ASSERT_EQ(world.files.requests.size(), 2u);
    // The dialog starts on the full path, while its title shows only the file name.
    EXPECT_EQ(world.files.requests[1].title, "Save copy one.txt As");
    EXPECT_EQ(world.files.requests[1].initialPath, path);
    EXPECT_EQ(form.KeyboardCopyFileName, path);
    EXPECT_TRUE(world.boxes.shown.empty());
}

TEST_F(KBFormTest, SaveKeepsCharactersThatWindows1252Lacks)
{
    kbtest::InTemporaryDirectory dir;
    form.KeyboardCopyFileName = dir.path("copy.txt").toStdString();
    form.CpyWithKBMemo->setPlainText(QString::fromUtf8("Gda\xC5\x84sk"));
    form.Save1Click();
    // A character outside Windows-1252 is written as its UTF-8 bytes rather than being lost or
    // replaced.
    EXPECT_EQ(fileBytes(dir.path("copy.txt")), QByteArray("Gda\xC5\x84sk\r\n"));
}

// What was typed is saved as typed: a no-break space, a line broken with Shift+Enter.
TEST_F(KBFormTest, SaveKeepsANoBreakSpaceAndEveryLineBreakAsTyped)
{
    kbtest::InTemporaryDirectory dir;
    form.KeyboardCopyFileName = dir.path("copy.txt").toStdString();
    form.CpyWithKBMemo->setPlainText(QString());
    // Focus and real key clicks are needed here, since setText would not produce what the editor
    // inserts for Shift+Enter.
    form.CpyWithKBMemo->setFocus();
    QTest::keyClicks(form.CpyWithKBMemo, QStringLiteral("CQ\u00A0DE"));
    // In a Qt text editor Shift+Return inserts a line separator inside the paragraph, not a new
    // paragraph; the saved file must still show it as CRLF.
    QTest::keyClick(form.CpyWithKBMemo, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(form.CpyWithKBMemo, QStringLiteral("K"));
    form.Save1Click();
    // The literal is split because "\xA0DE" would be read as one longer hex escape; the no-break
    // space is saved as the single byte 0xA0.
    EXPECT_EQ(fileBytes(dir.path("copy.txt")), QByteArray("CQ\xA0"
                                                          "DE\r\nK\r\n"));
}

TEST_F(KBFormTest, AFailedSaveReportsItAndKeepsTheCaption)
{
    kbtest::InTemporaryDirectory dir;
    // The parent directory does not exist, so creating the file must fail whoever runs the test.
    const std::string path = dir.path("no such directory/copy.txt").toStdString();
    world.files.saveAnswers.push_back(path);

    form.SaveAsClick();
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].kind, "error");
    // The error names the full path and is followed by the system's reason, joined by CRLF.
    EXPECT_EQ(world.boxes.shown[0].text, "Cannot create file \"" + path + "\".\r\nNo such file or directory.");
    EXPECT_EQ(form.windowTitle(), "Keyboard Copy");
    EXPECT_EQ(form.KeyboardCopyFileName, path);  // taken before the save failed

    // Save uses the name taken before the failure, so it writes without asking and fails again,
    // which shows a second box.
    form.Save1Click();
    EXPECT_EQ(world.boxes.shown.size(), 2u);
    EXPECT_EQ(world.files.requests.size(), 1u);
}

TEST_F(KBFormTest, FontsApplyWhileTheDialogIsOpenAndOkSetsTheChoice)
{
    const QFont applied("DejaVu Sans", 20);
    const QFont chosen("DejaVu Serif", 14);
    // The scripted chooser presses Apply with each of these fonts before it answers.
    fonts.applied = {applied};
    fonts.answer = chosen;
    form.Font1->trigger();
    // Apply's font is set first, then the OK answer replaces it.
    EXPECT_EQ(form.CpyWithKBMemo->font(), chosen);

    fonts.answer.reset();  // Cancel after Apply keeps the applied font
    // This time the dialog is cancelled after Apply, so the font that Apply set stays on the memo.
    form.Font1Click();
    EXPECT_EQ(form.CpyWithKBMemo->font(), applied);
    EXPECT_EQ(fonts.shown, 2);
}

TEST_F(KBFormTest, ColorsSetTheMemoBackgroundOnOk)
{
    const QColor before = form.CpyWithKBMemo->palette().color(QPalette::Base);
    // No answer is scripted, which acts as Cancel: the memo's background keeps its colour.
    form.Color1Click();
    EXPECT_EQ(form.CpyWithKBMemo->palette().color(QPalette::Base), before);
    colors.answer = QColor(255, 255, 192);
    form.Color1->trigger();
    EXPECT_EQ(form.CpyWithKBMemo->palette().color(QPalette::Base), QColor(255, 255, 192));
}

TEST_F(KBFormTest, OpeningThePopupMenuSilencesTheTone)
{
    // Starts a tone directly on the engine, so the only thing that can stop it here is the menu
    // opening.
    engine.ToneOn(600);
    form.show();
    form.PopupMenu1->popup(form.mapToGlobal(QPoint(20, 20)));
    ASSERT_FALSE(world.tone.edges.empty());
    // The last edge is an off edge, and the tone is no longer sounding.
    EXPECT_FALSE(world.tone.edges.back().on);
    EXPECT_FALSE(world.tone.sounding());
    form.PopupMenu1->close();
    form.close();
}

TEST_F(KBFormTest, HelpTopics)
{
    // The Help button asks for its topic without the window being shown.
    form.HelpBitBtn->click();
    form.show();
    form.PopupMenu1->popup(form.mapToGlobal(QPoint(20, 20)));
    form.PopupMenu1->setActiveAction(form.File1->menuAction());
    // F1 with the File item highlighted asks for that item's topic.
    QTest::keyClick(form.PopupMenu1, Qt::Key_F1);
    form.PopupMenu1->close();
    // Both topics are recorded in the order they were asked for.
    EXPECT_EQ(world.help.topics, (std::vector<int>{52, 54}));
    form.close();
}

TEST_F(KBFormTest, ButtonsAndCloseReachTheMainWindow)
{
    // Start and Pause begin disabled, and a click on a disabled QPushButton does nothing, so both
    // are enabled first.
    form.setButtonEnabled(Button::Start, true);
    form.setButtonEnabled(Button::Pause, true);
    form.StartBitBtn->click();
    form.PauseBitBtn->click();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(pauses, 1);

    // Closing must hide the window and hand focus back to the main memo; the Close button may do
    // this more than once, while the Close menu item does it exactly once.
    form.showAndRaise();
    form.CloseBitBtn->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_GE(mainMemoFocused, 1);

    mainMemoFocused = 0;
    form.showAndRaise();
    form.Close2->trigger();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(mainMemoFocused, 1);
}

TEST_F(KBFormTest, OffersWhatARunDrives)
{
    form.setButtonEnabled(Button::Help, false);
    EXPECT_FALSE(form.buttonEnabled(Button::Help));
    EXPECT_FALSE(form.HelpBitBtn->isEnabled());
    form.setStartHint("Resume");
    EXPECT_EQ(form.StartBitBtn->toolTip(), "Resume");

    form.CpyWithKBMemo->setText("abc\r\ndef");
    // Caret position 5 lies on the second line; focusMemoAtStart must bring it back to 0.
    form.CpyWithKBMemo->setCaretPosition(5);
    form.focusMemoAtStart();
    EXPECT_EQ(form.CpyWithKBMemo->textCursor().position(), 0);
    form.clearMemo();
    // After clearMemo the memo holds no lines at all, not one empty line.
    EXPECT_EQ(form.CpyWithKBMemo->lineCount(), 0);
}

// The Qt dialogs, answered as a user would: Apply hands the font over while the dialog stays open.
// The window's font dialog starts on System 13 as it is drawn: OK at once gives that font back.
TEST(KBFormDialogs, TheFontDialogStartsOnTheFontAsDrawn)
{
    // Uses the pixel font as the window draws it, so the dialog's starting font can be compared
    // with what is actually on screen.
    const QFont system = platform::pixelFont("System", 13);
    QtFontChooser chooser(system, nullptr);
    QFont shown;
    QTimer answer;
    // Fires every 5 ms while choose runs the dialog modally: it reads the font the dialog started
    // on and accepts it, and closes any other modal window that shows up instead.
    answer.callOnTimeout([&] {
        if (auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget())) {
            shown = dialog->currentFont();
            dialog->accept();
        } else if (QWidget* w = QApplication::activeModalWidget()) {
            w->close();
        }
    });
    answer.start(5);
    const auto chosen = chooser.choose([](const QFont&) {});
    answer.stop();
    // Compared through QFontInfo, which gives the family and size actually resolved rather than
    // the ones that were asked for.
    EXPECT_EQ(shown.family(), QFontInfo(system).family());
    EXPECT_EQ(shown.pointSize(), QFontInfo(system).pointSize());
    ASSERT_TRUE(chosen.has_value());
    // OK with no change must hand back the same font as it is shown, not the font as it was
    // requested.
    EXPECT_TRUE(platform::sameShownFont(*chosen, platform::shownFont(system))) << chosen->toString().toStdString();
}

TEST(KBFormDialogs, TheFontDialogAppliesAndReturnsTheChoice)
{
    QWidget parent;
    QtFontChooser chooser(QFont("DejaVu Sans", 13), &parent);
    std::vector<QFont> applied;
    bool answered = false;
    // A zero timeout runs once the modal dialog's event loop has started. An ASSERT inside this
    // lambda returns only from the lambda, so the answered flag is what makes a failure here stop
    // the test.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setCurrentFont(QFont("DejaVu Serif", 20));
        auto* box = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        // Apply is pressed once with DejaVu Serif before OK, so the apply callback must see
        // exactly that one font.
        box->button(QDialogButtonBox::Apply)->click();
        dialog->accept();
        answered = true;
    });
    QTimer watchdog;
    // Closes whatever modal window is still open after five seconds, so a dialog that was never
    // answered cannot hang the test.
    watchdog.callOnTimeout([] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    watchdog.start(5000);
    const auto chosen = chooser.choose([&](const QFont& f) { applied.push_back(f); });
    ASSERT_TRUE(answered);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].family(), "DejaVu Serif");
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->family(), "DejaVu Serif");
}

TEST(KeyboardCopyOption, TogglesBothCheckMarksAndTheFlag)
{
    QAction menuBar;
    QAction popup;
    menuBar.setCheckable(true);
    popup.setCheckable(true);
    RunState run;
    // A default RunState starts with the option off, so three calls must turn all three flags on,
    // off and on again together.
    for (bool expected : {true, false, true}) {
        KeyboardCopy1Click(menuBar, popup, run);
        EXPECT_EQ(menuBar.isChecked(), expected);
        EXPECT_EQ(popup.isChecked(), expected);
        EXPECT_EQ(run.KeyboardCopyOn, expected);
    }
}

}  // namespace
}  // namespace tavo::sessions
