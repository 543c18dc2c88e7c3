/*
 * Drives the New command end to end and checks what it leaves in the fake window, the text buffer,
 * the document and the message boxes. NewFixture wires a NewTextCommand to one FakeMainWindow, a
 * TextBuffer, a TextDocument and a FakeWorld whose boxes and files queue their answers. The
 * command's clock is a lambda returning a fixed TimeOfDay, so each call with the same time gives
 * the same text. The cases cover a generated page, keyboard entry, refusal when the selection
 * cannot complete a group, and the save prompt for modified text with its Cancel, No, Yes and
 * failed-save branches.
 */
#include "selection/NewText.h"

#include "documents/DocumentView.h"
#include "records/TextBuffer.h"
#include "documents/TextDocument.h"
#include "selection/RandomText.h"
#include "support/FakeServices.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavo::selection {

using records::CharacterSelection;
using records::ProsignSK;

namespace {

// Records every view call in public fields that the tests read back; the memo starts as one line,
// "old text", so a test can tell whether New replaced it.
class FakeMainWindow : public documents::DocumentView, public NewTextView {
public:
    int memoLineCount() const override { return static_cast<int>(memo.size()); }
    std::vector<records::MemoLine> memoLines() const override
    {
        std::vector<records::MemoLine> out;
        for (const QString& line : memo)
            out.push_back({line});
        return out;
    }
    void addMemoText(const QString& text) override { memo.push_back(text); }
    void clearMemo() override { memo.clear(); }
    QString memoWholeText() const override
    {
        QStringList all;
        for (const QString& line : memo)
            all << line;
        return all.join('\n');
    }
    bool memoModified() const override { return modified; }
    void setMemoModified(bool m) override { modified = m; }
    void setMemoVisible(bool visible) override { memoVisible = visible; }
    void setBlankPanelVisible(bool visible) override { blankPanelVisible = visible; }
    // Focus lands only once the memo has been made visible, so memoFocused being true shows that
    // setMemoVisible(true) came before focusMemoAtStart.
    void focusMemoAtStart() override { memoFocused = memoVisible; }
    void setWindowCaption(const QString& text) override { caption = text; }
    void closeMainWindow() override {}

    std::string memoFontName() const override { return font; }
    void setTitlePanel(const std::string& text) override { title = text; }
    void setBlankPanelBusy(bool busy) override
    {
        // Each call appends "+" or "-" and then the memo's line count at that moment; "+1-0" means
        // busy was set while the old line was still there and cleared once the memo was empty.
        busyLog += busy ? "+" : "-";
        busyLog += std::to_string(memo.size());
    }

    std::vector<QString> memo{"old text"};
    bool modified = false;
    bool memoVisible = false;
    bool blankPanelVisible = true;
    bool memoFocused = false;
    // A caption that New must leave unchanged whenever it refuses or is cancelled.
    QString caption = "Zarelo";
    std::string font = "System";
    std::string title = "TAVO";
    std::string busyLog;
};

struct NewFixture : ::testing::Test {
    // The file name points into the temporary directory, so a save writes a real file the test can
    // look for, and UNTITLED is expected in the same folder.
    NewFixture() { document.CurrentFileName = dir.path().toStdString() + "/lesson.txt"; }

    void New(TimeOfDay time = {10, 20, 30, 40}) { command(time).New1Click(); }
    NewTextCommand command(TimeOfDay time)
    {
        // The window is passed twice, once as the DocumentView and once as the NewTextView; the
        // clock lambda captures the time by value, so the command can outlive the argument.
        return NewTextCommand{selection, document, window, window, buffer, world.boxes, [time] { return time; }};
    }
    std::string dirPart() const { return dir.path().toStdString() + "/"; }

