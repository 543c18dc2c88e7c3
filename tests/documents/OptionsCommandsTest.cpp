/*
 * Tests OptionsCommands' Load Options, Save Options, start-up reading and Exit's question, and the
 * reader used without windows. Each runs in a temporary current directory, since the default
 * options file "tavow.def" is a relative name. The fixture wires a TextDocument over a MemoView
 * and fake boxes and file dialogs. OptionsWorld supplies the settings that options files are
 * written from and read into. Files are built with SaveOptionsFile from a second OptionsWorld, so
 * every value but the one a test sets is a start-up value.
 */
#include "MemoView.h"
#include "OptionsWorld.h"
#include "documents/OptionsCommands.h"
#include "documents/TextDocument.h"
#include "records/TextBuffer.h"
#include "support/FakeServices.h"
#include "support/FileSizeLimit.h"
#include "support/SilentPipeWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace tavo::documents {

using records::TextBuffer;

namespace {

// Load Options, Save Options and start-up's reading, in a temporary current directory.
struct OptionsCommandsTest : ::testing::Test {
    // The destructor's body runs before the members are destroyed, so the old directory is current
    // again before the temporary one is removed.
    OptionsCommandsTest() { QDir::setCurrent(dir.path()); }
    ~OptionsCommandsTest() override { QDir::setCurrent(previousDirectory); }

    std::string path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
    static void write(const std::string& file, const QByteArray& bytes)
    {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray read(const std::string& file)
    {
        QFile f(QString::fromStdString(file));
        // A missing file reads as "<missing>", so comparing it with an expected content fails
        // rather than matching an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The first 26 lines of an options file with code speed `speed` and the start-up values elsewhere.
    static QByteArray shortFile(int speed)
    {
        test::OptionsWorld other;
        other.timing.Live.CodeSpeed = static_cast<std::int16_t>(speed);
        const QList<QByteArray> lines = SaveOptionsFile(other.targets()).split('\n');
        return lines.mid(0, 26).join('\n') + '\n';
    }

    // Declared before dir and initialised first, so it holds the directory that was current before
    // the constructor changed it.
    QString previousDirectory = QDir::currentPath();
    QTemporaryDir dir;
    test::FakeWorld world;
    test::MemoView view;
    TextBuffer buffer;
    TextDocument document{view, buffer, world.boxes, world.files};
    test::OptionsWorld settings;
    records::TimingState& timing = settings.timing;
    test::FakeSelectionBoxes& boxes = settings.boxes;
    test::FakeCodeGenerationItems& items = settings.items;
    OptionsCommands options{document, settings.targets(), world.boxes};
};

TEST_F(OptionsCommandsTest, SaveProposesTavowDefAndWritesEveryLine)
{
    timing.Live.CodeSpeed = 17;
    // The save dialog's answers are used in order: a cancel first, then a path.
    world.files.saveAnswers = {std::nullopt, path("mine.def")};
    options.SaveOptions1Click();  // cancelled: nothing written
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("mine.def"))));
    options.SaveOptions1Click();
    ASSERT_EQ(world.files.requests.size(), 2u);
    for (const auto& r : world.files.requests) {
        EXPECT_EQ(r.title, "Save tavow.def As");
        EXPECT_EQ(r.initialPath, "tavow.def");
        EXPECT_EQ(r.selectedFilter, kOptionsFilesEntry);
    }
    const QByteArray saved = read(path("mine.def"));
    // A complete options file has 136 CRLF-ended lines, and the speed 17 stands on a line of its
    // own.
    EXPECT_EQ(saved.count("\r\n"), 136);
    EXPECT_TRUE(saved.contains("\r\n17\r\n"));
    EXPECT_EQ(document.OptionsFileName, path("mine.def"));
    EXPECT_TRUE(world.boxes.shown.empty());
}

