#pragma once

#include "engine/CharacterSender.h"
#include "engine/CodeEngine.h"
#include "records/CharacterSelection.h"
#include "records/CodeAttributes.h"
#include "records/RunState.h"
#include "records/TextBuffer.h"
#include "sessions/KBForm.h"
#include "sessions/KeyboardTestDoubles.h"
#include "sessions/TextRun.h"
#include "support/FakeServices.h"

namespace tavo::sessions::kbtest {

// A text run on virtual time with Options > Keyboard Copy checked, the Keyboard Copy window real and its
// Start and Pause buttons wired to the run as the main window wires them.
struct KeyboardCopyRun {
    KeyboardCopyRun()
    {
        copy.setHooks({[this] { textRun.StartBitBtnClick(RunView::Window::KeyboardCopy); },
                       [this] { textRun.PauseBitBtnClick(RunView::Window::KeyboardCopy); },
                       {}});
        run.KeyboardCopyOn = true;
    }
    ~KeyboardCopyRun() { copy.close(); }
    KeyboardCopyRun(const KeyboardCopyRun&) = delete;
    KeyboardCopyRun& operator=(const KeyboardCopyRun&) = delete;

    test::FakeWorld world;
    records::CodeAttributes timing;
    records::RunState run;
    records::CharacterSelection selection;
    records::TextBuffer buffer;
    ScriptedFonts fonts;
    ScriptedColors colors;
    engine::CodeEngine engine{world.clock, world.pump, world.tone, timing};
    engine::CharacterSender sender{engine, run, selection};
    TKBForm copy{world.services, engine, fonts, colors};
    MainView view{&copy};
    TextRun textRun{view, engine, sender, run, selection, buffer, world.pump};
};

}  // namespace tavo::sessions::kbtest
