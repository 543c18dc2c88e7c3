/*
 * Tests the text document's Open, Save, Save As, Exit, memo-change and options-dialog handlers
 * against a memo view, a text buffer and fake message boxes and file dialogs. Each test drives the
 * document through its click handlers, then checks the view, the buffer, the boxes shown and the
 * files on disk. The fake file dialogs answer from queued names and record each request. The fake
 * boxes answer from queued answers and record each box they showed. The fixture moves the current
 * directory into a temporary one for each test, so files opened by bare name and the scratch file
 * that Exit removes stay inside it.
 */
#include "MemoView.h"
#include "records/TextBuffer.h"
#include "documents/TextDocument.h"
#include "support/FakeServices.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavo::documents {

using records::TextBuffer;

namespace {

using platform::Answer;

// Runs in a temporary current directory: Exit removes the scratch file there.
class TextDocumentTest : public ::testing::Test {
protected:
    // The constructor body runs after the member initializers, so dir already exists and
    // previousDirectory already holds the old directory when the switch happens.
    TextDocumentTest() { QDir::setCurrent(dir.path()); }
    // The destructor body runs before dir is destroyed, so the temporary directory is no longer
    // the current one when it is removed.
    ~TextDocumentTest() override { QDir::setCurrent(previousDirectory); }

    // Builds an absolute path inside the temporary directory, so expected names do not depend on
    // the current directory.
    std::string path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
    void write(const std::string& file, const QByteArray& bytes)
    {
        QFile f(QString::fromStdString(file));
        // A fatal assertion here ends only this helper, which is why the helper returns void as
        // gtest requires.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const std::string& file)
    {
        QFile f(QString::fromStdString(file));
        // A file that cannot be read gives a marker, so a missing file never equals any expected
        // content, not even an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Builds count lines ended by CR LF, where line i repeats the letter 'a' + i % 26 length
    // times; for example, lines(2) gives "aaa\r\nbbb\r\n".
    std::string lines(int count, int length = 3)
    {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += std::string(static_cast<std::size_t>(length), static_cast<char>('a' + i % 26)) + "\r\n";
        return out;
    }
    void open(const std::string& file)
    {
        // Queues the name that the fake Open dialog will return, then clicks Open.
        world.files.openAnswers.push_back(file);
        doc.Open1Click();
    }
    // Flattens each shown box to "kind: text", so a whole sequence of boxes can be compared in one
    // expectation.
    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> out;
        for (const auto& b : world.boxes.shown)
            out.push_back(b.kind + ": " + b.text);
        return out;
    }

    // Declared before dir and doc, so it captures the directory before the constructor changes it.
    QString previousDirectory = QDir::currentPath();
    QTemporaryDir dir;
    test::FakeWorld world;
    test::MemoView view;
    TextBuffer buffer;
    // Declared last because it holds references to view, buffer and both fakes, which must already
    // be built.
    TextDocument doc{view, buffer, world.boxes, world.files};
};

TEST_F(TextDocumentTest, OpenLoadsAtMost300MemoLines)
{
    struct Case {
        const char* name;
        int fileLines;
        int lineLength;
        int wrap;
        int memoLines;
        bool tooLarge;
    };
    // With wrap 10, each 25-character line takes three display lines (10 + 10 + 5), so 100 of the
    // 200 file lines fill the 300 display lines and the rest are dropped with a box.
    const Case cases[] = {
        {"300 short lines", 300, 3, 0, 300, false},
        {"301 short lines", 301, 3, 0, 300, true},
        {"wrapped lines use up several", 200, 25, 10, 300, true},  // 100 file lines take 300 display lines
    };
    for (const Case& c : cases) {
        // Cleared on each pass, so the box count covers only this case's Open.
        world.boxes.shown.clear();
        view.wrap = c.wrap;
        write(path("t.txt"), QByteArray::fromStdString(lines(c.fileLines, c.lineLength)));
        open(path("t.txt"));
        EXPECT_EQ(view.memoLineCount(), c.memoLines) << c.name;
        EXPECT_EQ(boxTexts().size(), c.tooLarge ? 1u : 0u) << c.name;
        if (c.tooLarge) {
            EXPECT_EQ(boxTexts()[0], "information: File too large!\r\nOnly the first 300 lines loaded.") << c.name;
        }
    }

    // 299 display lines, then a line that wraps into three: the memo holds 302, the buffer 300.
    view.wrap = 10;
    write(path("t.txt"), QByteArray::fromStdString(lines(299) + std::string(30, 'z')));
    open(path("t.txt"));
    EXPECT_EQ(view.memoLineCount(), 302);
    EXPECT_EQ(buffer.Lines[299], std::string(10, 'z'));
}

TEST_F(TextDocumentTest, OpenNamesTheTextAndLeavesTheBlankPanelInView)
{
    view.modified = true;
    world.boxes.answers = {Answer::No};
    write(path("lesson.txt"), "A B C\r\n" + QByteArray(300, 'x') + "\r\n");
    open(path("lesson.txt"));

    EXPECT_EQ(doc.CurrentFileName, path("lesson.txt"));
    EXPECT_EQ(view.caption.toStdString(), path("lesson.txt"));
    // Two separate length limits apply: the 300-character line reaches the memo cut to 255
    // characters, and the buffer keeps only 100 of them.
    EXPECT_EQ(view.lines, (QStringList{"A B C", QString(255, u'x')}));
    EXPECT_EQ(buffer.Lines[0], "A B C");
    EXPECT_EQ(buffer.Lines[1], std::string(100, 'x'));
    // After Open, the blank panel stays shown in place of the memo, and the focus call happened
    // while the panel was visible.
    EXPECT_TRUE(view.blankVisible);
    EXPECT_FALSE(view.memoVisible);
    EXPECT_TRUE(view.focusedWhileVisible);
    EXPECT_FALSE(view.modified);
    // The fake dialog records each request, so the title and the filter it was given can be
    // checked.
    EXPECT_EQ(world.files.requests.at(0).title, "Open File");
    EXPECT_EQ(world.files.requests.at(0).selectedFilter, kTextFilesEntry);
}

TEST_F(TextDocumentTest, AFileThatCannotBeOpenedChangesNothing)
{
    write(path("before.txt"), "old\r\n");
    open(path("before.txt"));
    view.lines = QStringList{"edited"};
    open(path("missing.txt"));

    // The failed Open shows one error box, then leaves both the document's name and the edited
    // memo as they were.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"error: Could not access file \"" + path("missing.txt") +
                                                   "\".\r\nNo such file or directory."});
    EXPECT_EQ(doc.CurrentFileName, path("before.txt"));
    EXPECT_EQ(view.lines, QStringList{"edited"});
    doc.Save1Click();
    // Save writes the edited memo to the earlier file; a single line is written with no line end
    // after it.
    EXPECT_EQ(read(path("before.txt")), "edited");
}

