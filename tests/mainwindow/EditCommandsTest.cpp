/*
 * Drives EditCommands' menu and button handlers directly against a real TMainForm whose clock,
 * tone, help, services and message boxes come from test::FakeWorld and whose font dialog is
 * FakeDisplayDialogs. EditFixture builds the run state, text buffer, code engine and form that
 * EditCommands works on. Each test sets up the memo or queues the fake dialog's answers, calls a
 * handler such as Edit1Click or Fonts1Click, then checks the twin menu items' enabled and checked
 * states, the memo's text, font and scroll bars, the caption, and the boxes the fake world
 * recorded.
 */
#include "FakeDisplayDialogs.h"
#include "records/TextBuffer.h"
#include "engine/CodeEngine.h"
#include "mainwindow/EditCommands.h"
#include "mainwindow/MainForm.h"
#include "records/RunState.h"
#include "support/FakeServices.h"

#include <QAction>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

namespace tavo::mainwindow {
namespace {

using ScrollBars = platform::MemoEdit::ScrollBars;

// Each test gets a fresh fixture. Members are built in declaration order, so world and timing
// exist before engine takes the clock, pump, tone and timing.Live, and run, buffer, dialogs and
// form exist before edit takes them; moving a field below its user would hand a constructor an
// unbuilt object.
struct EditFixture : ::testing::Test {
    bool enabled(const char* item) const { return form.menus().item(item)->isEnabled(); }
    bool checked(const char* item) const { return form.menus().item(item)->isChecked(); }
    std::string caption() const { return form.Panel4->caption().toStdString(); }
    // Every case starts at 16 pixels; a point size set later replaces it, as the font-dialog test
    // does for its sized cases.
    QFont font(const char* family) const
    {
        QFont f{QString::fromLatin1(family)};
        f.setPixelSize(16);
        return f;
    }

