/*
 * Tests translation from the keyboard: entering the mode puts the main memo's text aside in a
 * scratch file and empties the memo, each typed key is sounded through the character sender on
 * virtual time and shown once it has sounded, and the first Cancel brings the text back. The
 * fixture links the parts as the application does: the text run's Cancel calls CancelRestore, and
 * each key press in the main memo reaches Memo1KeyPress. Failures to write or read the scratch
 * file are reported through the fake message boxes, and what each failure leaves behind is
 * checked.
 */
#include "sessions/KeyboardTranslation.h"

#include "records/TextBuffer.h"
#include "engine/CharacterSender.h"
#include "engine/CodeEngine.h"
#include "records/CharacterSelection.h"
#include "records/RunState.h"
#include "sessions/TextRun.h"
#include "support/FakeServices.h"
#include "sessions/KeyboardTestDoubles.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace tavo::sessions {

using records::RunState;

namespace {

using Button = RunView::Button;
using Window = RunView::Window;

// The dash is three dots, and the pause after each element is one dot.
constexpr double kDot = 79;  // [ms] the start-up timing
constexpr double kDash = 237;
constexpr double kPause = 79;

struct Mark {
    double start;   // [ms]
    double length;  // [ms]
    bool operator==(const Mark&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Mark& m) { return os << "(" << m.start << ", " << m.length << ")"; }

// The marks of a pattern of '.' and '-' sounded from `start` [ms] at the start-up timing.
std::vector<Mark> marksOf(const std::string& pattern, double start)
{
    std::vector<Mark> out;
    for (char e : pattern) {
        const double length = e == '.' ? kDot : kDash;
        out.push_back({start, length});
        start += length + kPause;
    }
    return out;
}

class KeyboardTranslationTest : public ::testing::Test {
protected:
    KeyboardTranslationTest()
    {
        textRun.setKeyboardRestore([this] { return keyboard.CancelRestore(); });
        view.memo.setKeyPressHandler([this](char c) { keyboard.Memo1KeyPress(c); });
    }

    // Types `keys` into the main memo one by one, each a second after the previous one has sounded.
    void type(const std::string& keys)
    {
        for (char k : keys) {
            // The clock counts seconds; a second between keys lets each character finish sounding
            // before the next is pressed.
            world.clock.advanceBy(1.0);
            QTest::keyClick(&view.memo, k);
        }
    }
    void typeAt(double ms, char key)
    {
        world.clock.advanceTo(ms / 1000);
        QTest::keyClick(&view.memo, key);
    }
    std::vector<Mark> marks() const
    {
        std::vector<Mark> out;
        for (const auto& m : world.tone.marks())
            out.push_back({std::round(m.startMs * 1000) / 1000, std::round(m.lengthMs * 1000) / 1000});
        return out;
    }
    QByteArray scratch() const
    {
        QFile f(documents::kScratchFileName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    std::vector<std::string> shown() const { return view.memo.lines(); }

    // Declared first, so the scratch file every test writes goes into the temporary directory, and
    // the old directory is restored only after every other member is gone.
    kbtest::InTemporaryDirectory cwd;
    test::FakeWorld world;
    records::CodeAttributes timing;
    RunState run;
    records::CharacterSelection selection;
    records::TextBuffer buffer;
    kbtest::MainView view;
    engine::CodeEngine engine{world.clock, world.pump, world.tone, timing};
    engine::CharacterSender sender{engine, run, selection};
    KeyboardTranslation keyboard{view, view, run, selection, sender, world.boxes};
    TextRun textRun{view, engine, sender, run, selection, buffer, world.pump};
};

TEST_F(KeyboardTranslationTest, EnteringPutsTheTextAsideAndEmptiesTheMemo)
{
    view.memo.setText("CQ CQ\r\nde \x14 test");
    run.Cancelled = true;
    run.TextMode = true;

    keyboard.Keyboard1Click();

    // The scratch file gets the memo's text byte for byte, with its CRLF and code 20, and no line
    // break added after the last line.
    EXPECT_EQ(scratch(), QByteArray("CQ CQ\r\nde \x14 test"));
    EXPECT_EQ(view.memoLineCount(), 0);
    EXPECT_EQ(view.caption, "Translate Text to Code from Keyboard");
    EXPECT_FALSE(run.Cancelled);
    EXPECT_FALSE(run.TextMode);
    EXPECT_TRUE(run.KeyboardMode);
    EXPECT_TRUE(view.allMenus(false));
    EXPECT_FALSE(view.buttons.at({Window::Main, Button::Help}));
    EXPECT_FALSE(view.buttons.at({Window::Main, Button::Start}));
    EXPECT_FALSE(view.buttons.at({Window::Main, Button::Pause}));
    EXPECT_FALSE(view.blankVisible);
    EXPECT_TRUE(view.memoVisible);
    EXPECT_TRUE(view.memo.isEnabled());
    EXPECT_EQ(view.focus, "memo at start");
    EXPECT_TRUE(world.boxes.shown.empty());
}

TEST_F(KeyboardTranslationTest, TypedLettersSoundOneByOneAndShowAfterTheirSound)
{
    keyboard.Keyboard1Click();
    typeAt(1000, 'a');
    typeAt(2000, 'b');
    typeAt(3000, 'c');

    std::vector<Mark> expected;
    // Each letter is typed on a whole second and sounds from that moment: 'a' gives a dot at 1000
    // and a dash at 1158.
    for (auto [pattern, start] : {std::pair{".-", 1000.0}, {"-...", 2000.0}, {"-.-.", 3000.0}})
        for (Mark m : marksOf(pattern, start))
            expected.push_back(m);
    EXPECT_EQ(marks(), expected);
    // The three letters end up together on one line.
    EXPECT_EQ(shown(), std::vector<std::string>{"abc"});
}

TEST_F(KeyboardTranslationTest, TheSenderFollowsBarredSelected)
{
    struct Case {
        bool barredSelected;
        const char* mode;  // CharacterMode, which typing does not consult
        char key;
        const char* pattern;
    };
    // Only BarredSelected changes what is sent: with it set, upper-case 'A' sounds ".-.-" and 'T'
    // sounds nothing, lower-case 'a' keeps its plain ".-", and CharacterMode makes no difference.
    const Case cases[] = {
        {false, "Standard", 'A', ".-"},  {false, "BarChrUpperCase", 'A', ".-"}, {true, "BarChrUpperCase", 'A', ".-.-"},
        {true, "Standard", 'A', ".-.-"}, {true, "BarChrUpperCase", 'a', ".-"},  {true, "BarChrUpperCase", 'T', ""},
        {false, "Standard", 'T', "-"},
    };
    keyboard.Keyboard1Click();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.key) + (c.barredSelected ? " barred" : " standard"));
        selection.BarredSelected = c.barredSelected ? 1 : 0;
        selection.CharacterMode = c.mode;
        // Edges are cleared before each key, so the pattern covers only that key.
        world.tone.edges.clear();
        type(std::string(1, c.key));
        EXPECT_EQ(world.tone.pattern(150), c.pattern);
    }
}

TEST_F(KeyboardTranslationTest, EnterBackspaceAndTabReachTheSender)
{
    // They sound nothing, but as characters other than a space they re-arm the word gap of the no-pause rule.
    selection.NoPauseForUnrecognized = 1;
    keyboard.Keyboard1Click();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Tab}) {
        SCOPED_TRACE(key);
        // Cleared before each key, so the check after it shows what that key did.
        sender.WordGapPending = false;
        QTest::keyClick(&view.memo, key);
        EXPECT_TRUE(sender.WordGapPending);
    }
    // None of the three keys sounded anything.
    EXPECT_TRUE(world.tone.edges.empty());
}

