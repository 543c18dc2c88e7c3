#include "sessions/RenderCommand.h"

#include "documents/CommandLine.h"
#include "records/TextBuffer.h"
#include "documents/TextDocument.h"
#include "documents/TextFile.h"
#include "records/UnicodeText.h"
#include "engine/CharacterSender.h"
#include "records/CodeAttributes.h"
#include "engine/CodeEngine.h"
#include "platform/Cp1252.h"
#include "platform/FileDialogs.h"
#include "platform/FileToneOutput.h"
#include "platform/InstantEventPump.h"
#include "platform/ManualClock.h"
#include "platform/MessageBoxes.h"
#include "platform/QtHelpEngine.h"
#include "records/CharacterSelection.h"
#include "sessions/RenderView.h"
#include "records/RunState.h"
#include "sessions/TextRun.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace tavo::sessions {

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kMinRate = 8000, kMaxRate = 384000;  // [Hz]

const char* const kHelp =
    "Usage:\n"
    "  tavow [FILE [/S:nn] [/T:nnnn] [/N]]   sound FILE at start-up: code speed nn (3-50 wpm), tone nnnn\n"
    "                                        (100-1000 Hz), no pause for unrecognized characters\n"
    "  tavow /H                              show the command-line summary in a box\n"
    "  tavow --render OUT FILE [/S:nn] [/T:nnnn] [/N] [--rate HZ]\n"
    "                                        sound FILE into the sound file OUT (.wav, .flac, .ogg, .mp3 where\n"
    "                                        available; 48000 Hz unless --rate says otherwise), with no window\n"
    "  tavow --help                          this summary\n";

// A box's text as terminal lines: its line breaks (CR LF, LF CR, CR or LF) become LF, in UTF-8.
std::string terminalText(const std::string& boxText)
{
    QString text = platform::toQString(boxText);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text.toStdString();
}

// The message boxes of a run without a screen: every message goes to the error stream.
class ConsoleBoxes : public platform::MessageBoxes {
public:
    explicit ConsoleBoxes(std::ostream& err) : err_(err) {}
    void error(const std::string& text, int) override
    {
        ++errors;
        err_ << terminalText(text) << '\n';
    }
    void information(const std::string& text, int) override { err_ << terminalText(text) << '\n'; }
    platform::Answer confirm(const std::string& text, int) override
    {
        err_ << terminalText(text) << '\n';
        return platform::Answer::Cancel;
    }
    void beep() override {}

    int errors = 0;

private:
    std::ostream& err_;
};

// Nobody can answer a file dialog here.
class NoFileDialogs : public platform::FileDialogs {
public:
    std::optional<std::string> openFileName(const platform::FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> saveFileName(const platform::FileDialogRequest&) override { return std::nullopt; }
};

std::string duration(double seconds)
{
    std::ostringstream s;
    const auto minutes = static_cast<long>(seconds / 60);
    s << minutes << ':' << std::setw(4) << std::setfill('0') << std::fixed << std::setprecision(1)
      << seconds - 60.0 * static_cast<double>(minutes);
    return s.str();
}

}  // namespace

bool IsRenderCommand(const QStringList& arguments)
{
    return arguments.size() >= 2 && (arguments[1] == u"--render" || arguments[1] == u"--help");
}

QStringList ArgumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

int RunRenderCommand(const QStringList& arguments)
{
    return RunRenderCommand(arguments, std::cout, std::cerr);
}

int RunRenderCommand(const QStringList& arguments, std::ostream& out, std::ostream& err)
{
    if (arguments.value(1) == u"--help") {
        out << kHelp;
        const auto helpFile = platform::HelpFile::locate(QStringLiteral("tavow.hlp"));
        out << "\nHelp file: " << (helpFile ? helpFile->toStdString() : std::string("tavow.hlp not found")) << '\n';
        return 0;
    }
    QStringList rest = arguments.mid(2);
    int rate = platform::FileToneOutput::kDefaultSampleRate;
    if (const qsizetype at = rest.indexOf(u"--rate"); at >= 0) {
        bool ok = false;
        rate = rest.value(at + 1).toInt(&ok);
        if (!ok || rate < kMinRate || rate > kMaxRate) {
            err << "--rate needs a sample rate from " << kMinRate << " to " << kMaxRate << " Hz.\n";
            return kExitUsage;
        }
        rest.remove(at, 2);
    }
    if (rest.size() < 2) {
        err << kHelp;
        return kExitUsage;
    }
    const std::string outPath = documents::TextToPath(rest[0]);

    // The start-up values of the records, then the command line as start-up applies it.
    engine::TimingState timing;
    selection::CharacterSelection selection;
    RunState run;
    documents::TextBuffer buffer;
    RenderView view;
    ConsoleBoxes boxes(err);
    NoFileDialogs files;
    documents::TextDocument document(view, buffer, boxes, files);
    documents::CommandLine commandLine(timing, selection, document, boxes);
    const auto outcome = commandLine.ApplyCommandLine(rest.mid(1));
    if (outcome == documents::CommandLine::Outcome::EndProgram || commandLine.HelpRequested)
        return kExitUsage;
    if (boxes.errors > 0 || !commandLine.AutoTranslate)
        return kExitFailed;

    platform::ManualClock clock;
    platform::InstantEventPump pump(clock);
    auto opened = platform::FileToneOutput::open(outPath, clock, rate);
    if (!opened.output) {
        err << terminalText(opened.error) << '\n';
        return kExitFailed;
    }
    engine::CodeEngine engine(clock, pump, *opened.output, timing.Live);
    engine::CharacterSender sender(engine, run, selection);
    TextRun textRun(view, engine, sender, run, selection, buffer, pump);

    const int lines = std::min(view.memoLineCount(), documents::kMaxBufferLines);
    const double start = clock.now();
    textRun.Text1Click();
    if (const std::string failure = opened.output->finish(); !failure.empty()) {
        err << terminalText(failure) << '\n';
        return kExitFailed;
    }

    long characters = 0;
    for (int i = 0; i < lines; ++i)
        characters += documents::CharacterCount(documents::BufferLineText(buffer, i));
    out << rest[0].toStdString() << ": " << duration(platform::programToRealSeconds(clock.now() - start))
        << " of audio, " << characters << " characters in " << lines << " lines\n";
    return 0;
}

}  // namespace tavo::sessions
