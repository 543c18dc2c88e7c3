/*
 * Tests RunHeadlessCommand as a whole: each test builds its input files in a fresh temporary
 * folder that it makes current, runs the command with in-memory output and error streams (or, for
 * signals, as a separate process), and checks the exit status, the exact messages and the folder's
 * contents afterwards. create and entriesOf work as a pair: create lays down the Given entries,
 * and entriesOf reads the folder back into a map of names and contents. In that map a sound file
 * becomes kSound, so encoder output never has to match byte for byte. Other tests check the
 * --score JSON, the decoded timing of each sound format, the --generate page against File > New,
 * and the one-line progress display.
 */
#include "sessions/HeadlessCommand.h"

#include "documents/CommandLine.h"
#include "documents/TextDocument.h"
#include "engine/CodeEngine.h"
#include "platform/time/Clock.h"
#include "platform/audio/FileToneOutput.h"
#include "platform/audio/KeyingMeter.h"
#include "records/CodeAttributes.h"
#include "selection/NewText.h"
#include "selection/RandomSource.h"
#include "sessions/RenderProgress.h"
#include "sessions/RenderView.h"
#include "sessions/StartupRecords.h"
#include "support/FakeBoxes.h"
#include "support/FakeServices.h"
#include "support/PipeWithoutWriter.h"
#include "support/SoundFile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <dirent.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace tavo::sessions {
namespace {

using documents::Parameters;

// What a directory holds, entry by entry (hidden ones too, so a temporary file left behind shows): a regular
// file as its bytes, a sound file libsndfile reads back with samples in it as kSound, a folder as kFolder, a
// link as "-> target".
const std::string kSound = "<sound file>";
const std::string kFolder = "<folder>";

// Opens the file for reading with libsndfile and counts it as sound only when the header also
// reports at least one frame, so an empty or header-only sound file falls through to be compared
// by its bytes.
bool isSoundFile(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return false;
    sf_close(file);
    return info.frames > 0;
}

// Returns one map entry per name in the folder, kept sorted by std::map, so two listings compare
// equal exactly when they hold the same names with the same contents. A folder that cannot be
// opened gives an empty map, and subfolders are not descended into.
std::map<std::string, std::string> entriesOf(const std::string& folder)
{
    std::map<std::string, std::string> entries;
    DIR* d = ::opendir(folder.c_str());
    if (d == nullptr)
        return entries;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        // Only the self and parent entries are skipped; nothing else is filtered out.
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        // lstat rather than stat, so a link is listed as a link and not as what it points to; a
        // link to the text or to /dev/zero is never opened here.
        struct stat s {};
        ::lstat(path.c_str(), &s);
        if (S_ISDIR(s.st_mode)) {
            entries[name] = kFolder;
        } else if (S_ISLNK(s.st_mode)) {
            // readlink does not terminate its result and returns -1 on failure. The count is
            // clamped at 0 and used as the length, so a failed read gives only the arrow, and a
            // target is cut at 255 bytes.
            char target[256] = {};
            entries[name] = "-> " + std::string(target, static_cast<std::size_t>(std::max<ssize_t>(
                                                            0, ::readlink(path.c_str(), target, 255))));
        } else if (isSoundFile(path)) {
            entries[name] = kSound;
        } else {
            // Any other file, including one libsndfile could not read, is kept as its raw bytes,
            // which lets a case expect "old" or the text's exact bytes.
            std::ifstream in(path, std::ios::binary);
            entries[name] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    ::closedir(d);
    return entries;
}

// A file that exists before the command runs.
struct Given {
    // Kind decides how create makes the entry; a ReadOnlyFile is written like a File and then set
    // to mode 0444.
    enum Kind { File, ReadOnlyFile, Folder, Link } kind;
    std::string name;
    std::string content;  // a file's bytes, or a link's target
};

// Shorthand for the common case of a writable file, so the case table can write file(name, bytes).
Given file(std::string name, std::string content) { return {Given::File, std::move(name), std::move(content)}; }

// Makes the entry for g in the current folder, which is the fresh folder while a case runs. A Link
// must be made or the test stops, since symlink's result is asserted.
void create(const Given& g)
{
    switch (g.kind) {
    case Given::Folder: ::mkdir(g.name.c_str(), 0755); return;
    case Given::Link: ASSERT_EQ(::symlink(g.content.c_str(), g.name.c_str()), 0); return;
    case Given::File:
    case Given::ReadOnlyFile:
        // The temporary stream is flushed and closed at the end of this statement, before chmod
        // makes the file read-only, so the write itself is never refused.
        std::ofstream(g.name, std::ios::binary) << g.content;
        if (g.kind == Given::ReadOnlyFile)
            ::chmod(g.name.c_str(), 0444);
        return;
    }
}

// Runs in a fresh folder of its own, which it makes the current one.
class InFreshFolder {
public:
    // previous_ is initialised first because it is declared first, so the old current path is
    // saved before the switch; every relative name a case uses then lands in dir_.
    InFreshFolder() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    // Regular files and links are unlinked one by one before QTemporaryDir removes what is left.
    // The current folder is set back in the body, before the members are destroyed, so dir_ is no
    // longer current when it is removed.
    ~InFreshFolder()
    {
        // Names that are not UTF-8 are beyond QTemporaryDir: they go by their bytes.
        for (const auto& [name, content] : entriesOf(path()))
            if (content != kFolder)
                ::unlink((path() + "/" + name).c_str());
        QDir::setCurrent(previous_);
    }
    // The absolute path of the folder, used to list it and to fill in {dir} in arguments and
    // expected messages.
    std::string path() const { return dir_.path().toStdString(); }

private:
    QString previous_;
    QTemporaryDir dir_;
};

// Replaces every occurrence of the {dir} marker with folder; 5 is the marker's length. For example
// "x {dir}/a" with folder "/tmp/q" becomes "x /tmp/q/a".
std::string replaced(std::string text, const std::string& folder)
{
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;)
        text.replace(at, 5, folder);
    return text;
}

// The text most cases sound: five characters on one line ended by CR LF, which the summaries
// report as 5 characters in 1 lines.
const std::string kLesson = "PARIS\r\n";
// The hint that follows most command-line errors in the table; errors about files end without it.
const std::string kTry = "Try \"tavow --help\" for the usage.\n";
const std::string kLowRate = "--rate=8000";  // small sound files keep the table quick

// Every bad input the headless commands meet, with the message each gives (exactly, or its beginning where
// the wording is libsndfile's), its exit status, and every file on disk afterwards, byte for byte.
TEST(HeadlessCommand, MeetsEveryBadInputWithItsMessageAndLosesNoFile)
{
    // One row of the table: the files laid down, the arguments, and everything that must hold
    // afterwards. In these rows status 0 is success, 1 a file that could not be read or written,
    // and 2 a command line or target that was refused.
    struct Case {
        const char* name;
        std::vector<Given> given;
        Parameters args;
        int status;
        std::string err;  // "{dir}" stands for the folder the command runs in
        // Every entry the folder must hold afterwards, compared as a whole, so an extra entry such
        // as a leftover temporary file fails the case.
        std::map<std::string, std::string> after;
        std::string outHas;      // a part of the summary; nothing is printed on `out` when empty
        long sizeLimit = 0;      // [bytes] a file may grow to: a full disk
        bool errPrefix = false;  // `err` is only the message's beginning
        // Set on rows that need MP3 encoding; such a row is skipped when sf_format_check below
        // finds no MP3 support.
        bool needsMp3 = false;
    };
    // The folder after a successful render of lesson.txt: the text unchanged and a readable sound
    // file beside it.
    const std::map<std::string, std::string> lessonAndSound{{"lesson.txt", kLesson}, {"out.wav", kSound}};
    // Builds the exact message for a refused start-up command line. For example invalid("more than
    // 4 parameters") gives the fixed prefix, that reason, a full stop, a newline and kTry.
    const auto invalid = [](const std::string& why) { return "tavow: invalid command line: " + why + ".\n" + kTry; };
    // Appends words to a render of lesson.txt into out.wav at the low rate. For example
    // withLesson({"/N"}) gives --render out.wav --rate=8000 lesson.txt /N.
    const auto withLesson = [](Parameters words) {
        Parameters args{"--render", "out.wav", kLowRate, "lesson.txt"};
        args.insert(args.end(), words.begin(), words.end());
        return args;
    };
    // Rows that render pass /S:13 and the low rate to keep the sound short. The counts in outHas
    // are what the summary must report: CR, LF and CR LF each end one line, bytes after Ctrl-Z are
    // not counted, and the 10 MB line is reported as 100 characters.
    const std::vector<Case> cases = {
        // The text to sound.
        {"an empty file",
         {file("empty.txt", "")},
         {"--render", "out.wav", "empty.txt"},
         1,
         "tavow: Nothing to sound: \"empty.txt\" holds no text.\n",
         {{"empty.txt", ""}},
         ""},
        {"a binary file",
         {file("bin", std::string("\x7F"
                                  "ELF\x00\x01\xFF\xFE PA\x80\x1B",
                                  13))},
         {"--render", "out.wav", kLowRate, "bin", "/S:13"},
         0,
         "",
         {{"bin", std::string("\x7F"
                              "ELF\x00\x01\xFF\xFE PA\x80\x1B",
                              13)},
          {"out.wav", kSound}},
         "13 characters in 1 lines"},
        {"one 10 MB line",
         {file("long.txt", std::string(10'000'000, 'E'))},
         {"--render", "out.wav", kLowRate, "long.txt", "/S:13"},
         0,
         "",
         {{"long.txt", std::string(10'000'000, 'E')}, {"out.wav", kSound}},
         "100 characters in 1 lines"},
        {"NUL bytes",
         {file("nul.txt", std::string("PA\0RIS", 6))},
         {"--render", "out.wav", kLowRate, "nul.txt", "/S:13"},
         0,
         "",
         {{"nul.txt", std::string("PA\0RIS", 6)}, {"out.wav", kSound}},
         "6 characters in 1 lines"},
        {"invalid UTF-8 is read as Windows-1252",
         {file("bad.txt", "caf\xE9 \xC3")},
         {"--render", "out.wav", kLowRate, "bad.txt", "/S:13"},
         0,
         "",
         {{"bad.txt", "caf\xE9 \xC3"}, {"out.wav", kSound}},
         "6 characters in 1 lines"},
        {"CR-only line ends",
         {file("cr.txt", "E\rT\rE")},
         {"--render", "out.wav", kLowRate, "cr.txt", "/S:13"},
         0,
         "",
         {{"cr.txt", "E\rT\rE"}, {"out.wav", kSound}},
         "3 characters in 3 lines"},
        {"LF-only line ends",
         {file("lf.txt", "E\nT\n")},
         {"--render", "out.wav", kLowRate, "lf.txt", "/S:13"},
         0,
         "",
         {{"lf.txt", "E\nT\n"}, {"out.wav", kSound}},
         "2 characters in 2 lines"},
        {"mixed line ends",
         {file("mixed.txt", "E\r\nT\nE\rT")},
         {"--render", "out.wav", kLowRate, "mixed.txt", "/S:13"},
         0,
         "",
         {{"mixed.txt", "E\r\nT\nE\rT"}, {"out.wav", kSound}},
         "4 characters in 4 lines"},
        {"Ctrl-Z ends the text",
         {file("z.txt", "E\r\nT\x1AMORE\r\n")},
         {"--render", "out.wav", kLowRate, "z.txt", "/S:13"},
         0,
         "",
         {{"z.txt", "E\r\nT\x1AMORE\r\n"}, {"out.wav", kSound}},
         "2 characters in 2 lines"},
        {"a folder as the text",
         {{Given::Folder, "d", ""}},
         {"--render", "out.wav", "d"},
         1,
         "tavow: Could not access file \"d\". Is a directory.\n",
         {{"d", kFolder}},
         ""},
        {"a missing text",
         {},
         {"--render", "out.wav", "none.txt"},
         1,
         "tavow: Could not access file \"none.txt\". No such file or directory.\n",
         {},
         ""},
        {"a device as the text",
         {},
         {"--render", "out.wav", "/dev/zero"},
         1,
         "tavow: Could not access file \"/dev/zero\". It is a device, not a text file.\n",
         {},
         ""},
        {"a text whose name is not UTF-8",
         {file("l\xE9sson.txt", kLesson)},
         {"--render", "out.wav", kLowRate, "l\xE9sson.txt"},
         0,
         "",
         {{"l\xE9sson.txt", kLesson}, {"out.wav", kSound}},
         "5 characters in 1 lines"},
        {"a missing name that is not UTF-8",
         {},
         {"--render", "out.wav", "l\xE9sson.txt"},
         1,
         "tavow: Could not access file \"l\\xE9sson.txt\". No such file or directory.\n",
         {},
         ""},
        {"a path beginning with /",
         {file("lesson.txt", kLesson)},
         {"--render", "out.wav", kLowRate, "{dir}/lesson.txt"},
         0,
         "",
         lessonAndSound,
         "5 characters in 1 lines"},

        // The sound file.
        {"OUT a folder",
         {file("lesson.txt", kLesson), {Given::Folder, "out.wav", ""}},
         withLesson({}),
         1,
         "tavow: Cannot write \"out.wav\". Is a directory.\n",
         {{"lesson.txt", kLesson}, {"out.wav", kFolder}},
         ""},
        {"OUT read-only",
         {file("lesson.txt", kLesson), {Given::ReadOnlyFile, "out.wav", "old"}},
         withLesson({}),
         1,
         "tavow: Cannot write \"out.wav\". The file is read-only.\n",
         {{"lesson.txt", kLesson}, {"out.wav", "old"}},
         ""},
        {"OUT on a full disk",
         {file("lesson.txt", kLesson), file("out.wav", "old")},
         withLesson({}),
         1,
         "tavow: Cannot write \"out.wav\". File too large.\n",
         {{"lesson.txt", kLesson}, {"out.wav", "old"}},
         "",
         4096},
        {"OUT an existing file is replaced",
         {file("lesson.txt", kLesson), file("out.wav", "old")},
         withLesson({}),
         0,
         "",
         lessonAndSound,
         "out.wav: 0:"},
        {"OUT the text itself",
         {file("lesson.txt", kLesson)},
         {"--render", "lesson.txt", "lesson.txt"},
         2,
         "tavow: Cannot write \"lesson.txt\": it is the text file to be sounded.\n",
         {{"lesson.txt", kLesson}},
         ""},
        {"OUT a link to the text",
         {file("lesson.txt", kLesson), {Given::Link, "out.wav", "lesson.txt"}},
         withLesson({}),
         2,
         "tavow: Cannot write \"out.wav\": it is the text file to be sounded.\n",
         {{"lesson.txt", kLesson}, {"out.wav", "-> lesson.txt"}},
         ""},
        {"OUT a name that is not UTF-8",
         {file("lesson.txt", kLesson)},
         {"--render", "caf\xE9.wav", kLowRate, "lesson.txt"},
         0,
         "",
         {{"lesson.txt", kLesson}, {"caf\xE9.wav", kSound}},
         "caf\\xE9.wav: 0:"},
        {"an extension that is no sound file",
         {file("lesson.txt", kLesson)},
         {"--render", "out.xyz", "lesson.txt"},
         1,
         "tavow: Cannot write \"out.xyz\": the name must end in .wav, .flac, .ogg",
         {{"lesson.txt", kLesson}},
         "",
         0,
         true},
        {"OGG at 384 kHz, over an existing file",
         {file("lesson.txt", kLesson), file("out.ogg", "old")},
         {"--render", "out.ogg", "lesson.txt", "--rate", "384000"},
         1,
         "tavow: Cannot write \"out.ogg\": this system cannot encode .ogg files at 384000 Hz.\n",
         {{"lesson.txt", kLesson}, {"out.ogg", "old"}},
         ""},
        {"MP3 at 96 kHz, over an existing file",
         {file("lesson.txt", kLesson), file("out.mp3", "old")},
         {"--render", "out.mp3", "lesson.txt", "--rate", "96000"},
         1,
         "tavow: Cannot write \"out.mp3\": this system cannot encode .mp3 files at 96000 Hz. ",
         {{"lesson.txt", kLesson}, {"out.mp3", "old"}},
         "",
         0,
         true,
         true},

        // The options of the headless command.
        {"options in any order",
         {file("lesson.txt", kLesson)},
         {"lesson.txt", "--rate", "8000", "/S:13", "--render", "out.wav"},
         0,
         "",
         lessonAndSound,
         "5 characters in 1 lines"},
        {"--help anywhere",
         {file("lesson.txt", kLesson)},
         {"lesson.txt", "--help"},
         0,
         "",
         {{"lesson.txt", kLesson}},
         "Usage:"},
        {"an unknown option",
         {file("lesson.txt", kLesson)},
         withLesson({"--frobnicate"}),
         2,
         "tavow: \"--frobnicate\": there is no such option.\n" + kTry,
         {{"lesson.txt", kLesson}},
         ""},
        {"a repeated option",
         {file("lesson.txt", kLesson)},
         withLesson({"--rate", "8000"}),
         2,
         "tavow: \"--rate\": the option is given twice.\n" + kTry,
         {{"lesson.txt", kLesson}},
         ""},
        {"--render without its name",
         {},
         {"--render"},
         2,
         "tavow: \"--render\": the name of the sound file to write must follow it.\n" + kTry,
         {},
         ""},
        {"--render without a text",
         {},
         {"--render", "out.wav"},
         2,
         "tavow: \"--render\": the text file to sound must follow the sound file's name.\n" + kTry,
         {},
         ""},
        {"a rate out of range",
         {file("lesson.txt", kLesson)},
         {"--render", "out.wav", "lesson.txt", "--rate", "12"},
         2,
         "tavow: \"--rate 12\": the sample rate must be a whole number from 8000 to 384000 (Hz).\n" + kTry,
         {{"lesson.txt", kLesson}},
         ""},
        {"an SNR above its range",
         {file("lesson.txt", kLesson)},
         withLesson({"--snr", "31"}),
         2,
         "tavow: \"--snr 31\": Noise: signal-to-noise ratio must be a number from -10 to +30 dB.\n" + kTry,
         {{"lesson.txt", kLesson}},
         ""},
        {"an SNR that is no number",
         {file("lesson.txt", kLesson)},
         withLesson({"--snr=x"}),
         2,
         "tavow: \"--snr x\": Noise: signal-to-noise ratio must be a number from -10 to +30 dB.\n" + kTry,
         {{"lesson.txt", kLesson}},
         ""},
        {"a bandwidth below its range",
         {file("lesson.txt", kLesson)},
         withLesson({"--bandwidth", "50"}),
         2,
         "tavow: \"--bandwidth 50\": Noise: receiver bandwidth must be a number from 100 to 2400 Hz.\n" + kTry,
         {{"lesson.txt", kLesson}},
         ""},
        {"fading without its depth",
         {file("lesson.txt", kLesson)},
         withLesson({"--qsb", "0.5"}),
         2,
         "tavow: \"--qsb 0.5\": Fading: depth must be a number from 0 to 30 dB.\n" + kTry,
         {{"lesson.txt", kLesson}},
         ""},
        {"fading too fast",
         {file("lesson.txt", kLesson)},
         withLesson({"--qsb", "3,10"}),
         2,
         "tavow: \"--qsb 3,10\": Fading: rate must be a number from 0.05 to 2 Hz.\n" + kTry,
         {{"lesson.txt", kLesson}},
         ""},
        {"fading with a value too many",
         {file("lesson.txt", kLesson)},
         withLesson({"--qsb", "1,2,3"}),
         2,
         "tavow: \"--qsb 1,2,3\": too many values: 2 at most, separated by commas.\n" + kTry,
         {{"lesson.txt", kLesson}},
         ""},
        {"static too loud",
         {file("lesson.txt", kLesson)},
         withLesson({"--qrn", "10,30"}),
         2,
         "tavow: \"--qrn 10,30\": Static: level must be a number from -20 to +20 dB.\n" + kTry,
         {{"lesson.txt", kLesson}},
         ""},
        {"four other stations",
         {file("lesson.txt", kLesson)},
         withLesson({"--qrm", "4"}),
         2,
         "tavow: \"--qrm 4\": Interference: stations must be a whole number from 1 to 3.\n" + kTry,
         {{"lesson.txt", kLesson}},
         ""},
        {"a jitter above its range",
         {file("lesson.txt", kLesson)},
         withLesson({"--fist", "60"}),
         2,
         "tavow: \"--fist 60\": Fist: element jitter must be a number from 0 to 50 %, or straight-key or bug.\n" + kTry,
         {{"lesson.txt", kLesson}},
         ""},
        {"a dah weight above its range",
         {file("lesson.txt", kLesson)},
         withLesson({"--fist", "10,5"}),
         2,
         "tavow: \"--fist 10,5\": Fist: dah weight must be a number from 2 to 4.5 dits, or straight-key or bug.\n" +
             kTry,
         {{"lesson.txt", kLesson}},
         ""},
        {"a band option without --render",
         {},
         {"--generate", "g.txt", "--snr", "10"},
         2,
         "tavow: \"--snr\" goes with --render.\n" + kTry,
         {},
         ""},
        {"a seed that is no number",
         {},
         {"--generate", "g.txt", "--seed=0x1G"},
         2,
         "tavow: \"--seed 0x1G\": the seed must be a whole number from 0 to 4294967295, or 0x and up to eight "
         "hexadecimal digits.\n" +
             kTry,
         {},
         ""},
        {"--seed without --generate or --render",
         {file("lesson.txt", kLesson)},
         {"--seed", "1"},
         2,
         "tavow: \"--seed\" goes with --generate or --render.\n" + kTry,
         {{"lesson.txt", kLesson}},
         ""},
        {"--generate and --render on one file",
         {},
         {"--generate", "x.txt", "--render", "./x.txt"},
         2,
         "tavow: Cannot write \"./x.txt\": --generate writes the text to that file.\n",
         {},
         ""},
        {"--generate into a folder",
         {{Given::Folder, "g", ""}},
         {"--generate", "g"},
         1,
         "tavow: Cannot create file \"g\". Is a directory.\n",
         {{"g", kFolder}},
         ""},

        // Every invalid start-up command line, as --render meets it.
        {"more than four parameters",
         {file("lesson.txt", kLesson)},
         withLesson({"/N", "/S:5", "/T:500", "/N"}),
         2,
         invalid("more than 4 parameters"),
         {{"lesson.txt", kLesson}},
         ""},
        {"an option first",
         {},
         {"--render", "out.wav", "/N"},
         2,
         invalid("\"/N\": the file name must come before the options"),
         {},
         ""},
        {"a file name after an option",
         {file("lesson.txt", kLesson)},
         {"--render", "out.wav", "/S:20", "lesson.txt"},
         2,
         invalid("\"lesson.txt\": only /S:nn, /T:nnnn and /N may follow the file name"),
         {{"lesson.txt", kLesson}},
         ""},
        {"/N twice",
         {file("lesson.txt", kLesson)},
         withLesson({"/N", "/N"}),
         2,
         invalid("\"/N\": each option may be given once"),
         {{"lesson.txt", kLesson}},
         ""},
        {"/S: twice",
         {file("lesson.txt", kLesson)},
         withLesson({"/S:5", "/S:6"}),
         2,
         invalid("\"/S:5\": each option may be given once"),
         {{"lesson.txt", kLesson}},
         ""},
        {"/H after the file",
         {file("lesson.txt", kLesson)},
         withLesson({"/H"}),
         2,
         invalid("\"/H\": only /S:nn, /T:nnnn and /N may follow the file name"),
         {{"lesson.txt", kLesson}},
         ""},
        {"/HELP first",
         {},
         {"--render", "out.wav", "/HELP"},
         2,
         invalid("\"/HELP\": neither /H nor an existing file"),
         {},
         ""},
        {"/X first", {}, {"--render", "out.wav", "/X"}, 2, invalid("\"/X\": neither /H nor an existing file"), {}, ""},
        {"/H with --render", {}, {"--render", "out.wav", "/H"}, 2, kHeadlessUsage, {}, ""},
    };
    // all gathers every case the loop below runs: a copy of the table above, then the --score rows
    // and the rows built in code.
    std::vector<Case> all = cases;
    // --score reads two texts and writes nothing; it is refused with other commands, and reads no options file.
    const std::map<std::string, std::string> pair{{"s.txt", kLesson}, {"c.txt", kLesson}};
    // The two --score files as laid down; pair is the same two as they must be found afterwards,
    // since --score must leave both untouched and add nothing.
    const std::vector<Given> pairGiven{file("s.txt", kLesson), file("c.txt", kLesson)};
    // A copy twice as long as its sent text, which the score refuses as too far from it.
    const std::string longText(10'000, 'E'), longerCopy(20'000, 'T');
    all.insert(
        all.end(),
        {
            {"--score", pairGiven, {"--score", "s.txt", "c.txt"}, 0, "", pair, "Accuracy 100.0 %\nSent 5  Copied 5"},
            {"--score, a character's line in the table",
             {file("s.txt", "PARIS PARIS\r\n"), file("c.txt", "PAPIS PARIS")},
             {"--score", "s.txt", "c.txt"},
             0,
             "",
             {{"s.txt", "PARIS PARIS\r\n"}, {"c.txt", "PAPIS PARIS"}},
             "Accuracy 90.0 %\nSent 10  Copied 10  Right 9  Missed 0  Extra 0  Wrong 1\n\n"
             "Character  Sent  Right  Missed  Wrong  Error rate  Copied as\n"
             "R             2      1       0      1      50.0 %  P\nA             2      2       0      0       0.0 "
             "%\n"},
            {"--score, with a folder as tavow.def",
             {file("s.txt", kLesson), file("c.txt", kLesson), {Given::Folder, "tavow.def", ""}},
             {"c.txt", "--score=s.txt", "--json"},
             0,
             "",
             {{"s.txt", kLesson}, {"c.txt", kLesson}, {"tavow.def", kFolder}},
             "\"accuracy\":100"},
            {"--score, a missing copy",
             {file("s.txt", kLesson)},
             {"--score", "s.txt", "none.txt"},
             1,
             "tavow: Could not access file \"none.txt\". No such file or directory.\n",
             {{"s.txt", kLesson}},
             ""},
            {"--score, a missing sent text",
             {file("c.txt", kLesson)},
             {"--score", "none.txt", "c.txt"},
             1,
             "tavow: Could not access file \"none.txt\". No such file or directory.\n",
             {{"c.txt", kLesson}},
             ""},
            {"--score, a folder as the sent text",
             {{Given::Folder, "d", ""}, file("c.txt", kLesson)},
             {"--score", "d", "c.txt"},
             1,
             "tavow: Could not access file \"d\". Is a directory.\n",
             {{"d", kFolder}, {"c.txt", kLesson}},
             ""},
            {"--score, a device as the copy",
             {file("s.txt", kLesson)},
             {"--score", "s.txt", "/dev/zero", "--json"},
             1,
             "tavow: Could not access file \"/dev/zero\". It is a device, not a text file.\n",
             {{"s.txt", kLesson}},
             ""},
            {"--score, a copy too far from its text",
             {file("s.txt", longText), file("c.txt", longerCopy)},
             {"--score", "s.txt", "c.txt"},
             1,
             "tavow: The copy \"c.txt\" is far longer or shorter than the text \"s.txt\": it cannot be scored.\n",
             {{"s.txt", longText}, {"c.txt", longerCopy}},
             ""},
            {"--score without its names",
             {},
             {"--score"},
             2,
             "tavow: \"--score\": the name of the sent text file must follow it.\n" + kTry,
             {},
             ""},
            {"--score= without its names",
             {},
             {"--score=", "c.txt"},
             2,
             "tavow: \"--score\": the name of the sent text file must follow it.\n" + kTry,
             {},
             ""},
            {"--score without the copy",
             pairGiven,
             {"--score", "s.txt", "--json"},
             2,
             "tavow: \"--score\": the name of the copy's text file must follow the sent text's name.\n" + kTry,
             pair,
             ""},
            {"--score with an empty name as the copy",
             pairGiven,
             {"--score", "s.txt", ""},
             2,
             "tavow: \"--score\": the name of the copy's text file must follow the sent text's name.\n" + kTry,
             pair,
             ""},
            {"--score with a third file",
             pairGiven,
             {"--score", "s.txt", "c.txt", "x.txt"},
             2,
             "tavow: \"x.txt\": --score takes two files, the sent text and the copy.\n" + kTry,
             pair,
             ""},
            {"--score with an unknown option",
             pairGiven,
             {"--score", "s.txt", "c.txt", "--jsn"},
             2,
             "tavow: \"--jsn\": there is no such option.\n" + kTry,
             pair,
             ""},
            {"--json twice",
             pairGiven,
             {"--score", "s.txt", "c.txt", "--json", "--json"},
             2,
             "tavow: \"--json\": the option is given twice.\n" + kTry,
             pair,
             ""},
            {"--json=1",
             pairGiven,
             {"--score", "s.txt", "c.txt", "--json=1"},
             2,
             "tavow: \"--json=1\": --json takes no value.\n" + kTry,
             pair,
             ""},
            {"--json without --score",
             {file("lesson.txt", kLesson)},
             withLesson({"--json"}),
             2,
             "tavow: \"--json\" goes with --score.\n" + kTry,
             {{"lesson.txt", kLesson}},
             ""},
            {"--score with --render",
             pairGiven,
             {"--score", "s.txt", "c.txt", "--render", "out.wav"},
             2,
             "tavow: \"--score\" stands alone: it does not go with --render.\n" + kTry,
             pair,
             ""},
            {"--score with --generate",
             pairGiven,
             {"--generate", "s.txt", "--score", "s.txt", "c.txt"},
             2,
             "tavow: \"--score\" stands alone: it does not go with --generate.\n" + kTry,
             pair,
             ""},
            {"--score with --seed",
             pairGiven,
             {"--score", "s.txt", "c.txt", "--seed", "1"},
             2,
             "tavow: \"--seed\" goes with --generate or --render.\n" + kTry,
             pair,
             ""},
        });
    // Each bad /S: or /T: value gets the same sentence with its own range. For example /T:1e3
    // gives the tone must be a whole number from 100 to 1000 (Hz), so a value in exponent form or
    // with a sign is refused just like one out of range.
    for (const auto& [speed, why] : std::vector<std::pair<std::string, std::string>>{{"/S:2", "the code speed"},
                                                                                     {"/S:51", "the code speed"},
                                                                                     {"/S:", "the code speed"},
                                                                                     {"/S:10x", "the code speed"},
                                                                                     {"/T:99", "the tone"},
                                                                                     {"/T:1001", "the tone"},
                                                                                     {"/T:1e3", "the tone"},
                                                                                     {"/T:-500", "the tone"}}) {
        const std::string range = why == "the tone" ? "100 to 1000 (Hz)" : "3 to 50 (wpm)";
        all.push_back({"an option out of range",
                       {file("lesson.txt", kLesson)},
                       withLesson({speed}),
                       2,
                       invalid("\"" + speed + "\": " + why + " must be a whole number from " + range),
                       {{"lesson.txt", kLesson}},
                       ""});
    }
    // The code speed may not exceed the character speed, which is 13 wpm when no options file
    // raises it; with the ten-line options file further down, the same /S:20 is accepted.
    all.push_back({"a code speed above the character speed",
                   {file("lesson.txt", kLesson)},
                   withLesson({"/S:20"}),
                   2,
                   invalid("\"/S:20\": the code speed of 20 wpm may not exceed the character speed of 13 wpm"),
                   {{"lesson.txt", kLesson}},
                   ""});
    // A chained command checks every parameter, reads the text it is given and opens the sound file before it
    // writes the practice text: whatever stops it leaves the files as they were.
    const std::map<std::string, std::string> kept{{"keep.txt", "mine"}};
    // Each chained row that fails expects only keep.txt with its old bytes: no practice text
    // written over it and no sound file made.
    all.push_back({"--generate, then a code speed out of range",
                   {file("keep.txt", "mine")},
                   {"--generate", "keep.txt", "--render", "x.wav", "/S:60"},
                   2,
                   invalid("\"/S:60\": the code speed must be a whole number from 3 to 50 (wpm)"),
                   kept,
                   ""});
    all.push_back({"--generate, then a code speed above the character speed",
                   {file("keep.txt", "mine")},
                   {"--generate", "keep.txt", "--render", "x.wav", "/S:20"},
                   2,
                   invalid("\"/S:20\": the code speed of 20 wpm may not exceed the character speed of 13 wpm"),
                   kept,
                   ""});
    all.push_back({"--generate, then a text that is missing",
                   {file("keep.txt", "mine")},
                   {"--generate", "keep.txt", "--render", "x.wav", "none.txt"},
                   1,
                   "tavow: Could not access file \"none.txt\". No such file or directory.\n",
                   kept,
                   ""});
    all.push_back({"--generate, then a sound file that cannot be written",
                   {file("keep.txt", "mine"), {Given::Folder, "x.wav", ""}},
                   {"--generate", "keep.txt", "--render", "x.wav"},
                   1,
                   "tavow: Cannot write \"x.wav\". Is a directory.\n",
                   {{"keep.txt", "mine"}, {"x.wav", kFolder}},
                   ""});
    // Here the text is the generated file under another spelling of its name, so the render reads
    // the page just written: 100 lines of 59 characters give the 5900 characters. The check after
    // the run replaces keep.txt's page with the generated marker before comparing.
    all.push_back({"--generate, then a text given by another name of the generated file",
                   {file("keep.txt", "mine")},
                   {"--generate", "keep.txt", "--seed", "1", "--render", "x.wav", "./keep.txt", "/S:13", kLowRate},
                   0,
                   "",
                   {{"keep.txt", "<generated>"}, {"x.wav", kSound}},
                   "5900 characters in 100 lines"});
    // A "tavow.def" that is there but cannot be read is named, and the command goes on with its own settings;
    // one that holds a value the Code Attributes dialog refuses is damaged at that line. A delay factor of 1e308
    // would make each element last 2^31 ms: with it the single letter E would fill the disk.
    all.push_back({"tavow.def a folder",
                   {file("lesson.txt", kLesson), {Given::Folder, "tavow.def", ""}},
                   withLesson({}),
                   0,
                   "tavow: Could not read the options file \"tavow.def\". Is a directory. The program goes on with its "
                   "own settings.\n",
                   {{"lesson.txt", kLesson}, {"tavow.def", kFolder}, {"out.wav", kSound}},
                   "5 characters in 1 lines"});
    // The link is listed but never followed, because entriesOf uses lstat; reading through it
    // would reach a device, which the command refuses as a text.
    all.push_back({"tavow.def a link to a device",
                   {file("lesson.txt", kLesson), {Given::Link, "tavow.def", "/dev/zero"}},
                   withLesson({}),
                   0,
                   "tavow: Could not read the options file \"tavow.def\". It is a device, not a text file. The program "
                   "goes on with its own settings.\n",
                   {{"lesson.txt", kLesson}, {"tavow.def", "-> /dev/zero"}, {"out.wav", kSound}},
                   "5 characters in 1 lines"});
    const std::string hugeDelay =
        "TRUE\r\nTRUE\r\nTRUE\r\nTRUE\r\nTRUE\r\nTRUE\r\nC\r\nFALSE\r\n15\r\n20\r\nFALSE\r\n1e308\r\n";
    // The 1 MiB size limit means that a render which accepted the value would meet a write error
    // instead of filling the disk. With the value refused, the single E renders within that limit.
    all.push_back({"tavow.def with a delay factor of 1e308",
                   {file("e.txt", "E"), file("tavow.def", hugeDelay)},
                   {"--render", "out.wav", kLowRate, "e.txt"},
                   0,
                   "tavow: Line 12 of the options file \"tavow.def\" is out of range. The Delay for Fast CPU must be "
                   "between 1.0 and 10.0. The settings before that line were loaded; the rest are unchanged.\n",
                   {{"e.txt", "E"}, {"tavow.def", hugeDelay}, {"out.wav", kSound}},
                   "1 characters in 1 lines",
                   1 << 20});
    // "tavow.def" of the current folder is read before the command line, as the desktop program reads it. Its
    // first ten lines raise the character speed to 20 wpm; a file that ends there is reported and the command
    // goes on with what was read.
    const std::string tenLines = "TRUE\r\nTRUE\r\nTRUE\r\nTRUE\r\nTRUE\r\nTRUE\r\nC\r\nFALSE\r\n15\r\n20\r\n";
    all.push_back({"a damaged options file, read up to its bad line",
                   {file("lesson.txt", kLesson), file("tavow.def", tenLines)},
                   withLesson({"/S:20"}),
                   0,
                   "tavow: The options file \"tavow.def\" ends before line 11. The settings before that line were "
                   "loaded; the rest are unchanged.\n",
                   {{"lesson.txt", kLesson}, {"tavow.def", tenLines}, {"out.wav", kSound}},
                   "5 characters in 1 lines"});
    // Whether this libsndfile accepts an MPEG layer III format, asked through sf_format_check;
    // rows marked needsMp3 are skipped when it does not.
    bool mp3 = false;
    {
        SF_INFO info{48000, 0, 1, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 0, 0};
        mp3 = sf_format_check(&info) != 0;
    }
    // For each case the steps are: a fresh current folder, the given files, {dir} filled in, and
    // the command run in this process with in-memory streams.
    for (const Case& c : all) {
        SCOPED_TRACE(c.name);
        if (c.needsMp3 && !mp3)
            continue;
        InFreshFolder folder;
        for (const Given& g : c.given)
            create(g);
        Parameters args = c.args;
        for (std::string& a : args)
            a = replaced(a, folder.path());

        std::ostringstream out, err;
        // The old file-size limit is read so it can be put back right after the run, for every
        // case, whether a limit was set or not.
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        // SIGXFSZ is ignored during the run, so a write past RLIMIT_FSIZE fails with EFBIG,
        // reported as File too large, instead of the signal ending the test process.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        // A sizeLimit of 0 leaves the limit as it was. Otherwise only the soft limit is lowered,
        // for example to 4096 bytes in the full-disk row.
        if (c.sizeLimit > 0) {
            rlimit limit = old;
            limit.rlim_cur = static_cast<rlim_t>(c.sizeLimit);
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        const int status = RunHeadlessCommand(args, out, err);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);

        EXPECT_EQ(status, c.status);
        const std::string expectedErr = replaced(c.err, folder.path());
        // With errPrefix set, only the first expectedErr.size() characters are compared; the rest
        // of these messages depends on the formats this libsndfile offers.
        if (c.errPrefix)
            EXPECT_EQ(err.str().substr(0, expectedErr.size()), expectedErr);
        else
            EXPECT_EQ(err.str(), expectedErr);
        // An empty outHas demands empty output, so a command that fails must print no summary at
        // all.
        if (c.outHas.empty())
            EXPECT_EQ(out.str(), "");
        else
            EXPECT_NE(out.str().find(c.outHas), std::string::npos) << out.str();
        auto after = entriesOf(folder.path());
        // A listed generated marker accepts any content of exactly 100 lines of 59 characters with
        // CR LF, 6100 bytes, so the page's bytes need not be written into the table.
        for (auto& [name, content] : after)
            if (c.after.contains(name) && c.after.at(name) == "<generated>" && content.size() == 100 * (59 + 2))
                content = "<generated>";  // a page of practice groups, as File > New makes it
        EXPECT_EQ(after, c.after);
    }
}

// --score on pairs of a sent text and a copy typed elsewhere: the totals, the accuracy and each character's
// counts as the Copy Score window finds them, read back from the JSON object.
TEST(HeadlessCommand, ScoresACopyTypedElsewhereAgainstItsSentText)
{
    // The expected counts for one character in the JSON object.
    struct Counts {
        int sent, correct, missed, wrong;
    };
    // sent_ is the total sent count. The expected accuracies fit correct divided by the larger of
    // sent and copied: for example 5 of 6 for the extra R gives 83.3 %, and 4 of 5 for the missed
    // A gives 80 %.
    struct Case {
        const char* name;
        std::string sent, copy;  // the files' bytes
        double accuracy;         // [%]
        int sent_, copied, correct, missed, extra, wrong;
        const char* character;  // one character sent, as the JSON object names it, and its counts
        Counts counts;
    };
    // In the prosigns row a bracketed prosign counts as one character, so CQ <SK> <AR> is 4 sent,
    // and <AR> copied as <KN> is the one wrong. In the last row the sent file holds one character
    // in Windows-1252 and the copy holds it in UTF-8; its JSON key is the UTF-8 form.
    const std::vector<Case> cases{
        {"exact", "PARIS\r\n", "PARIS\r\n", 100, 5, 5, 5, 0, 0, 0, "R", {1, 1, 0, 0}},
        {"a character missed", "PARIS\r\n", "PRIS\r\n", 80, 5, 4, 4, 1, 0, 0, "A", {1, 0, 1, 0}},
        {"a character extra", "PARIS\r\n", "PARRIS\r\n", 100.0 * 5 / 6, 5, 6, 5, 0, 1, 0, "R", {1, 1, 0, 0}},
        {"a character wrong", "PARIS PARIS\r\n", "PAPIS PARIS\r\n", 90, 10, 10, 9, 0, 0, 1, "R", {2, 1, 0, 1}},
        {"case is not graded", "Paris\r\n", "pARIS\n", 100, 5, 5, 5, 0, 0, 0, "A", {1, 1, 0, 0}},
        {"prosigns", "CQ <SK> <AR>\r\n", "cq <sk> <KN>\r\n", 100.0 * 3 / 4, 4, 4, 3, 0, 0, 1, "<AR>", {1, 0, 0, 1}},
        {"an empty copy", "PARIS\r\n", "", 0, 5, 0, 0, 5, 0, 0, "P", {1, 0, 1, 0}},
        {"line ends and spaces are not graded",
         "CQ CQ\r\nDE K1ABC\r\n",
         "  CQ   CQ DE\nK1ABC  \n\n",
         100,
         11,
         11,
         11,
         0,
         0,
         0,
         "1",
         {1, 1, 0, 0}},
        {"UTF-8 and Windows-1252 files alike",
         "\xC9T\xC9\r\n",
         "\xC3\x89T\xC3\x89\n",
         100,
         3,
         3,
         3,
         0,
         0,
         0,
         "\xC3\x89",
         {2, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InFreshFolder folder;
        create(file("sent.txt", c.sent));
        create(file("copy.txt", c.copy));
        std::ostringstream out, err;
        // --json makes the output a single JSON object, which is parsed whole below; err must stay
        // empty for every row.
        EXPECT_EQ(RunHeadlessCommand({"--score", "sent.txt", "copy.txt", "--json"}, out, err), 0);
        EXPECT_EQ(err.str(), "");
        QJsonParseError error{};
        const QJsonObject score = QJsonDocument::fromJson(QByteArray::fromStdString(out.str()), &error).object();
        // Stops this row, printing the output, if it was not valid JSON.
        ASSERT_EQ(error.error, QJsonParseError::NoError) << out.str();
        EXPECT_NEAR(score["accuracy"].toDouble(), c.accuracy, 1e-9);
        // The -1 default makes a missing key fail against every expected count, since no row
        // expects -1.
        EXPECT_EQ(score["sent"].toInt(-1), c.sent_);
        EXPECT_EQ(score["copied"].toInt(-1), c.copied);
        EXPECT_EQ(score["correct"].toInt(-1), c.correct);
        EXPECT_EQ(score["missed"].toInt(-1), c.missed);
        EXPECT_EQ(score["extra"].toInt(-1), c.extra);
        EXPECT_EQ(score["wrong"].toInt(-1), c.wrong);
        const QJsonObject characters = score["characters"].toObject();
        // The characters' sent counts must add up to the total, so no sent character is left out
        // of the table or counted twice.
        int sentOfAll = 0;
        for (const QJsonValue counts : characters)
            sentOfAll += counts["sent"].toInt();
        EXPECT_EQ(sentOfAll, c.sent_) << out.str();
        // A character missing from the object gives an empty object, whose -1 defaults then fail
        // every count.
        const QJsonObject one = characters[QString::fromUtf8(c.character)].toObject();
        EXPECT_EQ(one["sent"].toInt(-1), c.counts.sent) << out.str();
        EXPECT_EQ(one["correct"].toInt(-1), c.counts.correct);
        EXPECT_EQ(one["missed"].toInt(-1), c.counts.missed);
        EXPECT_EQ(one["wrong"].toInt(-1), c.counts.wrong);
        // Nothing written beside the two files.
        EXPECT_EQ(entriesOf(folder.path()).size(), 2U);
    }
}

// The program itself, rendering a text of many hours, is stopped by each signal that ends a command: the
// temporary file beside the sound file is gone, the old sound file is as it was, and the process ended as the
// signal ends it. The signal is sent once the temporary file is there.
TEST(HeadlessCommand, ARenderStoppedByASignalLeavesNoTemporaryFile)
{
    // 300 lines of 99 E, each ended by CR LF: long enough at 3 wpm that the render is still
    // writing when the signal comes.
    const std::string text = [] {
        std::string lines;
        for (int i = 0; i < 300; ++i)
            lines += std::string(99, 'E') + "\r\n";
        return lines;
    }();
    // One full run per signal, each in its own folder and each with an old out.wav that must be
    // kept.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        InFreshFolder folder;
        create(file("long.txt", text));
        create(file("out.wav", "old"));

        // Whatever the test program does with these signals, the command starts with their default actions; a
        // limit on the file's size stops a command that went on writing, rather than the disk.
        posix_spawnattr_t attributes;
        ::posix_spawnattr_init(&attributes);
        // defaults lists the three signals reset to their default action in the child, and the
        // empty set none becomes its blocked mask, so a signal the test process ignores or blocks
        // does not carry over through the spawn.
        sigset_t defaults, none;
        ::sigemptyset(&defaults);
        ::sigemptyset(&none);
        for (int s : {SIGINT, SIGTERM, SIGHUP})
            ::sigaddset(&defaults, s);
        ::posix_spawnattr_setsigdefault(&attributes, &defaults);
        ::posix_spawnattr_setsigmask(&attributes, &none);
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        // The limit is set in this process just before the spawn so the child inherits it, and it
        // is put back right after. It is at most 1 GiB, or the old soft limit if that was lower.
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit limit = old;
        limit.rlim_cur = std::min<rlim_t>(old.rlim_cur, rlim_t{1} << 30);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Noise and other stations make the render several times slower (the clean tone renders at thousands of
        // times real time), so that it is still writing when the signal comes, however busy the machine: the
        // size limit above must stay a guard and never be reached.
        std::vector<std::string> words{TAVO_PROGRAM, "--render", "out.wav", "long.txt", "/S:3",   "--rate=8000",
                                       "--snr",      "10",       "--qrm",   "3",        "--seed", "1"};
        // argv points into words, which must outlive the spawn; the list ends with the null
        // pointer that posix_spawn needs.
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        // The watch on the folder is added before the spawn, so the creation of the temporary file
        // cannot happen before the watch exists and be missed.
        const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ASSERT_GE(watch, 0) << std::strerror(errno);
        ASSERT_GE(::inotify_add_watch(watch, folder.path().c_str(), IN_CREATE | IN_MOVED_TO), 0);
        pid_t child = -1;
        const int spawned = ::posix_spawn(&child, TAVO_PROGRAM, nullptr, &attributes, argv.data(), environ);
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::posix_spawnattr_destroy(&attributes);
        // The spawn's result is checked only after the limit and the attributes are put back, so a
        // failed spawn leaves this process's settings as they were.
        ASSERT_EQ(spawned, 0);

        // True once an entry starting with the temporary prefix is in the folder. The listing
        // reads the folder directly, so inotify events only need to wake the loop.
        const auto temporaryFile = [&folder] {
            for (const auto& [name, content] : entriesOf(folder.path()))
                if (name.starts_with(".tavow-"))
                    return true;
            return false;
        };
        // Waits on events, not on time: the folder's new entries (inotify) and the child's end (a pidfd). The
        // 20 s bound only turns a hang into a failure.
        const int child_fd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
        ASSERT_GE(child_fd, 0) << std::strerror(errno);
        int status = 0;
        bool ended = false;
        // Waits up to timeoutMs for the child to end and reaps it only then; if the wait times
        // out, ended stays false and status holds no result.
        const auto awaitEnd = [&](int timeoutMs) {
            pollfd p{child_fd, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) == 1)
                ended = ::waitpid(child, &status, 0) == child;
        };
        {
            pollfd fds[2] = {{watch, POLLIN, 0}, {child_fd, POLLIN, 0}};
            // Loops until the temporary file exists, no event arrives within 20 s, or the child
            // has ended. Each pass drains the pending inotify events so that the next poll blocks
            // again instead of returning at once.
            while (!temporaryFile() && ::poll(fds, 2, 20000) > 0 && fds[1].revents == 0) {
                char events[4096];
                (void)::read(watch, events, sizeof events);
            }
            // A child that ended first is reaped at once, so the assertion below can show its
            // status.
            if (fds[1].revents != 0)
                awaitEnd(0);
        }
        // A command that finished before its temporary file was seen cannot be stopped mid-write,
        // so the case fails and shows its status.
        ASSERT_FALSE(ended) << "the command ended before it was stopped, status " << status;
        ASSERT_TRUE(temporaryFile());
        ::kill(child, signal);
        // The command has 20 s to end on the signal; the pidfd and the watch are closed whether it
        // did or not.
        awaitEnd(20000);
        ::close(child_fd);
        ::close(watch);
        // A child still running is killed and reaped so that no process outlives the test, and the
        // case fails.
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            FAIL() << "the command did not end on the signal";
        }
        // Because the child started with the default actions, it must end by the signal itself,
        // not by an exit status.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        // Exactly the two files laid down must remain: the temporary file removed and the old
        // out.wav untouched.
        EXPECT_EQ(entriesOf(folder.path()),
                  (std::map<std::string, std::string>{{"long.txt", text}, {"out.wav", "old"}}));
    }
}

// The sounded spans of "PARIS" at 13 wpm as the timing derives them: each element's on and off edge [real ms]
// from the first edge.
std::vector<double> parisEdgesMs()
{
    // The element and pause durations for 13 wpm, filled in by Update_Code_Attributes; edited is
    // not read afterwards.
    records::CodeAttributes a;
    bool edited = false;
    records::Update_Code_Attributes(13, 13, a, edited);
    // Each program time is passed through platform::programToRealSeconds before it is stored.
    const auto real = [](double programMs) { return platform::programToRealSeconds(programMs); };
    std::vector<double> edges;
    double t = 0;
    for (const char* pattern : {".--.", ".-", ".-.", "..", "..."}) {
        for (const char* e = pattern; *e != 0; ++e) {
            const double length = *e == '.' ? a.DurationOfDots : a.DurationOfDashes;
            edges.push_back(real(t));
            edges.push_back(real(t + length));
            // Each element is followed by its own pause, and each character by the character pause
            // as well, so the gap between two characters is PauseAfterDotsDashes plus
            // PauseBetweenCharacters.
            t += length + a.PauseAfterDotsDashes;
        }
        t += a.PauseBetweenCharacters;
    }
    return edges;
}

// "--render --conditions" with a named pipe and no writer where the user's configuration belongs: the render goes
// on with the conditions off, at once, and says once why the file was not read; the pipe stays a pipe.
TEST(HeadlessCommand, ARenderWithSavedConditionsLeavesAPipeInTheSettingsPlaceAlone)
{
    InFreshFolder folder;
    create(file("lesson.txt", kLesson));
    // The configuration folder is placed inside the fresh folder through XDG_CONFIG_HOME, so the
    // settings path the command names is the one built here, where the pipe is made.
    const std::string config = QDir::current().filePath(QStringLiteral("config")).toStdString();
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The old value, or its absence, is saved so that the variable can be restored exactly
    // afterwards.
    const std::optional<std::string> previous = old == nullptr ? std::nullopt : std::optional<std::string>(old);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(config + "/zarelo")));
    const std::string settings = config + "/zarelo/zarelo.conf";
    int status = -1;
    std::ostringstream out, err, again, againErr;
    {
        // The pipe exists only within this scope. Both runs happen while it is there, and the
        // second run shows that the refusal is reported only once per process.
        test::PipeWithoutWriter pipe(settings);
        ASSERT_TRUE(pipe.made());
        status = RunHeadlessCommand({"--render", "a.wav", "lesson.txt", "--conditions"}, out, err);
        EXPECT_FALSE(pipe.finish()) << "the render waited on the pipe";
        EXPECT_EQ(RunHeadlessCommand({"--render", "b.wav", "lesson.txt", "--conditions"}, again, againErr), 0);
    }
    if (previous)
        ::setenv("XDG_CONFIG_HOME", previous->c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(status, 0) << err.str();
    // The expected message names the full settings path, built from the same variable the command
    // reads.
    EXPECT_EQ(err.str(),
              "tavow: Your settings file \"" + settings +
                  "\" cannot be used. It is a pipe, not a file. The program goes on with its own settings; what "
                  "you change is kept until it ends, and that file is left as it is.\n");
    EXPECT_EQ(againErr.str(), "") << "said once";
    // The settings path must still be a FIFO after both renders: neither run replaced it with a
    // regular file.
    struct stat st {};
    EXPECT_EQ(::stat(settings.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // The first render wrote its sound file even though the settings could not be read.
    EXPECT_TRUE(QFile::exists(QStringLiteral("a.wav")));
}

TEST(HeadlessCommand, EachSoundFormatDecodesBackToTheSameTimeline)
{
    // A file name to render to, and how far each decoded edge may lie from the computed timing.
    struct Format {
        const char* name;
        double toleranceMs;  // lossy codecs blur the ramps a little
    };
    const std::vector<double> expected = parisEdgesMs();
    // The pitch of the 600 Hz tone that findKeying looks for in the decoded samples.
    const double pitch = engine::CodeEngine::PitchForFrequency(600);
    // The extensions this build can write; a format missing from it is skipped, and only .mp3 is
    // allowed to be missing.
    const auto supported = platform::FileToneOutput::supportedExtensions();
    for (const Format f :
         {Format{"out.wav", 0.01}, Format{"out.flac", 0.01}, Format{"out.ogg", 0.3}, Format{"out.mp3", 0.1}}) {
        SCOPED_TRACE(f.name);
        // The extension from the fourth character on, for example .wav from out.wav.
        const std::string extension = std::string(f.name).substr(3);
        if (std::find(supported.begin(), supported.end(), extension) == supported.end()) {
            EXPECT_EQ(extension, ".mp3");  // only MP3 may be missing from this system's libsndfile
            continue;
        }
        InFreshFolder folder;
        create(file("lesson.txt", kLesson));
        std::ostringstream out, err;
        ASSERT_EQ(RunHeadlessCommand({"--render", f.name, "lesson.txt", "/S:13"}, out, err), 0) << err.str();

        SF_INFO info;
        const std::vector<float> samples = test::readSoundFile(f.name, info);
        // No --rate is given, so this checks the default sample rate of a render.
        EXPECT_EQ(info.samplerate, 48000);
        // Finds the rising and falling edges of the tone with a 0.5 threshold; there must be as
        // many as the timing has, 28 for PARIS.
        const auto found = test::findKeying(samples, info.samplerate, pitch, 0.5);
        ASSERT_EQ(found.size(), expected.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].rising, i % 2 == 0) << i;
            // Positions are made relative to the first edge and converted from samples to ms; for
            // example 2400 samples at 48000 Hz is 50 ms.
            const double ms = (found[i].position - found[0].position) * 1000.0 / info.samplerate;
            EXPECT_NEAR(ms, expected[i], f.toleranceMs) << "edge " << i;
        }
    }
}

