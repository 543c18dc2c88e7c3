#pragma once

namespace tavo::platform {

class Clock;
class EventPump;
class ToneOutput;
class MessageBoxes;
class FileDialogs;
class HelpEngine;
class Shell;
class Printer;

// The outside world as the program's logic sees it. The program binds the real implementations; tests bind
// doubles (virtual clock and pump, recording tone, scripted boxes and dialogs).
struct Services {
    Clock& clock;
    EventPump& pump;
    ToneOutput& tone;
    MessageBoxes& boxes;
    FileDialogs& files;
    HelpEngine& help;
    Shell& shell;
    Printer& printer;
};

}  // namespace tavo::platform
