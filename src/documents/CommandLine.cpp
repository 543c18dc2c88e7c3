#include "documents/CommandLine.h"

#include "documents/TextDocument.h"
#include "documents/TextFile.h"
#include "records/CodeAttributes.h"
#include "platform/MessageBoxes.h"
#include "records/CharacterSelection.h"

#include <limits>

namespace tavo::documents {

namespace {

constexpr qsizetype kMaxParameters = 4;
constexpr qsizetype kMaxParameterLength = 80;  // [characters] of an option
constexpr int kHelpTopic = 6;
constexpr int kMinCodeSpeed = 3, kMaxCodeSpeed = 50;  // [wpm]
constexpr int kMinTone = 100, kMaxTone = 1000;        // [Hz]

bool isHelp(const QString& p)
{
    return p == u"/H" || p == u"/h";
}

bool isNoPause(const QString& p)
{
    return p == u"/N" || p == u"/n";
}

bool isSpeed(const QString& p)
{
    return p.startsWith(u"/S:") || p.startsWith(u"/s:");
}

bool isTone(const QString& p)
{
    return p.startsWith(u"/T:") || p.startsWith(u"/t:");
}

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (base == 16 && u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (base == 16 && u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

}  // namespace

const char* const CommandLine::kUsage =
    "     TAVOW filename\n\r     TAVOW /H\n\r     TAVOW filespec /S:nn /T:nnnn /N\n\r\r"
    "/H-This help, /S:nn-Code speed (3-50 wpm), \r\n/T:nnn-Tone (100-1000 Hz), /N-No pause for \r\n"
    "unrecognized characters or extra spaces.";

int ReadOptionNumber(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    int base = 10;
    if (i < text.size() && text[i] == u'$') {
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
        if (value > std::numeric_limits<int>::max())
            return 0;
    }
    return static_cast<int>(negative ? -value : value);
}

CommandLine::CommandLine(engine::TimingState& timing, selection::CharacterSelection& selection,
                         TextDocument& document, platform::MessageBoxes& boxes)
    : timing_(timing), selection_(selection), document_(document), boxes_(boxes)
{
}

CommandLine::Outcome CommandLine::ApplyCommandLine(const QStringList& parameters)
{
    const qsizetype count = parameters.size();
    if (count == 0)
        return Outcome::Run;
    if (count > kMaxParameters)
        return ShowCommandLineBox();

    bool noPauseSeen = false, speedSeen = false, toneSeen = false;
    // From the last parameter to the first; a stop leaves what later parameters set in force.
    for (qsizetype k = count - 1; k >= 1; --k) {
        const QString p = parameters[k].left(kMaxParameterLength);
        if (isNoPause(p) && !noPauseSeen) {
            noPauseSeen = true;
            selection_.NoPauseForUnrecognized = 1;
        } else if (isSpeed(p) && !speedSeen) {
            speedSeen = true;
            const int speed = ReadOptionNumber(p.mid(3));
            if (speed < kMinCodeSpeed || speed > kMaxCodeSpeed)
                return ShowCommandLineBox();
            if (!CheckCodeSpeedAgainstCharSpeed(speed))
                return Outcome::Run;
            timing_.Live.CodeSpeed = static_cast<std::int16_t>(speed);
            engine::Update_Code_Attributes(speed, timing_.Live.CharSpeed, timing_.Live, timing_.DurationsEdited);
        } else if (isTone(p) && !toneSeen) {
            toneSeen = true;
            const int tone = ReadOptionNumber(p.mid(3));
            if (tone < kMinTone || tone > kMaxTone)
                return ShowCommandLineBox();
            timing_.Live.FreqOfTone = static_cast<std::int16_t>(tone);
            engine::Update_Code_Attributes(timing_.Live.CodeSpeed, timing_.Live.CharSpeed, timing_.Live,
                                           timing_.DurationsEdited);
        } else {
            return ShowCommandLineBox();
        }
    }

    const QString& first = parameters[0];
    if (isHelp(first)) {
        HelpRequested = true;
        return ShowCommandLineBox();
    }
    const QString firstOption = first.left(kMaxParameterLength);
    if (isNoPause(firstOption) || isSpeed(firstOption) || isTone(firstOption))
        return ShowCommandLineBox();
    document_.LoadTextFile(TextToPath(first));
    AutoTranslate = true;
    return Outcome::Run;
}

bool CommandLine::CheckCodeSpeedAgainstCharSpeed(int speed)
{
    if (timing_.Live.CharSpeed >= speed)
        return true;
    boxes_.error("TAVO's character speed of " + std::to_string(timing_.Live.CharSpeed) + " wpm must be " +
                 "\r\n" + "greater than or equal to the Code Speed.");
    return false;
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
