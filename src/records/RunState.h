#pragma once

namespace tavo::records {

// The flags through which the runs, the character senders and the user's commands talk to each other while
// code sounds. Handlers that run nested inside a wait change what the run does at its next test of a flag.
struct RunState {
    bool Cancelled = false;       // a cancel request; senders sound nothing while it is set
    bool Paused = false;          // the pause loop runs while set
    bool InProsign = false;       // between '<' and '>': no character gaps
    bool KeyboardCopyOn = false;  // Options > Keyboard Copy
    bool TextMode = false;        // Translate > Text is checked
    bool KeyboardMode = false;    // Translate > Keyboard is checked: typed keys are sounded
};

}  // namespace tavo::records