    test::FakeWorld world;
    records::TimingState timing;
    engine::CodeEngine engine{world.clock, world.pump, world.tone, timing.Live};
    records::RunState run;
    records::TextBuffer buffer;
    test::FakeDisplayDialogs dialogs;
    TMainForm form{run, world.help};
    EditCommands edit{form, buffer, run, engine, world.services, dialogs};
};

TEST_F(EditFixture, OpeningTheEditMenuShowsTheMemoForEditing)
{
    // The memo holds CRLF-separated text and is disabled; Edit1Click must split it into buffer
    // lines without the CR, set run.Cancelled, re-enable the memo and set the caption.
    form.Memo1->setText("ONE\r\nTWO");
    form.Memo1->setEnabled(false);
    edit.Edit1Click();
    EXPECT_EQ(caption(), "Edit Text for Code");
    EXPECT_TRUE(run.Cancelled);
    EXPECT_TRUE(form.memoShown());
    EXPECT_TRUE(form.Memo1->isEnabled());
    EXPECT_EQ(buffer.Lines[0], "ONE");
    EXPECT_EQ(buffer.Lines[1], "TWO");
}

TEST_F(EditFixture, EditItemsFollowTheSelectionInBothMenus)
{
    struct Case {
        const char* text;
        bool select;
        bool cut, copy, del, selectAll;
    };
    // An empty memo greys even Select All; text without a selection enables only Select All; a
    // selection enables Cut, Copy and Delete as well.
    const Case cases[] = {
        {"", false, false, false, false, false},
        {"text", false, false, false, false, true},
        {"text", true, true, true, true, true},
    };
    for (const auto& c : cases) {
        form.Memo1->setText(c.text);
        if (c.select)
            form.Memo1->selectAll();
        edit.Edit1Click();
        // Each check runs on both twins, the items ending in 1 and in 2, so both menus must follow
        // the selection.
        for (const char* twin : {"1", "2"}) {
            const std::string n = twin;
            EXPECT_EQ(enabled(("Cut" + n).c_str()), c.cut) << c.text << n;
            EXPECT_EQ(enabled(("Copy" + n).c_str()), c.copy) << c.text << n;
            EXPECT_EQ(enabled(("Delete" + n).c_str()), c.del) << c.text << n;
            EXPECT_EQ(enabled(("SelectAll" + n).c_str()), c.selectAll) << c.text << n;
        }
    }
}

TEST_F(EditFixture, PasteAndUndoAreEnabledOnlyWhenTheyCanAct)
{
    // With an empty clipboard and nothing typed, Paste and Undo start greyed; text on the
    // clipboard and two typed keys then make both possible.
    QGuiApplication::clipboard()->clear();
    edit.Edit1Click();
    EXPECT_FALSE(enabled("Paste1"));
    EXPECT_FALSE(enabled("Undo2"));
    QGuiApplication::clipboard()->setText("x");
    QTest::keyClicks(form.Memo1, "ab");
    edit.Edit1Click();
    EXPECT_TRUE(enabled("Paste1"));
    EXPECT_TRUE(enabled("Paste2"));
    EXPECT_TRUE(enabled("Undo1"));
    EXPECT_TRUE(enabled("Undo2"));

    // Select All then Delete empties the memo; Undo must bring the typed text back.
    edit.SelectAll1Click();
    edit.Delete1Click();
    EXPECT_EQ(form.Memo1->text(), "");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "x");  // Delete leaves the clipboard alone
    edit.Undo1Click();
    EXPECT_EQ(form.Memo1->text(), "ab");
}

TEST_F(EditFixture, MoreThan300LinesAreReplacedByTheBufferWhenTheMenuOpens)
{
    // Fills every buffer line; the memo's 320 lines exceed what it may hold, so opening the menu
    // must replace them with the buffer's 300 lines, B1 to B300, without showing a box.
    for (int i = 0; i < records::kMaxBufferLines; ++i)
        buffer.Lines[static_cast<std::size_t>(i)] = "B" + std::to_string(i + 1);
    std::vector<std::string> memo(320, "M");
    form.Memo1->setLines(memo);
    edit.Edit1Click();
    EXPECT_EQ(form.memoLineCount(), 300);
    EXPECT_EQ(form.Memo1->line(0), "B1");
    EXPECT_EQ(form.Memo1->line(299), "B300");
    EXPECT_TRUE(world.boxes.shown.empty());
}

TEST_F(EditFixture, ChangingToOrFromTerminalTranslatesTheParagraphSign)
{
    struct Case {
        const char* from;
        const char* to;
        const char* before;
        const char* after;
        bool told;
    };
    // Courier to Terminal turns the \xB6 byte into \x14 and Terminal to Courier does the reverse,
    // each with a box; a change between two other fonts converts nothing and says nothing.
    const Case cases[] = {
        {"Courier", "Terminal", "A\xB6 B", "A\x14 B", true},
        {"Terminal", "Courier", "A\x14 B", "A\xB6 B", true},
        {"Courier", "Arial", "A\xB6\x14", "A\xB6\x14", false},
    };
    for (const auto& c : cases) {
        world.boxes.shown.clear();
        form.Memo1->setFont(font(c.from));
        form.Memo1->setText(c.before);
        // A queued answer is the fonts applied before closing, then the OK result or nullopt for
        // Cancel; here there is no Apply and OK on the target font.
        dialogs.fonts.push_back({{}, font(c.to)});
        edit.Fonts1Click();
        // presets records the font handed to the dialog: the family the memo is actually drawn in,
        // as QFontInfo resolves it, not the requested name.
        EXPECT_EQ(dialogs.presets.back().family(), QFontInfo(font(c.from)).family());
        EXPECT_EQ(form.Memo1->font().family(), c.to);
        EXPECT_EQ(form.Memo1->text(), c.after) << c.from << " to " << c.to;
        EXPECT_EQ(!world.boxes.shown.empty(), c.told);
        if (c.told) {
            EXPECT_EQ(world.boxes.shown[0].text, "Need to translate paragraph symbol.");
            EXPECT_TRUE(form.memoShown());
        }
    }
}

TEST_F(EditFixture, ApplyChangesTheFontButConvertsNothingAndCancelChangesNothing)
{
    form.Memo1->setFont(font("Courier"));
    form.Memo1->setText("\xB6");
    // Apply with Terminal, then Cancel: the font changes, but the text keeps its byte and no box
    // is shown.
    dialogs.fonts.push_back({{font("Terminal")}, std::nullopt});
    edit.Fonts1Click();
    EXPECT_EQ(form.Memo1->font().family(), "Terminal");
    EXPECT_EQ(form.Memo1->text(), "\xB6");
    EXPECT_TRUE(world.boxes.shown.empty());
}

// The dialog lists the fonts fontconfig has, not the names that it substitutes ("Courier" is drawn in
// Liberation Mono here): it opens on the font the memo is drawn in, and OK or Apply on it changes nothing.
TEST_F(EditFixture, TheFontDialogOpensOnTheFontTheMemoIsDrawnIn)
{
    struct Case {
        const char* family;
        int points;  // 0: 16 pixels
        bool bold;
        bool italic;
    };
    const Case cases[] = {
        {"Courier", 10, false, false},
        {"Courier", 12, true, true},
        {"Terminal", 0, false, false},
        {"MS Sans Serif", 9, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        QFont memoFont = font(c.family);
        if (c.points > 0)
            memoFont.setPointSize(c.points);
        memoFont.setBold(c.bold);
        memoFont.setItalic(c.italic);
        form.Memo1->setFont(memoFont);
        form.Memo1->setText("A\xB6");
        // QFontInfo reports the family and size fontconfig really matched, which the dialog is
        // expected to open on.
        const QFontInfo drawn(memoFont);
        // Makes the next dialog close with OK on the font it was opened with.
        dialogs.unchangedFonts = 1;
        edit.Fonts1Click();
        const QFont handed = dialogs.presets.back();
        EXPECT_EQ(handed.family(), drawn.family());
        // The handed family must be one the font database lists, or the dialog could not select
        // it.
        EXPECT_TRUE(QFontDatabase::families().contains(handed.family())) << handed.family().toStdString();
        EXPECT_EQ(handed.pointSize(), drawn.pointSize());
        EXPECT_EQ(handed.bold(), c.bold);
        EXPECT_EQ(handed.italic(), c.italic);
        // OK on it: the memo keeps its font, named as before, and nothing is converted.
        EXPECT_EQ(form.Memo1->font(), memoFont);
        EXPECT_EQ(form.Memo1->font().family(), c.family);
        EXPECT_EQ(form.Memo1->text(), "A\xB6");
        EXPECT_TRUE(world.boxes.shown.empty());

        // Apply on it, then Cancel: nothing either.
        dialogs.fonts.push_back({{handed}, std::nullopt});
        edit.Fonts1Click();
        EXPECT_EQ(form.Memo1->font(), memoFont);
    }
}

TEST_F(EditFixture, TooManyWrappedLinesTurnWordWrapOffOnEntry)
{
    edit.Scrollbars1Click();  // word wrap on: the vertical bar only
    ASSERT_EQ(form.Memo1->scrollBars(), ScrollBars::Vertical);
    // 200 lines of 80 characters wrap into at least 400 display lines, too many with wrap on, so
    // Memo1Enter must turn word wrap off in both menus and show both scroll bars.
    std::vector<std::string> lines(200, std::string(80, 'x'));  // each wraps into two display lines
    form.Memo1->setLines(lines);
    edit.Memo1Enter();
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].text, "Too many lines for this format!\r\nTurning off word wrap.");
    EXPECT_FALSE(form.Memo1->wordWrap());
    EXPECT_FALSE(checked("WordWrap1"));
    EXPECT_FALSE(checked("WordWrap2"));
    EXPECT_EQ(form.Memo1->scrollBars(), ScrollBars::Both);
    edit.Memo1Enter();  // 200 lines now: no second box
    EXPECT_EQ(world.boxes.shown.size(), 1u);
}

