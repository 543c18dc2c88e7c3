/*
 * Tests TextRun, which sounds the main memo's text as code, against fake services: a clock, a pump
 * that runs callbacks at given ms, and a tone recorder whose marks are the sounded spans.
 * ScreenView keeps the windows' state, so tests can check buttons, menus, caption, focus and memo
 * lines before, during and after a run. Text1Click returns only when the run is over, so callbacks
 * queued with world.pump.atMs are how a test presses Pause, Start or Cancel mid-run. Round timing
 * figures let the expected marks be added up by hand.
 */
#include "sessions/TextRun.h"

#include "records/TextBuffer.h"
#include "engine/CharacterSender.h"
#include "engine/CodeEngine.h"
#include "records/CharacterSelection.h"
#include "records/RunState.h"
#include "support/FakeServices.h"

#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

#include <map>

namespace tavo::sessions {

using records::RunState;

namespace {

using Button = RunView::Button;
using Menu = RunView::Menu;
using Window = RunView::Window;

// The main window and the Keyboard Copy window as state, the memo as a list of lines without word wrap.
class ScreenView : public RunView {
public:
    // lines always ends with the line being typed; it is not counted when empty, so {"E", ""} has
    // one line.
    int memoLineCount() const override { return static_cast<int>(lines.size()) - (lines.last().isEmpty() ? 1 : 0); }
    // Pairs each line with whether its index is in continued.
    std::vector<records::MemoLine> memoLines() const override
    {
        std::vector<records::MemoLine> out;
        for (int i = 0; i < memoLineCount(); ++i)
            out.push_back({lines.value(i), continued.contains(i)});
        return out;
    }
    // Line breaks are turned into \n; the first part joins the current line and each later part
    // starts a new one, so "A\r\nB" on {""} gives {"A", "B"}.
    void appendMemoText(const QString& text) override
    {
        QString t = text;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const QStringList parts = t.split(u'\n');
        lines.last() += parts.first();
        lines.append(parts.mid(1));
    }
    void addMemoText(const QString& text) override
    {
        // Replaces the current line with text and opens a new, empty one after it.
        lines.last() = text;
        lines.append(QString());
    }
    // One empty line is kept so that lines.last() stays valid.
    void clearMemo() override { lines = QStringList{QString()}; }
    void setMemoVisible(bool v) override { memoVisible = v; }
    bool memoEnabled() const override { return memoOn; }
    void setMemoEnabled(bool e) override { memoOn = e; }
    void focusMemo() override { focus = "memo"; }
    void setCaption(const std::string& c) override { caption = c; }
    void setBlankPanelVisible(bool v) override { blankVisible = v; }
    // at() throws for a pair that was never set; the buttons map sets all six.
    bool buttonEnabled(Window w, Button b) const override { return buttons.at({w, b}); }
    void setButtonEnabled(Window w, Button b, bool e) override { buttons[{w, b}] = e; }
    void setStartHint(Window w, const std::string& h) override { hints[w] = h; }
    void setMenuEnabled(Menu m, bool e) override { menus[m] = e; }
    bool copyWindowVisible() const override { return copyVisible; }
    void showCopyWindow() override { copyVisible = true; }
    void clearCopyMemo() override { copyMemoCleared = true; }
    void focusCopyMemoAtStart() override { focus = "copy memo at start"; }
    void focusCopyMemo() override { focus = "copy memo"; }

    // Start, Pause and Help of both windows, in that order, as "1" for enabled and "0" for disabled.
    std::string buttonRow() const
    {
        std::string row;
        for (Window w : {Window::Main, Window::KeyboardCopy}) {
            for (Button b : {Button::Start, Button::Pause, Button::Help})
                row += buttons.at({w, b}) ? '1' : '0';
            row += w == Window::Main ? " " : "";
        }
        return row;
    }
    bool allMenus(bool enabled) const
    {
        // True only when all five menus match enabled.
        for (Menu m : {Menu::File, Menu::Translate, Menu::Edit, Menu::Options, Menu::Help})
            if (menus.at(m) != enabled)
                return false;
        return true;
    }

