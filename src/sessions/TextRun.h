#pragma once

#include "sessions/DeferredEcho.h"
#include "sessions/RunView.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace tavo::platform {
class EventPump;
}
namespace tavo::engine {
class CodeEngine;
class CharacterSender;
}  // namespace tavo::engine
namespace tavo::records {
struct CharacterSelection;
struct TextBuffer;
struct RunState;
}  // namespace tavo::records

namespace tavo::sessions {

// What a run passed to the senders, up to where it ended or was cancelled: Windows-1252 codes, '\n' after
// each line that it finished. A character passed while a cancel was pending is left out, as the senders sound
// nothing then. Copy scoring grades the Keyboard Copy against it.
struct SentText {
    int run = 0;  // 1 for the program's first run, 0 before any
    std::string codes;
    bool cancelled = false;
    bool ended = false;  // the run has returned, finished or cancelled
    // Sent for copying: Options > Keyboard Copy checked and the Keyboard Copy window open. The main window then
    // kept the text from sight until the copy was scored.
    bool forCopying = false;
};

// The codes after which a run makes no character gap while NoPauseForUnrecognized is set: the control codes 1
// to 13, the punctuation that has no pattern, and every code from 127 up except the paragraph sign 182
// (accented letters included).
inline constexpr std::array<bool, 256> UnrecognizedCharacters = [] {
    std::array<bool, 256> set{};
    for (int c = 1; c <= 13; ++c)
        set[static_cast<std::size_t>(c)] = true;
    for (unsigned char c : {'!', '#', '%', '&', '*', '<', '>', '@', '[', '\\', ']', '^', '`', '|', '}', '~'})
        set[c] = true;
    for (int c = 127; c <= 255; ++c)
        set[static_cast<std::size_t>(c)] = c != 182;
    return set;
}();

// Translate > Text: sounds the memo's text line by line from the text buffer and rebuilds the memo one
// character at a time as each is sounded; with Pause, Start (of the main and the Keyboard Copy window) and
// Cancel, which run nested inside the run's waits.
//
// A run sent for copying (Options > Keyboard Copy checked, as a course lesson checks it, and the Keyboard Copy
// window open) echoes nothing: the memo would show the answers beside the copy window, and Screen Reader Speech
// would say them. The memo stays covered by the blank panel and is rebuilt whole, still covered, when the run
// ends; ShowTextForCopy() uncovers it once the copy has been scored.
class TextRun {
public:
    TextRun(RunView& view, engine::CodeEngine& engine, engine::CharacterSender& sender, records::RunState& run,
            const records::CharacterSelection& selection, records::TextBuffer& buffer, platform::EventPump& pump);

    // Cancel's step for a keyboard translation: called when KeyboardMode is set; it reloads the memo from the
    // scratch file when this Cancel is the first since Translate > Keyboard. False when that file could not be
    // read (it has said so), which ends the Cancel there, before Paused and Cancelled change.
    void setKeyboardRestore(std::function<bool()> restore) { keyboardRestore_ = std::move(restore); }

    // What the latest run sent (the run in progress, during a run).
    const SentText& sentText() const { return sent_; }
    // The copy of the latest run has been scored: when that run was sent for copying and has ended, the main
    // window shows its text (once; later it is the user's to show or hide).
    void ShowTextForCopy();

    // Starts a run and returns when it has finished or was cancelled.
    void Text1Click();
    // Pause in either window; returns when the pause ends.
    void PauseBitBtnClick(RunView::Window window);
    void StartBitBtnClick(RunView::Window window);
    // Ends a run (at the next character boundary), a pause or a keyboard translation, and shows the idle view.
    void CancelBitBtnClick();

    static constexpr const char* kIdleCaption = "TAVO";
    static constexpr const char* kRunCaption = "Translate Text to Code";
    static constexpr const char* kStartHint = "Start code translation";
    static constexpr std::int32_t kLeadInMs = 1500;  // [ms] before the first character when copying

private:
    void TranslateTextBuffer(int n);
    void WaitWhilePaused();
    void send(std::uint8_t code);
    bool gapFollows(std::uint8_t code) const;
    void setAllMenus(bool enabled);
    void setStartAndPause(bool enabled);

    RunView& view_;
    engine::CodeEngine& engine_;
    engine::CharacterSender& sender_;
    records::RunState& run_;
    const records::CharacterSelection& selection_;
    records::TextBuffer& buffer_;
    platform::EventPump& pump_;
    DeferredEcho echo_;  // the memo's echo, shown as each character sounds
    std::function<bool()> keyboardRestore_;
    SentText sent_;
    bool textCovered_ = false;  // the text of a run sent for copying, covered until its copy is scored
};

}  // namespace tavo::sessions
