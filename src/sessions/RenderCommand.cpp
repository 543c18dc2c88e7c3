#include "sessions/RenderCommand.h"

#include "conditions/BandMixer.h"
#include "conditions/Fist.h"
#include "documents/TextDocument.h"
#include "engine/CharacterSender.h"
#include "engine/CodeEngine.h"
#include "platform/desktop/FileDialogs.h"
#include "platform/files/FileSystem.h"
#include "platform/audio/FileToneOutput.h"
#include "platform/time/InstantEventPump.h"
#include "platform/time/ManualClock.h"
#include "records/TextBuffer.h"
#include "records/UnicodeText.h"
#include "sessions/ConsoleBoxes.h"
#include "sessions/HeadlessCommand.h"
#include "sessions/RenderProgress.h"
#include "sessions/RenderView.h"
#include "sessions/StartupRecords.h"
#include "sessions/TextRun.h"

#include <algorithm>
#include <iomanip>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

namespace tavo::sessions {

namespace {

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

int RenderText(const RenderRequest& request, StartupRecords& records, ConsoleBoxes& boxes, std::ostream& out,
               std::ostream& err, const std::function<bool()>& generate)
{
    RenderView view;
    NoFileDialogs files;
    documents::TextDocument document(view, records.buffer, boxes, files);
    documents::CommandLine commandLine(records.timing, records.selection, document, boxes);
    // The parameters first, the text read below: a text yet to be generated is no file yet, and stands here
    // as a name that cannot be taken for an option.
    commandLine.LeaveFileUnread = true;
    documents::Parameters words = request.text;
    if (request.textIsGenerated && !words.empty())
        words.front() = "generated text";
    const auto outcome = commandLine.ApplyCommandLine(words);
    if (outcome == documents::CommandLine::Outcome::EndProgram || !commandLine.Invalid.empty()) {
        boxes.discard();  // the desktop's box; the console names the parameter instead
        err << ConsoleLine("invalid command line: " + commandLine.Invalid + ".") << '\n' << kTryHelp;
        return kExitUsage;
    }
    if (commandLine.HelpRequested) {
        boxes.discard();
        err << kHeadlessUsage;
        return kExitUsage;
    }
    const auto readText = [&] {
        if (!commandLine.AutoTranslate)
            return false;
        document.LoadTextFile(request.text.front());
        if (boxes.errors() == 0 && view.memoLineCount() == 0)
            boxes.error("Nothing to sound: " + platform::QuotedName(request.text.front()) + " holds no text.");
        boxes.flush(err);
        return boxes.errors() == 0;
    };
    if (!request.textIsGenerated && !readText())
        return kExitFailed;
    // The sound file is opened (as a temporary file beside it) before the practice text is written, so that a
    // sound file that cannot be written leaves the practice text unwritten too.
    platform::ManualClock clock;
    platform::InstantEventPump pump(clock);
    auto opened = platform::FileToneOutput::open(request.out, clock, request.sampleRate);
    if (!opened.output) {
        err << ConsoleLine(opened.error) << '\n';
        return kExitFailed;
    }
    if (generate && !generate())
        return kExitFailed;
    if (request.textIsGenerated && !readText())
        return kExitFailed;
    engine::CodeEngine engine(clock, pump, *opened.output, records.timing.Live);
    // The band: the same mixer as the live sound, and the sender's hand in the engine.
    std::optional<conditions::Fist> fist;
    if (request.conditions) {
        opened.output->setMixer(conditions::MixerFactory(*request.conditions, request.stationWords));
        fist = conditions::MainFist(*request.conditions);
        if (fist)
            engine.setElementTiming(&*fist);
    }
    engine::CharacterSender sender(engine, records.run, records.selection);
    TextRun textRun(view, engine, sender, records.run, records.selection, records.buffer, pump);

    // What the run will sound: at most 300 memo lines of at most 100 characters, each echoed character by
    // character and then its line end.
    const auto memo = view.memoLines();
    const int lines = std::min(static_cast<int>(memo.size()), records::kMaxBufferLines);
    long characters = 0;
    for (int i = 0; i < lines; ++i) {
        const QString& text = memo[static_cast<std::size_t>(i)].text;
        characters += records::CharacterCount(records::LeftCharacters(text, records::kMaxBufferLineLength));
    }
    std::optional<RenderProgress> progress;
    if (request.showProgress) {
        progress.emplace(err, ConsoleName(request.out), characters + lines, RenderProgress::steadySeconds);
        view.setEchoHook([&progress] { progress->step(); });
    }

    const double start = clock.now();
    textRun.Text1Click();
    if (progress)
        progress->done();
    if (const std::string failure = opened.output->finish(); !failure.empty()) {
        err << ConsoleLine(failure) << '\n';
        return kExitFailed;
    }
    out << ConsoleName(request.out) << ": " << duration(platform::programToRealSeconds(clock.now() - start))
        << " of audio, " << characters << " characters in " << lines << " lines";
    if (request.conditions) {
        // As --seed takes it, to make the same file again.
        const std::uint64_t seed = request.conditions->seed;
        const auto number = conditions::SeedNumber(seed);
        out << ", band seed " << (number ? std::to_string(*number) : std::to_string(seed));
    }
    out << '\n';
    return 0;
}

}  // namespace tavo::sessions