    QStringList lines{QString()};
    QSet<int> continued;  // lines that word wrap continues in the next
    bool memoVisible = false;
    bool memoOn = true;
    bool blankVisible = true;
    bool copyVisible = false;
    bool copyMemoCleared = false;
    std::string focus;
    std::string caption = "TAVO";
    // At rest only Help is enabled in both windows, which buttonRow shows as "001 001".
    std::map<std::pair<Window, Button>, bool> buttons{
        {{Window::Main, Button::Start}, false},         {{Window::Main, Button::Pause}, false},
        {{Window::Main, Button::Help}, true},           {{Window::KeyboardCopy, Button::Start}, false},
        {{Window::KeyboardCopy, Button::Pause}, false}, {{Window::KeyboardCopy, Button::Help}, true}};
    std::map<Window, std::string> hints;
    std::map<Menu, bool> menus{
        {Menu::File, true}, {Menu::Translate, true}, {Menu::Edit, true}, {Menu::Options, true}, {Menu::Help, true}};
};

// Round figures make the timeline easy to read: dot 100 ms, dash 300, element pause 100, character gap 200,
// word gap 700.
class TextRunTest : public ::testing::Test {
protected:
    TextRunTest()
    {
        timing.DurationOfDots = 100;
        timing.DurationOfDashes = 300;
        timing.PauseAfterDotsDashes = 100;
        timing.PauseBetweenCharacters = 200;
        timing.PauseBetweenWords = 700;
    }
    // Adds the empty line being typed, so memoLineCount equals memo.size().
    void setMemo(const QStringList& memo)
    {
        view.lines = memo;
        view.lines.append(QString());
    }
    using Marks = std::vector<std::pair<double, double>>;  // (start, length) [ms]
    // Rounding to thousandths of a ms lets exact comparison with whole ms survive floating error.
    Marks marks() const
    {
        Marks out;
        for (const auto& m : world.tone.marks())
            out.emplace_back(std::round(m.startMs * 1000) / 1000, std::round(m.lengthMs * 1000) / 1000);
        return out;
    }
    // The clock counts seconds; this rounds to microseconds and returns ms.
    double nowMs() const { return std::round(world.clock.now() * 1e6) / 1000; }