TEST_F(OptionsCommandsTest, AFailedSaveLeavesTheOldFileWholeAndSaysWhy)
{
    write(path("tavow.def"), "old options");
    world.files.saveAnswers = {path("tavow.def")};
    // The save runs under a file size limit of 100 and fails. The old content must still be there
    // afterwards, so the save does not cut the existing file down before the write succeeds.
    test::WithFileSizeLimit(100, [&] { options.SaveOptions1Click(); });

    EXPECT_EQ(read(path("tavow.def")), "old options");
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].kind, "error");
    const std::string& text = world.boxes.shown[0].text;
    // rfind(prefix, 0) == 0 tests that the text begins with the prefix.
    EXPECT_EQ(text.rfind("Cannot create file \"" + path("tavow.def") + "\".\r\n", 0), 0u) << text;
    // The fixed text around the path is 24 characters, so more than 25 beyond the path means some
    // reason follows.
    EXPECT_GT(text.size(), path("tavow.def").size() + 25) << "the reason follows";
}

TEST_F(OptionsCommandsTest, LoadAsksForAFileAndNamesOneItCannotRead)
{
    timing.Live.CodeSpeed = 9;
    world.files.openAnswers = {std::nullopt, path("missing.def")};
    options.LoadOptions1Click();  // cancelled
    options.LoadOptions1Click();
    ASSERT_EQ(world.files.requests.size(), 2u);
    EXPECT_EQ(world.files.requests[0].title, "Open File");
    EXPECT_EQ(world.files.requests[0].selectedFilter, kOptionsFilesEntry);
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].kind, "error");
    EXPECT_EQ(world.boxes.shown[0].text,
              "Could not access file \"" + path("missing.def") + "\".\r\nNo such file or directory.");
    // A load that cannot read its file changes nothing.
    EXPECT_EQ(timing.Live.CodeSpeed, 9);
}

TEST_F(OptionsCommandsTest, LoadAppliesTheFileAndPutsTheCodeGenerationMarksRight)
{
    test::OptionsWorld other;
    other.selection.CustomSelected = 1;
    other.timing.Live.CodeSpeed = 22;
    // After the load, the custom box appears in boxes.clicks as "custom 10", so loading sets the
    // boxes by clicking them.
    other.boxes.setCustomBox(10, true);
    write(path("other.def"), SaveOptionsFile(other.targets()));

    world.files.openAnswers = {path("other.def")};
    options.LoadOptions1Click();
    EXPECT_TRUE(world.boxes.shown.empty());
    EXPECT_EQ(timing.Live.CodeSpeed, 22);
    EXPECT_EQ(boxes.clicks, std::vector<std::string>{"custom 10"});
    // CheckOnStatusOfMenus: the custom selection is in effect, the group selection is not.
    EXPECT_EQ(items.checked, (std::array<bool, 3>{false, true, false}));
}

// The file is Windows-1252: a font name whose bytes happen to spell UTF-8 as well ("Ã©" is the UTF-8 of "é")
// comes back as it was saved.
TEST_F(OptionsCommandsTest, AFontNameComesBackAsSavedWhateverItsBytesSpell)
{
    test::OptionsWorld other;
    other.windows.setMemoFontName(OptionsWindows::Memo::Main, QString::fromUtf8("Caf\u00C3\u00A9 Mono"));
    write(path("other.def"), SaveOptionsFile(other.targets()));

    world.files.openAnswers = {path("other.def")};
    options.LoadOptions1Click();
    EXPECT_TRUE(world.boxes.shown.empty());
    EXPECT_EQ(settings.windows.memoFontName(OptionsWindows::Memo::Main), QString::fromUtf8("Caf\u00C3\u00A9 Mono"));
}