TEST_F(KeyboardTranslationTest, KeysAreSilentOutsideKeyboardMode)
{
    // Keys pressed before entering keyboard mode and keys pressed after Cancel must both stay
    // silent.
    type("e");  // never entered
    keyboard.Keyboard1Click();
    textRun.CancelBitBtnClick();
    type("e");  // after Cancel
    EXPECT_TRUE(world.tone.edges.empty());
    EXPECT_TRUE(run.Cancelled);
}

TEST_F(KeyboardTranslationTest, OnlyTheFirstCancelRestoresTheText)
{
    // A character that Windows-1252 lacks must come back too.
    view.addMemoText(QString::fromUtf8("Line one \xC5\x82"));
    view.addMemoText(QStringLiteral("Line two"));
    keyboard.Keyboard1Click();
    type("abc");

    textRun.CancelBitBtnClick();
    // The text comes back with a line break after each line, the character outside Windows-1252
    // included.
    EXPECT_EQ(view.memoWholeText(), QString::fromUtf8("Line one \xC5\x82\nLine two\n"));
    EXPECT_EQ(view.caption, "TAVO");
    EXPECT_TRUE(view.blankVisible);
    EXPECT_FALSE(view.memoVisible);
    EXPECT_TRUE(run.Cancelled);

    view.memo.setText("An opened text");
    // A second Cancel must not put the scratch text back over the text the memo holds now.
    textRun.CancelBitBtnClick();
    EXPECT_EQ(shown(), std::vector<std::string>{"An opened text"});
    EXPECT_TRUE(world.boxes.shown.empty());
}

TEST_F(KeyboardTranslationTest, AnEmptyMemoGivesAnEmptyScratchFileAndComesBackEmpty)
{
    keyboard.Keyboard1Click();
    // An empty memo gives a scratch file of zero bytes, and Cancel then leaves the memo with no
    // lines at all.
    EXPECT_EQ(scratch(), QByteArray());
    type("ab");
    textRun.CancelBitBtnClick();
    EXPECT_EQ(view.memoLineCount(), 0);
}

