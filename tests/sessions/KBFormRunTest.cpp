/*
 * Runs a two-letter text through a real Keyboard Copy window on virtual time. It checks that the
 * window opens with an empty memo, that its Pause button cuts a sounding dot short and its Start
 * button resumes the run, and which buttons of both windows are enabled along the way. The fixture
 * comes from kbtest::KeyboardCopyRun, whose hooks send this window's Start and Pause clicks to the
 * text run.
 */
#include "records/TextBuffer.h"
#include "engine/CharacterSender.h"
#include "engine/CodeEngine.h"
#include "records/CharacterSelection.h"
#include "sessions/KBForm.h"
#include "sessions/KeyboardCopyRun.h"
#include "sessions/KeyboardTestDoubles.h"
#include "records/RunState.h"
#include "sessions/TextRun.h"
#include "support/FakeServices.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace tavo::sessions {
namespace {

using Button = RunView::Button;
using Window = RunView::Window;

class KBFormRunTest : public ::testing::Test, protected kbtest::KeyboardCopyRun {
protected:
    // Start, Pause and Help of the main window, then of the Keyboard Copy window, as '1' (enabled) or '0'.
    std::string buttons() const
    {
        // Six characters in a fixed order, so "100101" reads as main Start on, main Pause off,
        // main Help off, then copy Start on, copy Pause off, copy Help on.
        std::string row;
        for (Window w : {Window::Main, Window::KeyboardCopy})
            for (Button b : {Button::Start, Button::Pause, Button::Help})
                row += view.buttonEnabled(w, b) ? '1' : '0';
        return row;
    }
};

TEST_F(KBFormRunTest, TheWindowOpensEmptyAndItsButtonsPauseAndResume)
{
    view.memo.setText("EE");
    std::string whilePaused;
    std::string afterResume;
    int copyLinesAtLeadIn = -1;
    // Read at 100 ms, well before the lead-in mark at 1500 ms, so the count shows the memo as the
    // window first opened.
    world.pump.atMs(100, [&] { copyLinesAtLeadIn = copy.CpyWithKBMemo->lineCount(); });
    world.pump.atMs(1540, [&] { copy.PauseBitBtn->click(); });  // inside the first dot
    world.pump.atMs(2000, [&] { whilePaused = buttons(); });
    world.pump.atMs(3000, [&] { copy.StartBitBtn->click(); });
    world.pump.atMs(3001, [&] { afterResume = buttons(); });

    // Runs the whole text on virtual time; the callbacks scheduled above fire from inside this
    // call, so everything they record is checked only after it returns.
    textRun.Text1Click();

    EXPECT_TRUE(copy.isVisible());
    EXPECT_EQ(copyLinesAtLeadIn, 0);
    const auto marks = world.tone.marks();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_NEAR(marks[0].startMs, 1500, 1e-9);  // the lead-in
    EXPECT_NEAR(marks[0].lengthMs, 40, 1e-9);   // Pause silenced the rest of the dot
    EXPECT_GT(marks[1].startMs, 3000);
    EXPECT_NEAR(marks[1].lengthMs, 79, 1e-9);
    // While paused, Start is enabled in both windows and Pause in neither, and Help stays on only
    // in the Keyboard Copy window.
    EXPECT_EQ(whilePaused, "100"
                           "101");
    EXPECT_EQ(afterResume, "010"
                           "010");
    // Once the text has ended, all six buttons are off.
    EXPECT_EQ(buttons(), "000"
                         "000");
    EXPECT_EQ(copy.StartBitBtn->toolTip(), "Start code translation");
}

}  // namespace
}  // namespace tavo::sessions