// Exit asks whether to save options that differ from those last loaded or saved, as an editor asks about a
// document: Yes writes all 136 lines to the options file in use, No ends without, Cancel (or a save that fails)
// stays. Nothing that did not change asks, and neither does a window's place alone.
TEST_F(OptionsCommandsTest, ExitOffersToSaveChangedOptionsAndSavesNothingWithoutAYes)
{
    using platform::Answer;
    struct Case {
        const char* name;
        std::function<void(test::OptionsWorld&, OptionsCommands&, test::FakeWorld&)> change;
        std::optional<Answer> answer;  // nothing: no question is asked
        bool ends;
        const char* written;  // the file that then holds the options, if any
        bool failingSave = false;
    };
    // Any change to timing counts as a change of the options, so Exit asks.
    const auto faster = [](test::OptionsWorld& o, OptionsCommands&, test::FakeWorld&) {
        o.timing.Live.CodeSpeed = 20;
        o.timing.Live.CharSpeed = 20;
    };
    const auto copying = [](test::OptionsWorld& o, OptionsCommands&, test::FakeWorld&) {
        o.windows.setKeyboardCopyChecked(true);
    };
    // A window's place alone does not count as a change. Options set back as they were ask
    // nothing. A save or load makes the file used its target for the next comparison.
    const Case cases[] = {
        {"nothing changed", [](auto&, auto&, auto&) {}, std::nullopt, true, nullptr},
        {"a window moved and sized",
         [](test::OptionsWorld& o, OptionsCommands&, test::FakeWorld&) {
             o.windows.setPlace(OptionsWindows::Place::MainLeft, 300);
             o.windows.setPlace(OptionsWindows::Place::CopyClientWidth, 500);
         },
         std::nullopt, true, nullptr},
        {"the speed changed, Yes", faster, Answer::Yes, true, "tavow.def"},
        {"Keyboard Copy checked, No", copying, Answer::No, true, nullptr},
        {"Keyboard Copy checked, Cancel", copying, Answer::Cancel, false, nullptr},
        {"Yes, and the save fails", faster, Answer::Yes, false, nullptr, true},
        {"changed, then saved",
         [&](test::OptionsWorld& o, OptionsCommands& commands, test::FakeWorld& w) {
             faster(o, commands, w);
             w.files.saveAnswers = {path("saved.def")};
             commands.SaveOptions1Click();
         },
         std::nullopt, true, "saved.def"},
        {"another file loaded, then changed",
         [&](test::OptionsWorld& o, OptionsCommands& commands, test::FakeWorld& w) {
             write(path("other.def"), shortFile(25));
             w.files.openAnswers = {path("other.def")};
             commands.LoadOptions1Click();
             copying(o, commands, w);
         },
         Answer::Yes, true, "other.def"},
        {"changed back as it was",
         [](test::OptionsWorld& o, OptionsCommands&, test::FakeWorld&) {
             o.windows.setKeyboardCopyChecked(true);
             o.windows.setKeyboardCopyChecked(false);
         },
         std::nullopt, true, nullptr},
    };
    // Each case builds its own world, document and commands, so whether Exit asks depends only on
    // the case's change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The names are relative and resolve in the temporary current directory, so each case
        // starts without the previous case's files.
        for (const char* name : {"tavow.def", "saved.def", "other.def"})
            QFile::remove(QString::fromLatin1(name));
        test::FakeWorld w;
        test::MemoView v;
        TextBuffer b;
        TextDocument doc{v, b, w.boxes, w.files};
        test::OptionsWorld o;
        OptionsCommands commands{doc, o.targets(), w.boxes};
        c.change(o, commands, w);
        if (c.answer)
            w.boxes.answers = {*c.answer};
        if (c.failingSave)
            test::WithFileSizeLimit(100, [&] { doc.Exit1Click(); });
        else
            doc.Exit1Click();

        const auto confirms = std::count_if(w.boxes.shown.begin(), w.boxes.shown.end(),
                                            [](const auto& box) { return box.kind == "confirm"; });
        EXPECT_EQ(confirms, c.answer ? 1 : 0);
        if (c.answer) {
            const std::string& text = w.boxes.shown.front().text;
            EXPECT_EQ(
                text.rfind("The options have changed since they were last loaded or saved.\r\nSave them in \"", 0), 0u)
                << text;
            // The question names the file the options would be saved in: the one saved or loaded
            // last, else "tavow.def".
            const std::string file = c.written != nullptr ? path(c.written) : std::string("tavow.def");
            if (c.written != nullptr && std::string(c.written) != "tavow.def") {
                EXPECT_NE(text.find(file), std::string::npos) << text;
            }
        }
        EXPECT_EQ(v.closed, c.ends);
        EXPECT_EQ(std::count_if(w.boxes.shown.begin(), w.boxes.shown.end(),
                                [](const auto& box) { return box.kind == "error"; }),
                  c.failingSave ? 1 : 0);
        for (const char* name : {"tavow.def", "saved.def", "other.def"}) {
            const bool expected = c.written != nullptr && std::string(c.written) == name;
            // other.def is written by one case's own change, so its presence is checked only where
            // it is the expected target.
            if (std::string(name) == "other.def" && !expected)
                continue;  // the file the case loaded
            EXPECT_EQ(QFile::exists(QString::fromLatin1(name)), expected) << name;
        }
        if (c.written != nullptr) {
            const QByteArray saved = read(path(c.written));
            EXPECT_EQ(saved.count("\r\n"), kOptionsLines);
            // The file holds exactly what SaveOptionsFile makes from the options as they stand.
            EXPECT_EQ(saved, SaveOptionsFile(o.targets()));
        }
        // Asked once: the main window's closing that follows Exit does not ask again.
        if (c.ends) {
            // After an Exit that ended the program, SaveOptionsIfWanted answers true without a
            // box, and the count below shows no second question was asked.
            EXPECT_TRUE(commands.SaveOptionsIfWanted());
        }
        EXPECT_EQ(confirms, std::count_if(w.boxes.shown.begin(), w.boxes.shown.end(),
                                          [](const auto& box) { return box.kind == "confirm"; }));
    }
}