TEST_F(KeyboardTranslationTest, AScratchFileThatCannotBeWrittenLeavesTheMemoAlone)
{
    // A current directory that no longer exists refuses every new file, whoever runs the test.
    QDir().mkdir("gone");
    QDir::setCurrent("gone");
    QDir("..").rmdir("gone");
    view.memo.setText("Keep me");

    keyboard.Keyboard1Click();
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].kind, "error");
    // Only the file name appears, since it is created relative to the current directory.
    EXPECT_EQ(world.boxes.shown[0].text, "Cannot create file \"TAVOW.TMP\".\r\nNo such file or directory.");
    // The caption and the menus have already changed when the write fails, but keyboard mode is
    // never entered and the memo keeps its text.
    EXPECT_EQ(view.caption, "Translate Text to Code from Keyboard");
    EXPECT_TRUE(view.allMenus(false));
    EXPECT_FALSE(run.KeyboardMode);
    EXPECT_EQ(shown(), std::vector<std::string>{"Keep me"});

    // Nothing was put aside, so Cancel leaves the memo alone, restores the caption and shows no
    // further box.
    textRun.CancelBitBtnClick();
    EXPECT_EQ(shown(), std::vector<std::string>{"Keep me"});
    EXPECT_EQ(view.caption, "TAVO");
    EXPECT_EQ(world.boxes.shown.size(), 1u);
}

TEST_F(KeyboardTranslationTest, AFailedWriteAfterAnEarlierKeyboardTranslationRestoresNothing)
{
    view.memo.setText("First text");
    keyboard.Keyboard1Click();
    textRun.CancelBitBtnClick();  // restores "First text"; KeyboardMode keeps its mark
    view.memo.setText("Second text");
    QFile::remove(documents::kScratchFileName);
    // A directory with the scratch file's name makes creating the file fail.
    QDir().mkdir(documents::kScratchFileName);  // a directory where the file should go

    keyboard.Keyboard1Click();
    textRun.CancelBitBtnClick();
    // Despite the earlier KeyboardMode, this Cancel must not restore anything: the memo keeps the
    // text it had when the write failed.
    EXPECT_EQ(shown(), std::vector<std::string>{"Second text"});
    EXPECT_EQ(world.boxes.shown.size(), 1u);  // the create error only
}

TEST_F(KeyboardTranslationTest, ADeletedScratchFileIsReportedAndTheTypedTextStays)
{
    view.memo.setText("Put aside");
    keyboard.Keyboard1Click();
    type("ab");
    QFile::remove(documents::kScratchFileName);
    run.Paused = true;  // what Cancel would clear had it got that far

    textRun.CancelBitBtnClick();
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].kind, "error");
    // Reading the file back fails on Cancel; the text typed meanwhile stays in the memo and no
    // earlier text is brought back.
    EXPECT_EQ(world.boxes.shown[0].text, "Cannot open file \"TAVOW.TMP\".\r\nNo such file or directory.");
    EXPECT_EQ(shown(), std::vector<std::string>{"ab"});
    EXPECT_EQ(view.caption, "TAVO");
    // The caption and the menus are restored before the read fails, but Paused and Cancelled are
    // left as they were.
    EXPECT_TRUE(view.allMenus(true));
    EXPECT_TRUE(run.Paused);
    EXPECT_FALSE(run.Cancelled);

    // That Cancel was the first: the next one does not try again.
    textRun.CancelBitBtnClick();
    // No second attempt, so no new box, and this time Cancel goes all the way through.
    EXPECT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_TRUE(run.Cancelled);
}

TEST_F(KeyboardTranslationTest, AKeyTypedDuringADashSoundsInsideItAndTheDashGoesOn)
{
    keyboard.Keyboard1Click();
    // 'a' at 0: dot 0-79, dash from 158 to 395. 't' typed at 200 sounds its dash to 437 and its pause to 516,
    // past the end of the interrupted wait, which then returns at once; 'a' ends with its pause at 595.
    double innerDoneMs = -1;
    world.pump.atMs(200, [&] {
        QTest::keyClick(&view.memo, 't');
        innerDoneMs = world.clock.now() * 1000;
    });
    QTest::keyClick(&view.memo, 'a');

    // The inner key returns at 200 + 237 + 79 = 516, after its dash and its pause.
    EXPECT_NEAR(innerDoneMs, 516, 1e-9);
    EXPECT_NEAR(world.clock.now() * 1000, 595, 1e-9);
    struct Edge {
        bool on;
        double stampMs;
    };
    // The fourth edge is a second "on" with no "off" between, because 't' starts while 'a''s dash
    // is still sounding. That dash is turned off only at 516, when 't''s call returns, and 'a''s
    // pause then runs on to 595.
    const Edge expected[] = {{true, 0}, {false, 79}, {true, 158}, {true, 200}, {false, 437}, {false, 516}};
    ASSERT_EQ(world.tone.edges.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(world.tone.edges[i].on, expected[i].on);
        EXPECT_NEAR(world.tone.edges[i].stamp * 1000, expected[i].stampMs, 1e-9);
    }
    // Each character is shown once it has sounded: the inner one first.
    EXPECT_EQ(shown(), std::vector<std::string>{"ta"});
}

}  // namespace
}  // namespace tavo::sessions
