#pragma once

#include "documents/TextFile.h"

namespace tavo::platform {
class MessageBoxes;
}
namespace tavo::engine {
class CharacterSender;
}
namespace tavo::records {
struct CharacterSelection;
struct RunState;
}  // namespace tavo::records
namespace tavo::documents {
class DocumentView;
}

namespace tavo::sessions {

class RunView;

// Translate > Keyboard: each key typed into the main memo is sounded as it is typed. On entry the memo's text
// is put aside in the scratch file "TAVOW.TMP" in the current directory and the memo is emptied for typing;
// the first Cancel afterwards puts the text back.
//
// A key is sounded inside the memo's key event, before the memo inserts it. The sounding dispatches events, so
// a key typed while an earlier character sounds is sounded completely inside that character's wait, and then
// the earlier character goes on. No keys are queued.
class KeyboardTranslation {
public:
    KeyboardTranslation(RunView& view, documents::DocumentView& memo, records::RunState& run,
                        const records::CharacterSelection& selection, engine::CharacterSender& sender,
                        platform::MessageBoxes& boxes);

    void Keyboard1Click();
    // The main memo's key event, with the Windows-1252 code of the typed character.
    void Memo1KeyPress(char key);
    // Cancel's step for a keyboard translation: reloads the memo from the scratch file when this is the first
    // Cancel since Translate > Keyboard put the text aside. False, after an error box, when the file could not
    // be read; the Cancel then ends before it changes Paused and Cancelled.
    bool CancelRestore();

    static constexpr const char* kCaption = "Translate Text to Code from Keyboard";

private:
    bool saveScratch();

    RunView& view_;
    documents::DocumentView& memo_;
    records::RunState& run_;
    const records::CharacterSelection& selection_;
    engine::CharacterSender& sender_;
    platform::MessageBoxes& boxes_;
    bool restorePending_ = false;  // the text was put aside and no Cancel has put it back yet
};

}  // namespace tavo::sessions
