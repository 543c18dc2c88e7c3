#pragma once

#include <QString>
#include <QStringList>

namespace tavo::platform {
class MessageBoxes;
}
namespace tavo::engine {
struct TimingState;
}
namespace tavo::selection {
struct CharacterSelection;
}

namespace tavo::documents {

class TextDocument;

// The start-up command line: a text file to sound at once, with a code speed, a tone and the no-pause
// setting, or "/H" for a usage summary. Each argv word is one parameter (the shell has split and unquoted
// them, so a quoted file name may hold blanks). A Linux path begins with "/", so the first parameter is a file
// name unless it is spelled exactly as an option.
class CommandLine {
public:
    CommandLine(engine::TimingState& timing, selection::CharacterSelection& selection, TextDocument& document,
                platform::MessageBoxes& boxes);

    enum class Outcome { Run, EndProgram };
    // Applies the parameters (the words after the program's name) once at start-up. EndProgram follows the
    // invalid-parameter box: start-up then closes the main window.
    Outcome ApplyCommandLine(const QStringList& parameters);

    // True when the code speed `speed` [wpm] does not exceed the character speed; otherwise an error box says so.
    bool CheckCodeSpeedAgainstCharSpeed(int speed);

    bool HelpRequested = false;  // "/H" was accepted: the usage box is an information box
    bool AutoTranslate = false;  // a file name was handled: start-up starts a text run

    // The usage text, shown in the boxes and by "tavow --help".
    static const char* const kUsage;

private:
    Outcome ShowCommandLineBox();

    engine::TimingState& timing_;
    selection::CharacterSelection& selection_;
    TextDocument& document_;
    platform::MessageBoxes& boxes_;
};

// An option's number: an optional sign, then decimal digits or "$" and hexadecimal digits; anything else,
// trailing text included, reads as 0.
int ReadOptionNumber(const QString& text);

}  // namespace tavo::documents
