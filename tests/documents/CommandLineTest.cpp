/*
 * Tests CommandLine::ApplyCommandLine against a table of parameter lists, each applied to fresh
 * timing, selection, view, buffer and fake boxes. For each case they check the outcome, the boxes
 * shown (kind, text and help topic), whether the lesson file's two lines reached the memo, and the
 * code speed, tone, AutoTranslate and no-pause settings left behind. A second test checks
 * ReadOptionNumber on its own.
 */
#include "documents/CommandLine.h"
#include "records/TextBuffer.h"
#include "documents/TextDocument.h"
#include "records/CodeAttributes.h"
#include "records/CharacterSelection.h"
#include "sessions/RenderView.h"
#include "support/FakeBoxes.h"
#include "support/FakeServices.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavo::documents {

using records::TextBuffer;

namespace {

// Words typed as text, as the system passes them: in the file system's encoding.
Parameters ParametersFromText(const QStringList& words)
{
    // The system passes parameters as bytes in the file system's encoding, so each word is
    // converted with QFile::encodeName, as a file name with blanks or other characters would
    // arrive.
    Parameters parameters;
    for (const QString& word : words)
        parameters.push_back(QFile::encodeName(word).toStdString());
    return parameters;
}

const std::string kUsage = CommandLine::kUsage;
const std::string kInvalid = "error: INVALID COMMAND-LINE PARAMETER\n\r\r" + kUsage;
const std::string kHelp = "information: COMMAND-LINE PARAMETERS\n\r\r" + kUsage;
// The case with /S:13 runs, while /S:20 is refused with this box but the program still runs with
// its timing unchanged.
const std::string kTooFast =
    "error: TAVO's character speed of 13 wpm must be \r\ngreater than or equal to the Code Speed.";
const std::string kNoFile = "error: Could not access file \"missing.txt\".\r\nNo such file or directory.";

TEST(CommandLine, AppliesEveryRule)
{
    QTemporaryDir dir;
    // The blank makes sure one parameter naming a file is not split in two.
    const QString lesson = dir.filePath("my lesson.txt");  // a blank inside one parameter
    {
        QFile f(lesson);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Two CRLF-ended lines, so a loaded lesson gives a memo of exactly 2 lines.
        f.write("A B\r\nC\r\n");
    }
    struct Case {
        QStringList params;
        CommandLine::Outcome outcome;
        std::vector<std::string> boxes;
        // The memo line count is expected to be 2 when true and 0 when false.
        bool loaded;     // the file's lines reached the memo
        bool translate;  // AutoTranslate
        int codeSpeed;
        int tone;
        bool noPause;
    };
    using O = CommandLine::Outcome;
    // The values 3 wpm and 600 for the tone are the untouched start-up values. A file must come
    // first: an option alone, or before the file, ends the program. /H is accepted only alone. /S
    // takes 3 to 50, /T takes 100 to 1000, and a repeated option is invalid. Options applied
    // before an invalid one stay in force, as /S:5 then /S:6 shows, leaving 6.
    const Case cases[] = {
        {{}, O::Run, {}, false, false, 3, 600, false},
        {{lesson}, O::Run, {}, true, true, 3, 600, false},
        {{"/h"}, O::Run, {kHelp}, false, false, 3, 600, false},
        {{"/H"}, O::Run, {kHelp}, false, false, 3, 600, false},
        {{"/N"}, O::EndProgram, {kInvalid}, false, false, 3, 600, false},
        {{"/S:20", lesson}, O::EndProgram, {kInvalid}, false, false, 3, 600, false},
        {{"/t:800"}, O::EndProgram, {kInvalid}, false, false, 3, 600, false},
        {{lesson, "/N", "/N"}, O::EndProgram, {kInvalid}, false, false, 3, 600, true},
        {{lesson, "/t:800", "/S:12"}, O::Run, {}, true, true, 12, 800, false},
        {{lesson, "/S:12", "/T:700", "/n"}, O::Run, {}, true, true, 12, 700, true},
        {{lesson, "/S:2"}, O::EndProgram, {kInvalid}, false, false, 3, 600, false},
        {{lesson, "/S:51"}, O::EndProgram, {kInvalid}, false, false, 3, 600, false},
        {{lesson, "/S:3"}, O::Run, {}, true, true, 3, 600, false},
        {{lesson, "/S:13"}, O::Run, {}, true, true, 13, 600, false},
        {{lesson, "/S:20"}, O::Run, {kTooFast}, false, false, 3, 600, false},
        {{lesson, "/S:20", "/T:900"}, O::Run, {kTooFast}, false, false, 3, 900, false},
        {{lesson, "/T:99"}, O::EndProgram, {kInvalid}, false, false, 3, 600, false},
        {{lesson, "/T:1001"}, O::EndProgram, {kInvalid}, false, false, 3, 600, false},
        {{lesson, "/T:100"}, O::Run, {}, true, true, 3, 100, false},
        {{lesson, "/T:1000"}, O::Run, {}, true, true, 3, 1000, false},
        {{lesson, "/S:$0A"}, O::Run, {}, true, true, 10, 600, false},
        {{lesson, "/S:+5"}, O::Run, {}, true, true, 5, 600, false},
        {{lesson, "/S:"}, O::EndProgram, {kInvalid}, false, false, 3, 600, false},
        {{lesson, "/S:10x"}, O::EndProgram, {kInvalid}, false, false, 3, 600, false},
        {{lesson, "/T:1e3"}, O::EndProgram, {kInvalid}, false, false, 3, 600, false},
        {{lesson, "/T:-500"}, O::EndProgram, {kInvalid}, false, false, 3, 600, false},
        {{lesson, "/S:5", "/S:6"}, O::EndProgram, {kInvalid}, false, false, 6, 600, false},
        {{lesson, "/H"}, O::EndProgram, {kInvalid}, false, false, 3, 600, false},
        {{lesson, "/HELP"}, O::EndProgram, {kInvalid}, false, false, 3, 600, false},
        {{lesson, "/N", "/S:5", "/T:500", "/N"}, O::EndProgram, {kInvalid}, false, false, 3, 600, false},
        {{"missing.txt", "/S:5"}, O::Run, {kNoFile}, false, true, 5, 600, false},
        // A first parameter beginning with "/" is a file only when it names one.
        {{"/HELP"}, O::EndProgram, {kInvalid}, false, false, 3, 600, false},
        {{"/X", "/N"}, O::EndProgram, {kInvalid}, false, false, 3, 600, true},
        {{"/"}, O::Run, {"error: Could not access file \"/\".\r\nIs a directory."}, false, true, 3, 600, false},
    };
    for (const Case& c : cases) {
        // The parameters joined with blanks, to name the case in failure messages.
        const std::string name = c.params.join(u' ').toStdString();
        records::TimingState timing;
        records::CharacterSelection selection;
        sessions::RenderView view;
        TextBuffer buffer;
        test::FakeBoxes boxes;
        test::FakeFileDialogs files;
        TextDocument document(view, buffer, boxes, files);
        CommandLine commandLine(timing, selection, document, boxes);

        EXPECT_EQ(commandLine.ApplyCommandLine(ParametersFromText(c.params)), c.outcome) << name;
        std::vector<std::string> shown;
        for (const auto& b : boxes.shown) {
            shown.push_back(b.kind + ": " + b.text);
            // substr(7) drops the "error: " prefix. The too-fast and could-not-access boxes carry
            // help topic 0, and every other box topic 6.
            EXPECT_EQ(b.helpTopic, b.text == kTooFast.substr(7) || b.text.starts_with("Could") ? 0 : 6) << name;
        }
        EXPECT_EQ(shown, c.boxes) << name;
        EXPECT_EQ(view.memoLineCount(), c.loaded ? 2 : 0) << name;
        EXPECT_EQ(commandLine.AutoTranslate, c.translate) << name;
        // HelpRequested holds exactly when the help box is the only box shown.
        EXPECT_EQ(commandLine.HelpRequested, c.boxes == std::vector{kHelp}) << name;
        EXPECT_EQ(timing.Live.CodeSpeed, c.codeSpeed) << name;
        EXPECT_EQ(timing.Live.FreqOfTone, c.tone) << name;
        EXPECT_EQ(selection.NoPauseForUnrecognized, c.noPause ? 1 : 0) << name;
        // Where a case changes the code speed, the word pause must equal Update_Code_Attributes at
        // that speed with character speed 13. So the speed option re-derives the timing rather
        // than only setting CodeSpeed.
        if (c.codeSpeed != 3) {
            records::CodeAttributes derived;
            bool edited = false;
            records::Update_Code_Attributes(c.codeSpeed, 13, derived, edited);
            EXPECT_EQ(timing.Live.PauseBetweenWords, derived.PauseBetweenWords) << name;
        }
    }
}

TEST(CommandLine, ReadsNumbersAsTheOldRuntimeDid)
{
    struct Case {
        const char* text;
        int value;
    };
    // Decimal with an optional sign, or hex after "$" in either case, are read. Everything else
    // reads as 0: an empty text, a bare sign or "$", an inner blank, trailing letters, an
    // exponent, a "0x" prefix, a bad hex digit, or a value too large.
    for (const Case c : {Case{"20", 20}, Case{"+20", 20}, Case{"-20", -20}, Case{"$14", 20}, Case{"$ff", 255},
                         Case{"", 0}, Case{"$", 0}, Case{"-", 0}, Case{"2 0", 0}, Case{"20x", 0}, Case{"1e3", 0},
                         Case{"99999999999", 0}, Case{"0x14", 0}, Case{"$1G", 0}})
        EXPECT_EQ(ReadOptionNumber(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace tavo::documents
