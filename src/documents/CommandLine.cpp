/*
 * Applies the start-up parameters to the live timing record, the character selection and the text
 * document. The options after the first parameter are applied from last to first, and then the
 * first is taken as "/H", a file to load, or an error. An invalid parameter sets Invalid and shows
 * the usage text in an error box that ends the program, while help shows it as information.
 * ReadOptionNumber reads malformed option text as 0, which the range checks then refuse.
 */
#include "documents/CommandLine.h"

#include "documents/TextDocument.h"
#include "platform/files/FileSystem.h"
#include "platform/desktop/MessageBoxes.h"
#include "records/CharacterSelection.h"
#include "records/CodeAttributes.h"

#include <limits>

namespace tavo::documents {

using platform::QuotedName;

namespace {

// Four parameters hold a file name and each of the three options once.
constexpr std::size_t kMaxParameters = 4;
constexpr std::size_t kMaxParameterLength = 80;  // [characters] of an option
constexpr int kHelpTopic = 6;
constexpr int kMinCodeSpeed = 3, kMaxCodeSpeed = 50;  // [wpm]
constexpr int kMinTone = 100, kMaxTone = 1000;        // [Hz]

bool isHelp(std::string_view p) { return p == "/H" || p == "/h"; }
bool isNoPause(std::string_view p) { return p == "/N" || p == "/n"; }
bool isSpeed(std::string_view p) { return p.starts_with("/S:") || p.starts_with("/s:"); }
bool isTone(std::string_view p) { return p.starts_with("/T:") || p.starts_with("/t:"); }

// The value of `c` as a digit of `base`, or -1; letters count only in base 16, in either case.
int digitValue(char c, int base)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

const char* const CommandLine::kUsage =
    "     TAVOW filename\n\r     TAVOW /H\n\r     TAVOW filespec /S:nn /T:nnnn /N\n\r\r"
    "/H-This help, /S:nn-Code speed (3-50 wpm), \r\n/T:nnn-Tone (100-1000 Hz), /N-No pause for \r\n"
    "unrecognized characters or extra spaces.";

// Examples: "30" gives 30, "-5" gives -5 and "$1E" gives 30, while "", "+", "$", "12a" and "12 "
// all give 0.
int ReadOptionNumber(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    }
    if (i == text.size())
        return 0;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0)
            return 0;
        value = value * base + digit;
        // Checking after each digit keeps value below sixteen times the int maximum, so the long
        // long cannot overflow; anything above the int maximum reads as 0.
        if (value > std::numeric_limits<int>::max())
            return 0;
    }
    return static_cast<int>(negative ? -value : value);
}

CommandLine::CommandLine(records::TimingState& timing, records::CharacterSelection& selection, TextDocument& document,
                         platform::MessageBoxes& boxes)
    : timing_(timing), selection_(selection), document_(document), boxes_(boxes)
{
}

CommandLine::Outcome CommandLine::ApplyCommandLine(const Parameters& parameters)
{
    const std::size_t count = parameters.size();
    if (count == 0)
        return Outcome::Run;
    if (count > kMaxParameters)
        return invalid("more than " + std::to_string(kMaxParameters) + " parameters");

    bool noPauseSeen = false, speedSeen = false, toneSeen = false;
    // From the last parameter to the first; a stop leaves what later parameters set in force.
    for (std::size_t k = count - 1; k >= 1; --k) {
        const std::string_view p = std::string_view(parameters[k]).substr(0, kMaxParameterLength);
        // The seen flags let through only the last given copy of an option; an earlier copy falls
        // to the repeat branch below.
        if (isNoPause(p) && !noPauseSeen) {
            noPauseSeen = true;
            selection_.NoPauseForUnrecognized = 1;
        } else if (isSpeed(p) && !speedSeen) {
            speedSeen = true;
            const int speed = ReadOptionNumber(p.substr(3));
            if (speed < kMinCodeSpeed || speed > kMaxCodeSpeed)
                return invalid(QuotedName(p) + ": the code speed must be a whole number from 3 to 50 (wpm)");
            // A speed above the character speed is not fatal: the box has been shown, Invalid is
            // set and start-up runs, but the earlier parameters, the file name among them, are
            // left unread.
            if (!CheckCodeSpeedAgainstCharSpeed(speed)) {
                Invalid = QuotedName(p) + ": the code speed of " + std::to_string(speed) +
                          " wpm may not exceed the character speed of " + std::to_string(timing_.Live.CharSpeed) +
                          " wpm";
                return Outcome::Run;
            }
            // The live record takes the new speed, then Update_Code_Attributes gets it along with
            // the unchanged character speed and the DurationsEdited flag.
            timing_.Live.CodeSpeed = static_cast<std::int16_t>(speed);
            records::Update_Code_Attributes(speed, timing_.Live.CharSpeed, timing_.Live, timing_.DurationsEdited);
        } else if (isTone(p) && !toneSeen) {
            toneSeen = true;
            const int tone = ReadOptionNumber(p.substr(3));
            if (tone < kMinTone || tone > kMaxTone)
                return invalid(QuotedName(p) + ": the tone must be a whole number from 100 to 1000 (Hz)");
            timing_.Live.FreqOfTone = static_cast<std::int16_t>(tone);
            records::Update_Code_Attributes(timing_.Live.CodeSpeed, timing_.Live.CharSpeed, timing_.Live,
                                            timing_.DurationsEdited);
        } else if (isNoPause(p) || isSpeed(p) || isTone(p)) {
            return invalid(QuotedName(p) + ": each option may be given once");
        } else {
            return invalid(QuotedName(p) + ": only /S:nn, /T:nnnn and /N may follow the file name");
        }
    }

    const std::string& first = parameters[0];
    // Help counts only as the first parameter; a later "/H" falls to the branch that names the
    // allowed options.
    if (isHelp(first)) {
        HelpRequested = true;
        return ShowCommandLineBox();
    }
    // "/home/me/lesson.txt" is a file; "/HELP" or "/X" is a mistyped option.
    if (first.starts_with('/') && !platform::Exists(first)) {
        const std::string_view option = std::string_view(first).substr(0, kMaxParameterLength);
        if (isNoPause(option) || isSpeed(option) || isTone(option))
            return invalid(QuotedName(first) + ": the file name must come before the options");
        return invalid(QuotedName(first) + ": neither /H nor an existing file");
    }
    // AutoTranslate is set below whether or not the file was read.
    if (!LeaveFileUnread)
        document_.LoadTextFile(first);
    AutoTranslate = true;
    return Outcome::Run;
}

bool CommandLine::CheckCodeSpeedAgainstCharSpeed(int speed)
{
    // Equal speeds pass: a code speed of 20 wpm with a character speed of 20 wpm is allowed, but
    // 21 is not.
    if (timing_.Live.CharSpeed >= speed)
        return true;
    boxes_.error("TAVO's character speed of " + std::to_string(timing_.Live.CharSpeed) + " wpm must be " + "\r\n" +
                 "greater than or equal to the Code Speed.");
    return false;
}

CommandLine::Outcome CommandLine::invalid(std::string why)
{
    Invalid = std::move(why);
    return ShowCommandLineBox();
}

CommandLine::Outcome CommandLine::ShowCommandLineBox()
{
    if (HelpRequested) {
        boxes_.information(std::string("COMMAND-LINE PARAMETERS\n\r\r") + kUsage, kHelpTopic);
        return Outcome::Run;
    }
    boxes_.error(std::string("INVALID COMMAND-LINE PARAMETER\n\r\r") + kUsage, kHelpTopic);
    return Outcome::EndProgram;
}

}  // namespace tavo::documents