    QTemporaryDir dir;
    test::FakeWorld world;
    CharacterSelection selection;
    FakeMainWindow window;
    records::TextBuffer buffer;
    // Declared after window, buffer and world because members are built in declaration order and
    // the document takes them by reference.
    documents::TextDocument document{window, buffer, world.boxes, world.files};
};

TEST_F(NewFixture, GeneratesAPageOfGroupsIntoBufferAndMemo)
{
    New();
    ASSERT_EQ(window.memo.size(), 100u);
    for (std::size_t i = 0; i < 100; ++i) {
        // 59 characters per line: ten groups of five plus nine separating spaces, 50 + 9.
        EXPECT_EQ(window.memo[i].size(), 59) << i;
        EXPECT_EQ(window.memo[i].toStdString(), buffer.Lines[i]);
    }
    EXPECT_EQ(window.title, "Randomly Generated Text");
    EXPECT_EQ(window.busyLog, "+1-0") << "busy from before the memo is emptied until before it is filled";
    // A new text is named UNTITLED in the folder of the previous file.
    EXPECT_EQ(document.CurrentFileName, dirPart() + "UNTITLED");
    EXPECT_EQ(window.caption.toStdString(), dirPart() + "UNTITLED");
    EXPECT_TRUE(window.memoVisible);
    EXPECT_TRUE(window.memoFocused);
    EXPECT_TRUE(world.boxes.shown.empty());

    // The seed comes from the time of day: the same time repeats the page, and a time one
    // hundredth later changes it.
    const auto first = window.memo;
    New();
    EXPECT_EQ(window.memo, first) << "the same time of day gives the same text";
    New({10, 20, 30, 41});
    EXPECT_NE(window.memo, first);
}

TEST_F(NewFixture, CharactersFromKeyboardGiveAnEmptyFocusedMemo)
{
    // RandomCharacters 0 selects keyboard entry, and the group flags are cleared to show that
    // entry needs no completable selection.
    selection.RandomCharacters = 0;
    selection.Letters = selection.Numbers = selection.Punctuation = 0;  // not needed for typing
    buffer.Lines[0] = "kept";
    New();
    EXPECT_TRUE(window.memo.empty());
    EXPECT_EQ(window.title, "Enter text from keyboard");
    EXPECT_FALSE(window.blankPanelVisible);
    EXPECT_TRUE(window.memoVisible);
    EXPECT_TRUE(window.memoFocused);
    EXPECT_EQ(window.caption.toStdString(), dirPart() + "UNTITLED");
    // Keyboard entry leaves the buffer as it was and only empties the memo.
    EXPECT_EQ(buffer.Lines[0], "kept");
    EXPECT_TRUE(world.boxes.shown.empty());
}

TEST_F(NewFixture, RefusesWhenNothingCanBeGenerated)
{
    struct Case {
        const char* name;
        void (*setUp)(CharacterSelection&);
    };
    const Case cases[] = {
        {"prosigns only",
         [](CharacterSelection& s) {
             s.Letters = s.Numbers = s.Punctuation = 0;
             s.Prosigns = 1;
         }},
        {"custom selection closed with an empty set", [](CharacterSelection& s) { s.CustomSelected = 1; }},
        {"barred only closed with an empty set",
         [](CharacterSelection& s) {
             s.BarredSelected = 1;
             s.BarredOnly = 1;
         }},
        {"custom prosigns only, flag not yet computed",
         [](CharacterSelection& s) {
             s.CustomSelected = 1;
             s.CustomSet.set(ProsignSK);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The selection is reset for each case so that no flag carries over from the previous one.
        selection = CharacterSelection{};
        c.setUp(selection);
        world.boxes.shown.clear();
        // The text is marked modified, yet only two boxes appear and none is "Save text?", so the
        // refusal comes before any offer to save.
        window.modified = true;
        New();
        ASSERT_EQ(world.boxes.shown.size(), 2u);
        EXPECT_EQ(world.boxes.shown[0].kind, "beep");
        EXPECT_EQ(world.boxes.shown[1].kind, "information");
        EXPECT_EQ(world.boxes.shown[1].text,
                  "Characters have not been selected. Make selections \r\nfrom the 'Code Generation' menu.");
        EXPECT_EQ(world.boxes.shown[1].helpTopic, 9);
        // A refused New leaves the memo, the file name and the caption exactly as they were.
        EXPECT_EQ(window.memo, std::vector<QString>{"old text"});
        EXPECT_EQ(document.CurrentFileName, dir.path().toStdString() + "/lesson.txt");
        EXPECT_EQ(window.caption, "Zarelo");
    }
}

TEST_F(NewFixture, ModifiedTextIsOfferedForSavingFirst)
{
    struct Case {
        platform::Answer answer;
        bool generated;
        bool saved;
    };
    const Case cases[] = {
        {platform::Answer::Cancel, false, false},
        {platform::Answer::No, true, false},
        {platform::Answer::Yes, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        // The file is removed first, so its existence afterwards proves that this case's answer
        // saved it.
        QFile::remove(dir.filePath("lesson.txt"));
        document.CurrentFileName = dir.path().toStdString() + "/lesson.txt";
        window.memo = {"old text"};
        window.caption = "Zarelo";
        window.modified = true;
        world.boxes.shown.clear();
        // The fake boxes hand out the queued answers in order; the one answer here goes to the
        // "Save text?" question.
        world.boxes.answers = {c.answer};
        New();
        ASSERT_EQ(world.boxes.shown.size(), 1u);
        EXPECT_EQ(world.boxes.shown[0].text, "Save text?");
        // Cancel stops New with the single old line in place; No and Yes both go on to a page of
        // 100 lines.
        EXPECT_EQ(window.memo.size(), c.generated ? 100u : 1u);
        EXPECT_EQ(window.caption.toStdString(), c.generated ? dirPart() + "UNTITLED" : "Zarelo");
        EXPECT_EQ(QFile::exists(dir.filePath("lesson.txt")), c.saved);
        EXPECT_EQ(window.modified, !c.generated) << "a new text holds nothing typed";
    }
}

TEST_F(NewFixture, YesGoesOnWhenTheSaveAsDialogIsCancelledButNotWhenTheWriteFails)
{
    struct Case {
        std::string fileName;               // the text's name before New
        std::optional<std::string> chosen;  // the Save As dialog's answer
        bool generated;
    };
    // UNTITLED makes Yes open the Save As dialog, and cancelling it still lets New go on; a path
    // in a missing folder makes the write fail instead.
    const Case cases[] = {
        {dirPart() + "UNTITLED", std::nullopt, true},
        // The text would be lost: the failed save's error box ends New.
        {dirPart() + "no such folder/lesson.txt", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        document.CurrentFileName = c.fileName;
        window.memo = {"old text"};
        window.modified = true;
        world.boxes.shown.clear();
        world.boxes.answers = {platform::Answer::Yes};
        world.files.saveAnswers = {c.chosen};
        New();
        EXPECT_EQ(window.memo.size(), c.generated ? 100u : 1u);
        EXPECT_EQ(window.modified, !c.generated);
        // With generation the last box is the save question itself ("confirm"); a failed write
        // ends on its error box.
        EXPECT_EQ(world.boxes.shown.back().kind, c.generated ? "confirm" : "error");
    }
}

}  // namespace
}  // namespace tavo::selection