TEST_F(OptionsCommandsTest, StartUpReadsTavowDefSilentlyWhenMissingAndSaysWhereItIsDamaged)
{
    timing.Live.CodeSpeed = 9;
    // With no "tavow.def", start-up shows nothing and leaves the speed as it was.
    options.ReadStartupOptions();
    EXPECT_TRUE(world.boxes.shown.empty());
    EXPECT_EQ(timing.Live.CodeSpeed, 9);

    write(path("tavow.def"), shortFile(25));
    options.ReadStartupOptions();
    EXPECT_TRUE(world.boxes.shown.empty());
    EXPECT_EQ(timing.Live.CodeSpeed, 25);

    QByteArray damaged = shortFile(30);
    // The lines before the tone are applied, so the speed 30 takes effect, while the tone and
    // everything after it keep their values.
    damaged.replace("\r\n600\r\n", "\r\nhigh\r\n");  // the tone, line 13
    write(path("tavow.def"), damaged);
    options.ReadStartupOptions();
    EXPECT_EQ(timing.Live.CodeSpeed, 30);
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].kind, "error");
    EXPECT_EQ(world.boxes.shown[0].text, "Line 13 of the options file \"tavow.def\" is not a valid number.\r\nThe "
                                         "settings before that line were loaded; the rest are unchanged.");
}

// A "tavow.def" that is there but is no file to read is named, with the reason, and start-up goes on with the
// settings it has, at once: a pipe is not waited on, whether or not anybody holds it open for writing. Only a
// missing file goes unmentioned (above).
TEST_F(OptionsCommandsTest, StartUpNamesATavowDefItCannotReadAndGoesOn)
{
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reason;
    };
    // Declared outside the cases so the writer keeps the pipe open while it is read; it is reset
    // at the end of each case.
    std::optional<test::SilentPipeWriter> writer;
    const Case cases[] = {
        {"a folder", [] { ASSERT_EQ(::mkdir("tavow.def", 0755), 0); }, "Is a directory."},
        {"a link to a device", [] { ASSERT_EQ(::symlink("/dev/zero", "tavow.def"), 0); },
         "It is a device, not a text file."},
        {"a link that leads round in a loop", [] { ASSERT_EQ(::symlink("tavow.def", "tavow.def"), 0); },
         "Too many levels of symbolic links."},
        {"a pipe nobody writes to", [] { ASSERT_EQ(::mkfifo("tavow.def", 0644), 0); }, "It is a pipe, not a file."},
        {"a pipe held open by a writer",
         [&writer] {
             ASSERT_EQ(::mkfifo("tavow.def", 0644), 0);
             // A writer that holds a FIFO open but writes nothing would make a plain read block,
             // so the read must not wait on it.
             writer.emplace("tavow.def");
             ASSERT_TRUE(writer->isOpen());
         },
         "It is a pipe, not a file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes the object called "tavow.def" in the temporary current directory.
        c.make();
        const std::string expected = "Could not read the options file \"tavow.def\".\r\n" + std::string(c.reason) +
                                     "\r\nThe program goes on with its own settings.";
        timing.Live.CodeSpeed = 9;
        world.boxes.shown.clear();
        options.ReadStartupOptions();
        ASSERT_EQ(world.boxes.shown.size(), 1u);
        EXPECT_EQ(world.boxes.shown[0].kind, "error");
        EXPECT_EQ(world.boxes.shown[0].text, expected);
        EXPECT_EQ(timing.Live.CodeSpeed, 9);

        records::TimingState t;
        records::CharacterSelection sel;
        records::RunState r;
        std::string font = "Courier";
        // The reader without windows returns the same message and leaves a fresh TimingState as it
        // was.
        EXPECT_EQ(ReadStartupOptionsWithoutWindows(t, sel, r, font), expected);
        EXPECT_EQ(t.Live, records::TimingState{}.Live);

        writer.reset();
        // rmdir removes the folder case; unlink removes a link or a pipe.
        if (::rmdir("tavow.def") != 0)
            ::unlink("tavow.def");
    }
}