    test::FakeWorld world;
    records::CodeAttributes timing;
    RunState run;
    records::CharacterSelection selection;
    records::TextBuffer buffer;
    ScreenView view;
    // Members are built in declaration order, so world and timing exist before engine, engine
    // before sender, and all of them before textRun.
    engine::CodeEngine engine{world.clock, world.pump, world.tone, timing};
    engine::CharacterSender sender{engine, run, selection};
    TextRun textRun{view, engine, sender, run, selection, buffer, world.pump};
};

TEST_F(TextRunTest, SoundsCharactersWithTheirGaps)
{
    struct Case {
        const char* line;
        bool noPause;
        Marks marks;
        double endMs;
    };
    // For "AB C", B starts at 800: A's dash ends at 500, then come the 100 ms element pause and
    // the 200 ms character gap.
    const Case cases[] = {
        // A, gap, B, gap, the space's word gap, C, gap, the line's word gap.
        {"AB C",
         false,
         {{0, 100},
          {200, 300},
          {800, 300},
          {1200, 100},
          {1400, 100},
          {1600, 100},
          {2700, 300},
          {3100, 100},
          {3300, 300},
          {3700, 100}},
         4800},
        // No gap inside the brackets, one when '>' is reached, none after it.
        {"<SK>", false, {{0, 100}, {200, 100}, {400, 100}, {600, 300}, {1000, 100}, {1200, 300}}, 2500},
        {"A#B", false, {{0, 100}, {200, 300}, {1000, 300}, {1400, 100}, {1600, 100}, {1800, 100}}, 2900},
        {"A#B", true, {{0, 100}, {200, 300}, {800, 300}, {1200, 100}, {1400, 100}, {1600, 100}}, 2700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line + std::string(c.noPause ? " no pause" : ""));
        // Drops the previous case's tone so marks() holds only this run.
        world.tone.edges.clear();
        // Each case starts 10 s past the previous run's end, and its marks are shifted back by
        // start.
        const double start = nowMs() + 10000;
        world.clock.advanceTo(start / 1000);
        selection.NoPauseForUnrecognized = c.noPause;
        setMemo({c.line});
        textRun.Text1Click();
        Marks shifted;
        for (auto [at, length] : marks())
            shifted.emplace_back(at - start, length);
        EXPECT_EQ(shifted, c.marks);
        EXPECT_EQ(nowMs() - start, c.endMs);
    }
}

TEST_F(TextRunTest, ALineThatWordWrapOnlyContinuedStaysOneLine)
{
    // "AB C" shown as the display lines "AB " and "C": each display line is sounded with its word gap, but the
    // text keeps its lines, finished or cancelled.
    for (double cancelAtMs : {0.0, 2000.0}) {
        SCOPED_TRACE(cancelAtMs);
        setMemo({"AB ", "C", "E"});
        view.continued = {0};
        world.tone.edges.clear();
        const double start = nowMs();
        // A cancelAtMs of 0 means no cancel is scheduled.
        if (cancelAtMs > 0)
            world.pump.atMs(start + cancelAtMs, [&] { textRun.CancelBitBtnClick(); });
        textRun.Text1Click();
        EXPECT_EQ(view.lines, (QStringList{"AB C", "E", ""}));
        EXPECT_TRUE(buffer.Continued[0]);
        EXPECT_FALSE(buffer.Continued[1]);
        // B ends at 1700, so a cancel at 2000 leaves A's 2 and B's 4 marks; a full run adds C's 4
        // and E's 1.
        EXPECT_EQ(marks().size(), cancelAtMs > 0 ? 2u + 4 : 2u + 4 + 4 + 1) << "A and B, then C and E";
    }
}

TEST_F(TextRunTest, AFinishedRunShowsTheWholeTextAndEnablesTheMenus)
{
    setMemo({"E", "", "T"});
    world.pump.atMs(50, [&] {
        EXPECT_EQ(view.caption, "Translate Text to Code");
        // During the run only the main window's Pause is enabled.
        EXPECT_EQ(view.buttonRow(), "010 000");
        EXPECT_TRUE(view.allMenus(false));
        EXPECT_TRUE(view.memoVisible);
        EXPECT_FALSE(view.blankVisible);
        EXPECT_EQ(view.lines.join(""), "");  // E is heard only at 100 ms, the output's latency
    });
    world.pump.atMs(101, [&] { EXPECT_EQ(view.lines, (QStringList{"E"})); });  // the echo as E sounds
    textRun.Text1Click();

    // The memo gets back its original lines, the empty middle one included, plus the empty line
    // being typed.
    EXPECT_EQ(view.lines, (QStringList{"E", "", "T", ""}));
    EXPECT_EQ(view.caption, "TAVO");
    EXPECT_EQ(view.buttonRow(), "000 000");
    EXPECT_TRUE(view.allMenus(true));
    EXPECT_TRUE(view.memoVisible);
    EXPECT_TRUE(run.TextMode);
    EXPECT_FALSE(run.KeyboardMode);
    EXPECT_EQ(view.focus, "memo");

    // Cancel turns the finished view into the idle one.
    textRun.CancelBitBtnClick();
    // Cancel after the end leaves only the main window's Help enabled; the Keyboard Copy window's
    // Help stays off.
    EXPECT_EQ(view.buttonRow(), "001 000");
    EXPECT_TRUE(view.blankVisible);
    EXPECT_FALSE(view.memoVisible);
    EXPECT_TRUE(run.Cancelled);
}

TEST_F(TextRunTest, AnEmptyMemoStartsNothing)
{
    // The memo holds only the empty line being typed, so there is nothing to send.
    textRun.Text1Click();
    EXPECT_EQ(view.caption, "TAVO");
    // The buttons keep their resting state.
    EXPECT_EQ(view.buttonRow(), "001 001");
    EXPECT_TRUE(world.tone.edges.empty());
    EXPECT_FALSE(run.TextMode);
}

TEST_F(TextRunTest, SoundsAtMost300LinesOfAtMost100Characters)
{
    QStringList memo(350, "E");
    memo[0] = QString(150, u'E');
    setMemo(memo);
    textRun.Text1Click();
    EXPECT_EQ(world.tone.marks().size(), 100u + 299u);
    // 300 text lines plus the empty line being typed.
    EXPECT_EQ(view.lines.size(), 301);
    EXPECT_EQ(view.lines[0], QString(100, u'E'));
    EXPECT_EQ(buffer.Lines[299], "E");
}

TEST_F(TextRunTest, PauseDuringADashSilencesItsRest)
{
    setMemo({"TE"});
    world.pump.atMs(150, [&] { textRun.PauseBitBtnClick(Window::Main); });
    world.pump.atMs(1000, [&] {
        EXPECT_EQ(view.buttonRow(), "100 001");
        EXPECT_TRUE(run.Paused);
    });
    world.pump.atMs(5000, [&] { textRun.StartBitBtnClick(Window::Main); });
    textRun.Text1Click();

    // T's dash is cut at 150 ms; after Start come its element pause and the character gap, then E.
    EXPECT_EQ(marks(), (Marks{{0, 150}, {5300, 100}}));
    EXPECT_EQ(view.hints[Window::Main], "Start code translation");
    // E's dot, element pause, character gap and the line's word gap follow the 5300 start.
    EXPECT_EQ(nowMs(), 5300 + 100 + 100 + 200 + 700);
}

TEST_F(TextRunTest, CancelEndsTheRunAtTheNextCharacter)
{
    struct Case {
        const char* name;
        double pauseMs;  // < 0: no pause
        double cancelMs;
        Marks marks;
        std::string buttons;  // Pause has enabled the Keyboard Copy window's Help
    };
    const Case cases[] = {
        {"while sounding", -1, 250, {{0, 100}, {200, 300}}, "001 000"},  // A finishes, B never starts
        {"while paused", 50, 3000, {{0, 50}, {3100, 300}}, "001 001"},   // A's dash still sounds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.tone.edges.clear();
        const double start = nowMs() + 10000;
        world.clock.advanceTo(start / 1000);
        setMemo({"AB", "CD"});
        if (c.pauseMs >= 0)
            world.pump.atMs(start + c.pauseMs, [&] { textRun.PauseBitBtnClick(Window::Main); });
        world.pump.atMs(start + c.cancelMs, [&] { textRun.CancelBitBtnClick(); });
        textRun.Text1Click();

        Marks shifted;
        for (auto [at, length] : marks())
            shifted.emplace_back(at - start, length);
        EXPECT_EQ(shifted, c.marks);
        EXPECT_EQ(view.lines, (QStringList{"AB", "CD", ""}));
        EXPECT_FALSE(view.memoVisible);
        EXPECT_TRUE(view.blankVisible);
        EXPECT_EQ(view.caption, "TAVO");
        EXPECT_EQ(view.buttonRow(), c.buttons);
        EXPECT_TRUE(view.allMenus(true));
        EXPECT_FALSE(run.Paused);
        EXPECT_FALSE(run.Cancelled);  // the run took the request
    }
}

TEST_F(TextRunTest, KeyboardCopyGetsALeadInAndItsOwnButtons)
{
    run.KeyboardCopyOn = true;
    setMemo({"E"});
    // E is heard from 1500 rather than 0, so Keyboard Copy adds a 1500 ms lead-in.
    world.pump.atMs(1550, [&] {
        EXPECT_EQ(view.focus, "copy memo");
        textRun.PauseBitBtnClick(Window::KeyboardCopy);
    });
    world.pump.atMs(2000, [&] {
        // While paused, the Start of each window and the Keyboard Copy window's Help are enabled.
        EXPECT_EQ(view.buttonRow(), "100 101");
        textRun.StartBitBtnClick(Window::KeyboardCopy);
        EXPECT_EQ(view.buttonRow(), "010 010");
    });
    textRun.Text1Click();

    EXPECT_TRUE(view.copyVisible);
    EXPECT_TRUE(view.copyMemoCleared);
    // The dot cut at 1550 is not sounded again after Start.
    EXPECT_EQ(marks(), (Marks{{1500, 50}}));
    EXPECT_EQ(view.buttonRow(), "000 000");
}

TEST_F(TextRunTest, CharactersWithoutACodeStayInTheMemoAndSoundNothing)
{
    selection.NoPauseForUnrecognized = 1;
    const QString line = QString::fromUcs4(U"E\u0142\u2192E");
    setMemo({line});
    textRun.Text1Click();
    EXPECT_EQ(view.lines, (QStringList{line, ""}));
    // The two characters with no code add no time: the second E starts at 400, after the first E's
    // 100 ms, an element pause and a character gap.
    EXPECT_EQ(marks(), (Marks{{0, 100}, {400, 100}}));

    selection.NoPauseForUnrecognized = 0;
    world.tone.edges.clear();
    // advanceTo takes seconds, so this is 100000 ms, matching the cancel scheduled at 100500.
    world.clock.advanceTo(100);
    world.pump.atMs(100000 + 500, [&] { textRun.CancelBitBtnClick(); });
    setMemo({line});
    textRun.Text1Click();
    EXPECT_EQ(view.lines, (QStringList{line, ""}));  // restored by Cancel
}

TEST_F(TextRunTest, CancelOfAKeyboardTranslationAsksTheKeyboardToRestoreTheMemo)
{
    int calls = 0;
    bool restores = false;
    // The callback runs only on Cancel while KeyboardMode is set; its result says whether the memo
    // was restored.
    textRun.setKeyboardRestore([&] {
        ++calls;
        return restores;
    });
    textRun.CancelBitBtnClick();  // no keyboard translation
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(run.Cancelled);

    run = RunState{};
    run.KeyboardMode = true;
    run.Paused = true;
    // When the callback returns false the run stays paused and is not cancelled, though the
    // caption is reset.
    textRun.CancelBitBtnClick();  // the scratch file cannot be read
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(run.Paused);
    EXPECT_FALSE(run.Cancelled);
    EXPECT_EQ(view.caption, "TAVO");

    restores = true;
    // With a restore that succeeds, Cancel clears Paused and sets Cancelled.
    textRun.CancelBitBtnClick();
    EXPECT_FALSE(run.Paused);
    EXPECT_TRUE(run.Cancelled);
}

}  // namespace
}  // namespace tavo::sessions