TEST_F(TextDocumentTest, SaveAsksForANameOnlyForAnUntitledText)
{
    struct Case {
        std::string current;
        bool asks;
        std::string title;
    };
    // The dialog appears only when the name part is exactly "UNTITLED", in capitals and without an
    // extension, or when the name is empty. The title puts in the bare name, so an empty name
    // gives two spaces.
    const Case cases[] = {
        {"UNTITLED", true, "Save UNTITLED As"},
        {path("UNTITLED"), true, "Save UNTITLED As"},
        {"", true, "Save  As"},
        {path("untitled"), false, ""},
        {path("UNTITLED.txt"), false, ""},
    };
    for (const Case& c : cases) {
        world.files.requests.clear();
        doc.CurrentFileName = c.current;
        view.lines = QStringList{"text"};
        view.modified = true;
        doc.Save1Click();  // the dialog, if any, is cancelled
        EXPECT_EQ(world.files.requests.size(), c.asks ? 1u : 0u) << c.current;
        // The modified mark stays set only when the dialog appeared and was cancelled; otherwise
        // the file was written and the mark cleared.
        EXPECT_EQ(view.modified, c.asks) << c.current;
        if (c.asks) {
            EXPECT_EQ(world.files.requests[0].title, c.title) << c.current;
        }
    }
}

