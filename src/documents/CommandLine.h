#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavo::platform {
class MessageBoxes;
}
namespace tavo::records {
struct TimingState;
struct CharacterSelection;
}  // namespace tavo::records

namespace tavo::documents {

class TextDocument;

// The words of a command line after the program's name, as the bytes the system passed: a file name is used
// exactly as given, whether or not it is valid UTF-8.
using Parameters = std::vector<std::string>;

// The start-up command line: a text file to sound at once, with a code speed, a tone and the no-pause
// setting, or "/H" for a usage summary. Each argv word is one parameter (the shell has split and unquoted
// them, so a quoted file name may hold blanks). A Linux path begins with "/", so a first parameter that begins
// with "/" is a file name when it names an existing file, and otherwise "/H" or an invalid parameter.
class CommandLine {
public:
    CommandLine(records::TimingState& timing, records::CharacterSelection& selection, TextDocument& document,
                platform::MessageBoxes& boxes);

    enum class Outcome { Run, EndProgram };
    // Applies the parameters once at start-up. EndProgram follows the invalid-parameter box: start-up then
    // closes the main window.
    Outcome ApplyCommandLine(const Parameters& parameters);

    // True when the code speed `speed` [wpm] does not exceed the character speed; otherwise an error box says so.
    bool CheckCodeSpeedAgainstCharSpeed(int speed);

    bool HelpRequested = false;  // "/H" was accepted: the usage box is an information box
    bool AutoTranslate = false;  // a file name was handled: start-up starts a text run
    // After EndProgram, or after a code speed the character speed refuses (start-up then goes on without a
    // run): which parameter was wrong and why, in plain words (Windows-1252), for a console.
    std::string Invalid;
    // Set before ApplyCommandLine to check the parameters and apply the options without reading the file
    // (a command without a window checks every parameter before it writes anything).
    bool LeaveFileUnread = false;

    // The usage text, shown in the boxes.
    static const char* const kUsage;

private:
    Outcome ShowCommandLineBox();
    Outcome invalid(std::string why);

    records::TimingState& timing_;
    records::CharacterSelection& selection_;
    TextDocument& document_;
    platform::MessageBoxes& boxes_;
};

// An option's number: an optional sign, then decimal digits or "$" and hexadecimal digits; anything else,
// trailing text included, reads as 0.
int ReadOptionNumber(std::string_view text);

}  // namespace tavo::documents