TEST(HeadlessCommand, GeneratesThePageThatFileNewShowsAndSoundsItInOneGo)
{
    // The seed that File > New takes from 12:34:56.78.
    const selection::TimeOfDay time{12, 34, 56, 78};
    // The value SeedFromTimeOfDay gives for that time; the same value is passed to the --generate
    // run below.
    const std::uint32_t seed = selection::SeedFromTimeOfDay(time);
    // Builds the page in this process the way File > New does: records loaded from the fake boxes,
    // a RenderView as the memo, and a window stub.
    test::FakeBoxes boxes;
    StartupRecords records = LoadStartupRecords(boxes);
    RenderView memo;
    test::FakeFileDialogs files;
    documents::TextDocument document(memo, records.buffer, boxes, files);
    // The NewTextView stub: only the font name returns a value, and the panel updates do nothing.
    struct Window : selection::NewTextView {
        std::string memoFontName() const override { return "Courier"; }
        void setTitlePanel(const std::string&) override {}
        void setBlankPanelBusy(bool) override {}
    } window;
    // The time callback returns the fixed time, so New1Click draws the page from the seed computed
    // above.
    selection::NewTextCommand(records.selection, document, memo, window, records.buffer, boxes, [&] {
        return time;
    }).New1Click();
    documents::FileForm form;
    // The memo's text encoded as a text file with a default FileForm, giving the exact bytes that
    // --generate must write.
    const QByteArray page = documents::EncodeTextFile(memo.memoWholeText(), form);
    ASSERT_EQ(page.size(), 100 * (59 + 2));  // 100 lines of 59 characters, each ended by CR LF

    InFreshFolder folder;
    std::ostringstream out, err;
    // The chained run gets the same seed and then renders the page it wrote; the low rate keeps
    // the sound file small.
    ASSERT_EQ(RunHeadlessCommand({"--generate", "lesson.txt", "--seed", std::to_string(seed), "--render", "lesson.wav",
                                  "/S:13", "--rate=8000"},
                                 out, err),
              0)
        << err.str();
    EXPECT_EQ(err.str(), "");
    const auto after = entriesOf(folder.path());
    EXPECT_EQ(after.at("lesson.txt"), page.toStdString());
    EXPECT_EQ(after.at("lesson.wav"), kSound);
    // The summary names the seed used and then the sound file; 5900 is 100 lines of 59 characters.
    EXPECT_NE(out.str().find("lesson.txt: practice text, seed " + std::to_string(seed) + "\n"), std::string::npos);
    EXPECT_NE(out.str().find("lesson.wav: "), std::string::npos);
    EXPECT_NE(out.str().find("5900 characters in 100 lines"), std::string::npos) << out.str();

    // Without a seed the time of day chooses one, and the summary says which, so the page can be made again.
    std::ostringstream again, quiet;
    ASSERT_EQ(RunHeadlessCommand({"--generate", "a.txt"}, again, quiet), 0);
    const std::string summary = again.str();
    // The seed is the last word of the summary, taken from after its last space up to but not
    // including the final newline; for example a summary ending in " 42\n" gives 42.
    const std::string used = summary.substr(summary.rfind(' ') + 1, summary.size() - summary.rfind(' ') - 2);
    // The same seed, given in the --name=value form, must produce the same page byte for byte.
    ASSERT_EQ(RunHeadlessCommand({"--generate=b.txt", "--seed=" + used}, again, quiet), 0);
    EXPECT_EQ(entriesOf(folder.path()).at("a.txt"), entriesOf(folder.path()).at("b.txt"));
}

