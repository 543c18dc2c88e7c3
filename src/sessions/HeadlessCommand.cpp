#include "sessions/HeadlessCommand.h"

#include "conditions/BandMixer.h"
#include "conditions/ConditionsSettings.h"
#include "platform/files/UserSettings.h"

#include "documents/HeadlessArguments.h"
#include "platform/files/FileSystem.h"
#include "platform/audio/FileToneOutput.h"
#include "platform/desktop/QtHelpEngine.h"
#include "platform/files/ReplacingFile.h"
#include "platform/files/UserSettings.h"
#include "selection/RandomSource.h"
#include "sessions/ConsoleBoxes.h"
#include "sessions/GenerateCommand.h"
#include "sessions/RenderCommand.h"
#include "sessions/ScoreCommand.h"
#include "sessions/StartupRecords.h"

#include <unistd.h>

#include <iostream>

namespace tavo::sessions {

const char* const kHeadlessUsage =
    "Usage:\n"
    "  tavow [FILE [/S:nn] [/T:nnnn] [/N]]\n"
    "      Open the window and sound FILE at once: code speed nn (3-50 wpm), tone nnnn (100-1000 Hz),\n"
    "      no pause after unrecognized characters.\n"
    "  tavow /H\n"
    "      Open the window with this command line's summary in a box.\n"
    "  tavow --generate OUT [--seed N]\n"
    "      Write a page of practice groups, as File > New makes it, to the text file OUT. The seed N\n"
    "      (0-4294967295, or 0x and hexadecimal digits) makes the same page again; without it the time of\n"
    "      day seeds the generator.\n"
    "  tavow --generate OUT --lesson N [--seed N] [--minutes M]\n"
    "      Write the practice text of lesson N of the course (Train > Course) to OUT, as the lesson would\n"
    "      sound it: five-character groups of the lesson's characters, the new one and the weakest of the\n"
    "      copy history favoured, lasting M minutes (1-120, default the course's, 5) at the speeds of the\n"
    "      options file. The same seed makes the same text as the lesson window shows with it.\n"
    "  tavow --render OUT FILE [/S:nn] [/T:nnnn] [/N] [--rate HZ]\n"
    "      Sound FILE into the sound file OUT with no window: .wav, .flac, .ogg or .mp3, as this system can\n"
    "      write them, at 48000 Hz unless --rate gives another rate (8000-384000).\n"
    "  tavow --generate TEXT [--seed N] --render SOUND [/S:nn] [/T:nnnn] [/N] [--rate HZ]\n"
    "      Both in one go: the practice text is written to TEXT, then sounded into SOUND.\n"
    "  Band conditions for --render (any of them, in any order):\n"
    "      --snr DB            noise at this signal-to-noise ratio in the receiver's band (-10 to +30)\n"
    "      --bandwidth HZ      the receiver filter's bandwidth around the tone (100-2400, default 500)\n"
    "      --qsb RATE,DEPTH    fading: swings a second (0.05-2 Hz), depth (0-30 dB)\n"
    "      --qrn RATE[,LEVEL]  static: crashes a minute (1-600), loudness against the tone (-20 to +20 dB)\n"
    "      --qrm N             N other stations (1-3) near the tone\n"
    "      --fist JITTER[,WEIGHT] | straight-key | bug\n"
    "                          the sender's hand: element jitter (0-50 %), dah weight (2-4.5 dits)\n"
    "      --conditions        start from the settings of the Band Conditions window\n"
    "      --seed N            the same band again (and with --generate the same text); without it a new one\n"
    "  tavow --score SENT COPY [--json]\n"
    "      Score the copy in the text file COPY, typed elsewhere (a paper copy typed in later), against the\n"
    "      text file SENT, as the Copy Score window scores a copy: the totals, the accuracy and each character\n"
    "      sent; with --json, as one JSON object. The copy history is not changed.\n"
    "  tavow --decode FILE [--pitch HZ] [--json]\n"
    "      Read the Morse in the sound file FILE (a recording of a key, an oscillator or a receiver: .wav,\n"
    "      .flac, .ogg, .mp3, any rate and channels) and print the text; --pitch looks for the tone near HZ\n"
    "      (200-1200) instead of anywhere in that range; with --json, one JSON object: the text, each\n"
    "      character's time and pitch, the speed and the figures of the sender's fist.\n"
    "  tavow --help\n"
    "      This summary, and where the help file was found.\n"
    "The options beginning with -- may stand anywhere, also as --rate=HZ. An output file is replaced only\n"
    "once it is complete. Exit status: 0 done, 1 a file could not be read or written (or a copy too far from\n"
    "its text to be scored), 2 a wrong parameter.\n"
    "Example: tavow --generate lesson.txt --seed 7 --render lesson.mp3 /S:12 /T:700\n"
    "         tavow --render noisy.wav lesson.txt --snr 6 --qsb 0.3,12 --qrm 2 --fist bug --seed 1\n";

const char* const kTryHelp = "Try \"tavow --help\" for the usage.\n";

namespace {

// Two outputs on one file, or an output on the text it sounds, would lose a file: refused before anything is
// written. The message, or "".
std::string clash(const documents::HeadlessRequest& request)
{
    if (!request.renderOut)
        return {};
    const std::string& sound = *request.renderOut;
    if (request.generateOut && platform::SameFile(sound, *request.generateOut))
        return "Cannot write " + platform::QuotedName(sound) + ": --generate writes the text to that file.";
    if (!request.text.empty() && platform::SameFile(sound, request.text.front()))
        return "Cannot write " + platform::QuotedName(sound) + ": it is the text file to be sounded.";
    return {};
}

}  // namespace

bool IsHeadlessCommand(const documents::Parameters& words) { return documents::IsHeadless(words); }

int RunHeadlessCommand(const documents::Parameters& words, std::ostream& out, std::ostream& err, bool errIsTerminal,
                       const LessonTextMaker& lessons, const StationWords& stationWords)
{
    const documents::HeadlessParse parse = documents::ParseHeadless(words);
    if (!parse.error.empty()) {
        err << ConsoleLine(parse.error + ".") << '\n' << kTryHelp;
        return kExitUsage;
    }
    const documents::HeadlessRequest& request = parse.request;
    if (request.help) {
        out << kHeadlessUsage;
        // Where the help window will look: the first thing to know when it says it has no help file.
        const auto helpFile = platform::HelpFile::locate(QStringLiteral("tavow.hlp"));
        out << "Help file: " << (helpFile ? helpFile->toStdString() : std::string("tavow.hlp not found")) << '\n';
        return 0;
    }
    // Scoring needs neither the options file nor the selection: it reads two texts and nothing else.
    if (request.scoreSent)
        return ScoreCopyFiles(*request.scoreSent, request.scoreCopy, request.json, out, err);
    if (const std::string problem = clash(request); !problem.empty()) {
        err << ConsoleLine(problem) << '\n';
        return kExitUsage;
    }
    // A sound file this system cannot write is known before the text is generated.
    if (request.renderOut)
        if (const std::string problem = platform::FileToneOutput::check(*request.renderOut, request.sampleRate);
            !problem.empty()) {
            err << ConsoleLine(problem) << '\n';
            return kExitFailed;
        }

    ConsoleBoxes boxes;
    StartupRecords records = LoadStartupRecords(boxes);
    boxes.flush(err);
    const std::uint32_t seed = request.seed.value_or(selection::SeedFromTimeOfDay(selection::CurrentTimeOfDay()));
    // A lesson's text is made before anything is written: a lesson or minutes it cannot meet is a wrong
    // parameter.
    LessonTextResult lesson;
    if (request.lesson) {
        if (!lessons) {
            err << ConsoleLine("\"--lesson\": this program has no course.") << '\n';
            return kExitUsage;
        }
        lesson = lessons(request, seed, records);
        if (!lesson.messages.empty())
            err << ConsoleLine(lesson.messages) << '\n';
        if (!lesson.wrongParameter.empty()) {
            err << ConsoleLine(lesson.wrongParameter) << '\n' << kTryHelp;
            return kExitUsage;
        }
    }
    const auto generate = [&]() -> bool {
        if (!request.generateOut)
            return true;
        const bool written = request.lesson ? WriteGeneratedLines(*request.generateOut, lesson.lines, boxes)
                                            : GeneratePracticeText(*request.generateOut, seed, records, boxes);
        if (!written) {
            boxes.flush(err);
            return false;
        }
        out << ConsoleName(*request.generateOut) << ": "
            << (request.lesson ? lesson.summary : std::string("practice text")) << ", seed " << seed << '\n';
        return true;
    };
    if (!request.renderOut)
        return generate() ? 0 : kExitFailed;
    // The render checks its parameters, and reads a text of the user's own, before the practice text is
    // written: a chained command that cannot finish writes nothing.
    const bool textIsGenerated = request.generateOut && platform::SameFile(request.text.front(), *request.generateOut);
    RenderRequest render{*request.renderOut, request.text, request.sampleRate, errIsTerminal, textIsGenerated, {}, {}};
    if (request.savedConditions || !request.conditionChanges.empty()) {
        conditions::BandConditions band;
        if (request.savedConditions) {
            // A damaged saved record turns everything off, with one message, and the render goes on.
            const auto settings = platform::OpenUserSettings();
            if (const std::string problem = platform::TakeUserSettingsProblem(); !problem.empty())
                err << ConsoleLine(problem) << '\n';
            conditions::LoadedConditions saved = conditions::LoadBandConditions(*settings);
            if (!saved.message.empty())
                err << ConsoleLine(saved.message) << '\n';
            band = saved.conditions;
        }
        for (const auto& change : request.conditionChanges)
            change(band);
        // --seed N gives the band a seed of its own that is never 0 (0 would ask for a fresh one).
        band.seed = request.seed ? (std::uint64_t{1} << 32) | *request.seed : 0;
        if (band.anyOn()) {
            render.conditions = conditions::FixedSeed(band);
            if (stationWords && band.interference.on)
                render.stationWords = stationWords();
        }
    }
    return RenderText(render, records, boxes, out, err, generate);
}

int RunHeadlessCommand(const documents::Parameters& words, const LessonTextMaker& lessons,
                       const StationWords& stationWords)
{
    // A render stopped with Ctrl-C (or by a shutdown, or a closed terminal) must not leave a temporary file of
    // up to gigabytes beside its sound file.
    platform::ReplacingFile::RemoveTemporaryFilesOnSignals();
    return RunHeadlessCommand(words, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1, lessons, stationWords);
}

}  // namespace tavo::sessions