TEST_F(TextDocumentTest, SaveAsWritesUnderTheChosenName)
{
    view.lines = QStringList{"A B", "", "C"};
    view.modified = true;
    world.files.saveAnswers.push_back(path("out.txt"));
    doc.SaveAs1Click();
    // Lines are joined with CR LF, with no line end after the last line; the empty middle line
    // survives.
    EXPECT_EQ(read(path("out.txt")), "A B\r\n\r\nC");
    EXPECT_EQ(doc.CurrentFileName, path("out.txt"));
    EXPECT_EQ(view.caption.toStdString(), path("out.txt"));
    EXPECT_FALSE(view.modified);
    // The fixture's document starts untitled, so the dialog is offered "UNTITLED" as its starting
    // name.
    EXPECT_EQ(world.files.requests.at(0).initialPath, "UNTITLED");
}

TEST_F(TextDocumentTest, FilesComeBackInTheFormTheyWereRead)
{
    // Each file is opened and saved unchanged and must come back byte for byte, so the form found
    // on reading has to be kept for writing.
    for (QByteArray file : {QByteArray("\x14 par\xB6\r\ncaf\xE9"), QByteArray("\x14 pi\xC5\x82ka\r\n\xE2\x86\x92")}) {
        write(path("f.txt"), file);
        open(path("f.txt"));
        doc.Save1Click();
        EXPECT_EQ(read(path("f.txt")), file);
    }
}

TEST_F(TextDocumentTest, AFailedSaveKeepsTheOldFileAndTheModifiedMark)
{
    write(path("keep.txt"), "old text");
    open(path("keep.txt"));
    view.lines = QStringList{QString(4096, u'n')};
    view.modified = true;

    // Under a 100-byte file size limit, writing 4096 characters fails partway through.
    test::WithFileSizeLimit(100, [&] { doc.Save1Click(); });

    EXPECT_EQ(read(path("keep.txt")), "old text");
    EXPECT_TRUE(view.modified);
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].kind, "error");
    EXPECT_EQ(world.boxes.shown[0].text.rfind("Cannot create file \"" + path("keep.txt") + "\".", 0), 0u);
    // Only the original file remains in the directory after the failed write.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.txt"});  // no temporary file left
}

TEST_F(TextDocumentTest, TheSaveQuestionGuardsOpenAndExit)
{
    struct Case {
        const char* name;
        std::vector<Answer> answers;
        std::optional<std::string> saveAs;  // the name chosen in the Save As dialog
        bool goesOn;
        bool saved;
    };
    // Cancel stops the action. No goes on without saving. Yes opens Save As, because the name is
    // UNTITLED: a chosen name saves and goes on, a cancelled dialog goes on unsaved, and a failed
    // save stops.
    const Case cases[] = {
        {"Cancel", {Answer::Cancel}, {}, false, false},
        {"No", {Answer::No}, {}, true, false},
        {"Yes", {Answer::Yes}, "saved.txt", true, true},
        {"Yes, then the dialog is cancelled", {Answer::Yes}, std::nullopt, true, false},
        {"Yes, and the save fails", {Answer::Yes}, "no/such/dir/saved.txt", false, false},
    };
    write(path("other.txt"), "other");
    for (const Case& c : cases) {
        for (bool exit : {false, true}) {
            // Removed before each run, so a file saved by an earlier case cannot count as this
            // case's save.
            QFile::remove(QString::fromStdString(path("saved.txt")));
            view.lines = QStringList{"typed"};
            view.modified = true;
            view.closed = false;
            doc.CurrentFileName = "UNTITLED";
            world.boxes.answers.assign(c.answers.begin(), c.answers.end());
            // A nullopt answer makes the fake Save As dialog cancel.
            world.files.saveAnswers = {c.saveAs ? std::optional(path(c.saveAs->c_str())) : std::nullopt};
            world.files.openAnswers = {path("other.txt")};
            world.boxes.shown.clear();
            exit ? doc.Exit1Click() : doc.Open1Click();

            EXPECT_EQ(world.boxes.shown.at(0).text, "Save text?") << c.name;
            // For Exit, going on means the view was closed; for Open, it means the memo now holds
            // the other file.
            const bool wentOn = exit ? view.closed : view.lines == QStringList{"other"};
            EXPECT_EQ(wentOn, c.goesOn) << c.name << (exit ? " / Exit" : " / Open");
            EXPECT_EQ(read(path("saved.txt")) == "typed", c.saved) << c.name;
        }
    }
}