TEST(HeadlessCommand, ShowsTheProgressOfALongRenderOnOneLine)
{
    std::ostringstream terminal;
    double now = 100.0;  // [s] steps of 1/32 s, exact in binary
    // A RenderProgress for 256 steps, writing to a fake terminal and reading its clock from now;
    // each step advances now by 1/32 s before calling step.
    RenderProgress progress(terminal, "lesson.mp3", 256, [&now] { return now; });
    for (int step = 0; step < 256; ++step) {
        now += 1.0 / 32;
        progress.step();
    }
    progress.done();

    // Quiet for the first second (32 steps), then rewritten every quarter of a second (8 steps), then cleared.
    std::vector<std::string> expected;
    // Percentages are whole numbers from integer division: step 32 shows 12 %, step 40 shows 15 %
    // and step 256 shows 100 %. That gives 29 such lines, then spaces as wide as the last one,
    // then the empty piece after the final carriage return.
    for (int step = 32; step <= 256; step += 8)
        expected.push_back("tavow: lesson.mp3: " + std::to_string(step * 100 / 256) + " %");
    expected.push_back(std::string(expected.back().size(), ' '));
    expected.push_back("");
    std::vector<std::string> shown;
    const std::string text = terminal.str();
    // Every write begins with a carriage return, so each one rewrites the same terminal line.
    ASSERT_TRUE(text.starts_with('\r'));
    // Splits the output at each carriage return; each piece is what one rewrite showed, and the
    // piece after the last return is empty.
    for (std::size_t at = 0; at != std::string::npos;) {
        const std::size_t next = text.find('\r', at + 1);
        shown.push_back(text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
        at = next;
    }
    EXPECT_EQ(shown, expected);
}

}  // namespace
}  // namespace tavo::sessions