TEST_F(EditFixture, ScrollBarsFollowWordWrap)
{
    // With scroll bars on, wrapping shows only the vertical bar and no wrap shows both; with
    // scroll bars off, none show whatever wrap is.
    edit.Scrollbars1Click();
    EXPECT_TRUE(checked("Scrollbars1"));
    EXPECT_TRUE(checked("Scrollbars2"));
    EXPECT_EQ(form.Memo1->scrollBars(), ScrollBars::Vertical);
    edit.WordWrap1Click();
    EXPECT_FALSE(checked("WordWrap2"));
    EXPECT_EQ(form.Memo1->scrollBars(), ScrollBars::Both);
    edit.WordWrap1Click();
    EXPECT_EQ(form.Memo1->scrollBars(), ScrollBars::Vertical);
    edit.Scrollbars1Click();
    EXPECT_FALSE(checked("Scrollbars2"));
    EXPECT_EQ(form.Memo1->scrollBars(), ScrollBars::None);
    edit.WordWrap1Click();  // without scroll bars, word wrap leaves them off
    EXPECT_EQ(form.Memo1->scrollBars(), ScrollBars::None);
}

TEST_F(EditFixture, MainMenuOffHidesMenusAndFrameAndComesBack)
{
    form.show();
    edit.MainMenuoff1Click();
    EXPECT_TRUE(checked("MainMenuoff1"));
    EXPECT_TRUE(checked("MainMenuoff2"));
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.menuBar()->isVisible());
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    // Without menu bar and frame the central widget grows from 609 by 401 to 611 by 403 and Panel1
    // moves from (-1, -1) to the corner; the second click restores both.
    EXPECT_EQ(form.centralWidget()->size(), QSize(611, 403));
    EXPECT_EQ(form.Panel1->pos(), QPoint(0, 0));

    edit.MainMenuoff1Click();
    EXPECT_FALSE(checked("MainMenuoff1"));
    EXPECT_TRUE(form.menuBar()->isVisible());
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(form.centralWidget()->size(), QSize(609, 401));
    EXPECT_EQ(form.Panel1->pos(), QPoint(-1, -1));
}

TEST_F(EditFixture, TheMouseButtonAndThePopupMenuSilenceTheTone)
{
    // The mouse button must turn the tone off and show kMouseInformation; the popup menu must also
    // turn it off, but neither change the caption nor cancel the run.
    engine.ToneOn(600);
    edit.MouseBitBtnClick();
    ASSERT_FALSE(world.tone.edges.empty());
    EXPECT_FALSE(world.tone.edges.back().on);
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].text, EditCommands::kMouseInformation);

    engine.ToneOn(600);
    const std::string before = caption();
    edit.PopupMenu1Popup();
    EXPECT_FALSE(world.tone.edges.back().on);
    EXPECT_EQ(caption(), before);  // only the item states change
    EXPECT_FALSE(run.Cancelled);
}

}  // namespace
}  // namespace tavo::mainwindow