TEST_F(TextDocumentTest, ExitRemovesTheScratchFileQuietly)
{
    write(path(kScratchFileName), "scratch");
    doc.Exit1Click();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path(kScratchFileName))));
    EXPECT_TRUE(view.closed);

    view.closed = false;
    // With no scratch file present, Exit still closes the view and shows no box.
    doc.Exit1Click();  // nothing to remove
    EXPECT_TRUE(view.closed);
    EXPECT_TRUE(world.boxes.shown.empty());
}

TEST_F(TextDocumentTest, LoadTextFileAppendsWithoutRenaming)
{
    view.lines = QStringList{"first"};
    // The memo already holds 1 line and the file gives 401, so the total is capped at 300; here
    // the first loaded line is cut to 100 characters, not 255.
    write(path("cmd.txt"), QByteArray(120, 'y') + "\r\n" + QByteArray::fromStdString(lines(400)));
    EXPECT_TRUE(doc.LoadTextFile(path("cmd.txt")));
    EXPECT_EQ(view.lines.size(), 300);
    EXPECT_EQ(view.lines[0], u"first");
    EXPECT_EQ(view.lines[1], QString(100, u'y'));
    // Loading appends to the memo without renaming the document, changing the caption or touching
    // the buffer.
    EXPECT_EQ(doc.CurrentFileName, "UNTITLED");
    EXPECT_EQ(view.caption, u"Zarelo");
    EXPECT_EQ(buffer.Lines[0], "");
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"information: File too large!\r\nOnly the first 300 lines loaded."});

    // A file that cannot be read makes LoadTextFile return false and shows the same access error
    // as Open.
    EXPECT_FALSE(doc.LoadTextFile(path("none.txt")));
    EXPECT_EQ(boxTexts().back(),
              "error: Could not access file \"" + path("none.txt") + "\".\r\nNo such file or directory.");
}

TEST_F(TextDocumentTest, WarnsWhenTheMemoPasses300Lines)
{
    for (int count : {300, 301}) {
        world.boxes.shown.clear();
        view.lines = QStringList(count, "x");
        doc.Memo1Change();
        // The warning appears only once the memo holds more than 300 lines; exactly 300 shows
        // nothing.
        EXPECT_EQ(world.boxes.shown.size(), count > 300 ? 1u : 0u);
    }
    EXPECT_EQ(boxTexts()[0], "information: You are exceeding the 300 line maximum!\r\nThe excess will be truncated.");
}

TEST_F(TextDocumentTest, NewKeepsTheDirectoryAndTheOptionsDialogsTouchNoText)
{
    doc.CurrentFileName = "/home/me/lesson.txt";
    doc.Form.encoding = FileForm::Encoding::Utf8;
    // NameNewText keeps the directory part, puts UNTITLED in place of the file part and resets
    // Form to its default.
    doc.NameNewText();
    EXPECT_EQ(doc.CurrentFileName, "/home/me/UNTITLED");
    EXPECT_EQ(doc.Form, FileForm{});

    world.files.saveAnswers = {"/home/me/mine.def"};
    doc.OptionsFileName = "/etc/tavow.def";
    EXPECT_TRUE(doc.ChooseOptionsFileToSave());
    // The Save dialog's title uses only the base name of the current options file.
    EXPECT_EQ(world.files.requests.back().title, "Save tavow.def As");
    EXPECT_EQ(world.files.requests.back().selectedFilter, kOptionsFilesEntry);
    EXPECT_EQ(doc.OptionsFileName, "/home/me/mine.def");
    // No open answer is queued, so the Load dialog is cancelled: it returns false and the options
    // name stays as it was.
    EXPECT_FALSE(doc.ChooseOptionsFileToLoad());
    EXPECT_EQ(world.files.requests.back().initialPath, "");
    EXPECT_EQ(doc.OptionsFileName, "/home/me/mine.def");
    // Neither options dialog changes the text's name or the caption.
    EXPECT_EQ(doc.CurrentFileName, "/home/me/UNTITLED");
    EXPECT_EQ(view.caption, u"Zarelo");
}

}  // namespace
}  // namespace tavo::documents