// A value the Code Attributes dialog would refuse is a damaged line: named with the dialog's rule, and what
// came before it stays in force.
TEST_F(OptionsCommandsTest, AValueOutOfTheDialogsRangeIsADamagedLine)
{
    QByteArray damaged = shortFile(30);
    // 1e308 reads as a number, so the line fails on range rather than as text. The delay factor
    // keeps its value of 1.0, while the speed 30 from an earlier line is applied.
    damaged.replace("\r\n 1.00000000000000E+0000\r\n", "\r\n1e308\r\n");  // the delay factor, line 12
    ASSERT_TRUE(damaged.contains("1e308"));
    write(path("tavow.def"), damaged);
    options.ReadStartupOptions();
    EXPECT_EQ(timing.Live.CodeSpeed, 30);
    EXPECT_EQ(timing.Live.DelayForFastCPU.value(), 1.0L);
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].text,
              "Line 12 of the options file \"tavow.def\" is out of range. The Delay for Fast CPU must be between "
              "1.0 and 10.0.\r\nThe settings before that line were loaded; the rest are unchanged.");
}

TEST_F(OptionsCommandsTest, TheCommandsWithoutWindowsReadTavowDefTheSameWay)
{
    records::TimingState t;
    records::CharacterSelection s;
    records::RunState r;
    std::string font = "Courier";
    // Without a file, the result is std::nullopt and the selection and the font name are left
    // alone.
    EXPECT_EQ(ReadStartupOptionsWithoutWindows(t, s, r, font), std::nullopt) << "no file, no message";
    EXPECT_EQ(s, records::CharacterSelection{});
    EXPECT_EQ(font, "Courier");

    QFile::copy(QStringLiteral(TAVO_TESTS_DIR "/documents/options/full.def"), QStringLiteral("tavow.def"));
    EXPECT_EQ(ReadStartupOptionsWithoutWindows(t, s, r, font), std::nullopt);
    EXPECT_EQ(t.Live.CodeSpeed, 15);
    // Only the first 20 characters of the font name are kept.
    EXPECT_EQ(font, "Courier New Bold Ita") << "the main memo's font, cut to 20 characters";
    EXPECT_TRUE(r.KeyboardCopyOn);
    // The boxes by the dialogs' rules: the barred letters A, R and Z, the custom a, e, k, 0, ? and AR.
    EXPECT_EQ(s.CharacterMode, records::kBarredMode);
    EXPECT_EQ(s.BarredSet.count(), 3u);
    EXPECT_TRUE(s.BarredSet.test('R'));
    EXPECT_EQ(s.CustomSet.count(), 6u);
    EXPECT_TRUE(s.CustomSet.test(records::ProsignAR));
    EXPECT_EQ(s.CustomSelected, 1);

    QFile::remove(QStringLiteral("tavow.def"));
    write("tavow.def", "TRUE\r\nTRUE\r\n");
    EXPECT_EQ(ReadStartupOptionsWithoutWindows(t, s, r, font),
              "The options file \"tavow.def\" ends before line 3.\r\nThe settings before that line were loaded; the "
              "rest are unchanged.");
}

}  // namespace
}  // namespace tavo::documents
