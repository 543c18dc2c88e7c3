/*
 * Tests MemoEdit, the text box that gives the program single-byte text with "\r\n" line breaks
 * while holding the text as Unicode. The fixture sizes and sets the font of one unshown memo per
 * test. Tests cover counting lines, adding and replacing lines, display lines under word wrap, the
 * 255-character cap on reading a line, byte and Unicode round trips, the modified mark and undo,
 * the key-press handler's timing and its treatment of input-method and auto-repeat input, and
 * reading every line in one pass.
 */
#include "platform/desktop/MemoEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPlainTextDocumentLayout>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo::platform {
namespace {

// A memo as the main window has it: 531 x 278, "Courier" 16 pixels, never shown.
struct MemoFixture : ::testing::Test {
    MemoFixture()
    {
        QFont f("Courier");
        f.setPixelSize(16);
        memo.setFont(f);
        memo.setGeometry(8, 8, 531, 278);
    }
    MemoEdit memo;
};

TEST_F(MemoFixture, CountsLinesButNotAnEmptyLastLine)
{
    struct Case {
        const char* text;
        int lines;
    };
    // An empty line after the final break is not counted: "a\r\n" is 1 line and "a\r\n\r\n" is 2.
    // Each text must also come back byte for byte.
    const Case cases[] = {
        {"", 0}, {"a", 1}, {"a\r\n", 1}, {"a\r\nb", 2}, {"a\r\n\r\n", 2}, {"\r\n", 1}, {"\r\n\r\nx", 3},
    };
    for (const auto& c : cases) {
        memo.setText(c.text);
        EXPECT_EQ(memo.lineCount(), c.lines) << '"' << c.text << '"';
        EXPECT_EQ(memo.text(), c.text);
    }
}

TEST_F(MemoFixture, AddedLinesEndWithALineBreakOnlyWhenTheTextDid)
{
    memo.addLine("A");
    memo.addLine("B");
    EXPECT_EQ(memo.text(), "A\r\nB\r\n");
    EXPECT_EQ(memo.lines(), (std::vector<std::string>{"A", "B"}));

    memo.setText("x");
    memo.addLine("y");
    // Because "x" had no final break, the break goes before "y" and none is added after it.
    EXPECT_EQ(memo.text(), "x\r\ny");
}

TEST_F(MemoFixture, EchoRebuildsTheTextLineByLine)
{
    memo.setText("old text");
    memo.clearLines();
    for (const char* step : {"A", "AB", "AB\r\n"})
        memo.replaceLine(0, step);
    memo.replaceLine(1, "C");
    EXPECT_EQ(memo.text(), "AB\r\nC");
    // The document holds one character per break, so the count is 2 for "AB", 1 for the break and
    // 1 for "C", giving 4, not 5.
    EXPECT_EQ(memo.textCursor().position(), 4);  // after the C

    // Indices past the last line or below 0 change nothing.
    memo.replaceLine(2, "beyond the text");
    memo.replaceLine(-1, "before it");
    EXPECT_EQ(memo.text(), "AB\r\nC");
}

TEST_F(MemoFixture, WithWordWrapADisplayLineIsALine)
{
    const std::string longLine(200, 'W');
    memo.setLines({longLine, "short"});
    ASSERT_TRUE(memo.wordWrap());
    const int wrapped = memo.lineCount();
    // 200 W's cannot fit in 531 pixels of 16-pixel Courier, so lineCount counts the display lines,
    // more than 3.
    EXPECT_GT(wrapped, 3);
    std::string joined;
    for (int i = 0; i + 1 < wrapped; ++i)
        joined += memo.line(i);
    EXPECT_EQ(joined, longLine);
    EXPECT_EQ(memo.line(wrapped - 1), "short");

    memo.setWordWrap(false);
    EXPECT_EQ(memo.lineCount(), 2);
    // With wrapping off, each line given to setLines ends with "\r\n".
    EXPECT_EQ(memo.text(), longLine + "\r\nshort\r\n");
}

TEST_F(MemoFixture, ReadingALineYieldsAtMost255Characters)
{
    memo.setWordWrap(false);
    memo.setLines({std::string(300, 'x')});
    EXPECT_EQ(memo.line(0).size(), 255u);
    // 300 characters plus "\r\n" make 302.
    EXPECT_EQ(memo.text().size(), 302u);  // the whole text stays whole
}

TEST_F(MemoFixture, EveryCodeSurvivesAndBothParagraphSignsStayApart)
{
    std::string all;
    // Every byte from 1 to 255 except CR and LF.
    for (int c = 1; c < 256; ++c)
        if (c != '\r' && c != '\n')
            all.push_back(static_cast<char>(c));
    memo.setWordWrap(false);
    memo.setLines({all});
    EXPECT_EQ(memo.line(0), all);
    EXPECT_EQ(memo.text(), all + "\r\n");

    memo.setText("\x14\xB6");
    const QString shown = memo.toPlainText();
    ASSERT_EQ(shown.size(), 2);
    // Byte 0x14 is shown as kParagraphGlyph and 0xB6 as U+00B6, so the two stay distinct on
    // screen.
    EXPECT_EQ(shown[0], QChar(MemoEdit::kParagraphGlyph));
    EXPECT_EQ(shown[1], QChar(0x00B6));
    EXPECT_TRUE(QFontMetrics(memo.font()).inFontUcs4(MemoEdit::kParagraphGlyph) ||
                QFontMetrics(QFont("DejaVu Sans Mono")).inFontUcs4(MemoEdit::kParagraphGlyph));
}

TEST_F(MemoFixture, TheUnicodeFormLosesNothing)
{
    const QString text = QString::fromUtf8("\u0142\u0014\u00B6\u00A0\u20AC");  // an l with stroke has no code
    memo.setTextLines({text, QString()});
    EXPECT_EQ(memo.lineCount(), 2);
    EXPECT_EQ(memo.lineText(0), text);
    EXPECT_EQ(memo.wholeText(), text + "\n\n");
    // Converting to bytes gives '?' for the l with stroke, and 0x14, 0xB6, 0xA0 and 0x80 for the
    // other four.
    EXPECT_EQ(memo.line(0), "?\x14\xB6\xA0\x80");
}

TEST_F(MemoFixture, OnlyTheUsersEditsMarkTheTextModifiedAndCanBeUndone)
{
    memo.setText("abc");
    memo.addLine("d");
    memo.replaceLine(0, "x");
    // The program's own setText, addLine and replaceLine leave both the modified mark and the undo
    // stack empty.
    EXPECT_FALSE(memo.modified());
    EXPECT_FALSE(memo.document()->isUndoAvailable());

    memo.setCaretPosition(0);
    QTest::keyClicks(&memo, "Z");
    EXPECT_TRUE(memo.modified());
    EXPECT_TRUE(memo.document()->isUndoAvailable());

    memo.addLine("e");  // the program's change keeps the user's mark
    EXPECT_TRUE(memo.modified());
    memo.setModified(false);
    EXPECT_FALSE(memo.modified());
}

TEST_F(MemoFixture, TypedCharactersReachTheHandlerBeforeTheyAreInserted)
{
    std::string typed;
    std::vector<std::string> textSeen;
    memo.setKeyPressHandler([&](char c) {
        typed.push_back(c);
        textSeen.push_back(memo.text());
    });
    QTest::keyClicks(&memo, QString::fromUtf8("a\u00C4"));
    QTest::keyClick(&memo, Qt::Key_Return);
    EXPECT_EQ(typed, "a\xC4\r");
    // Each entry is the text before that key was inserted, which shows the handler runs first.
    EXPECT_EQ(textSeen, (std::vector<std::string>{"", "a", "a\xC4"}));
    // Return reaches the handler as '\r' and is stored as a "\r\n" break.
    EXPECT_EQ(memo.text(), "a\xC4\r\n");
}

TEST_F(MemoFixture, ComposedAndUncodedCharactersReachTheHandlerLikeTypedOnes)
{
    std::string typed;
    memo.setKeyPressHandler([&](char c) { typed.push_back(c); });
    // An input method commits "é" and then a character that Windows-1252 lacks.
    for (const char* committed : {"\u00E9", "\u0161\u4E2D"}) {
        QInputMethodEvent event;
        event.setCommitString(QString::fromUtf8(committed));
        QCoreApplication::sendEvent(&memo, &event);
    }
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("\u4E2D"));
    QCoreApplication::sendEvent(&memo, &key);
    // é gives 0xE9 and š gives 0x9A; 中 has no Windows-1252 code and gives 0x7F both times, while
    // the text keeps all four characters.
    EXPECT_EQ(typed, "\xE9\x9A\x7F\x7F");
    EXPECT_EQ(memo.lineText(0), QString::fromUtf8("\u00E9\u0161\u4E2D\u4E2D"));
}

TEST_F(MemoFixture, AnAutoRepeatWhileAKeyIsHandledIsInsertedWithoutNesting)
{
    int depth = 0;
    int deepest = 0;
    std::string typed;
    memo.setKeyPressHandler([&](char c) {
        typed.push_back(c);
        deepest = std::max(deepest, ++depth);
        if (typed == "a") {
            // Held down: the repeats arrive while the first key is still being handled.
            for (int i = 0; i < 3; ++i) {
                QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a", true);
                QCoreApplication::sendEvent(&memo, &repeat);
            }
            QKeyEvent other(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
            QCoreApplication::sendEvent(&memo, &other);  // a new key still nests, as the typist means it
        }
        --depth;
    });
    // Trace: 'a' enters the handler at depth 1; its three repeats are inserted without calling it;
    // 'b' calls it at depth 2; the later repeat calls it again, giving "aba" and 1 + 3 + 1 = 5
    // a's.
    QTest::keyClick(&memo, Qt::Key_A);
    QKeyEvent laterRepeat(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a", true);
    QCoreApplication::sendEvent(&memo, &laterRepeat);  // a repeat with nothing in progress sounds
    EXPECT_EQ(typed, "aba");
    EXPECT_EQ(deepest, 2);
    EXPECT_EQ(memo.lineText(0).count('a'), 5);
}

// The memo's layout, counting the blocks whose place is asked for: reading the lines asks for every block's.
class CountingLayout : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;
    QRectF blockBoundingRect(const QTextBlock& block) const override
    {
        // mutable, because blockBoundingRect is const.
        ++asked;
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    }
    mutable long asked = 0;
};

TEST_F(MemoFixture, ReadsEveryLineWithItsWrapMarkInOneWalkOverTheText)
{
    auto* document = new QTextDocument(&memo);
    auto* layout = new CountingLayout(document);
    document->setDocumentLayout(layout);
    memo.setDocument(document);

    // 300 lines: short ones, empty ones, ones that wrap, one longer than a line is read, and code 20.
    std::string text;
    constexpr int kBlocks = 300;
    for (int i = 0; i < kBlocks; ++i) {
        // Blocks cycle through five kinds: short, empty, wrapping words, 300 x's (longer than the
        // 255-character read) and "a", code 20, "b".
        switch (i % 5) {
        case 0: text += "short"; break;
        case 1: break;
        case 2:
            for (int w = 0; w < 30; ++w)
                text += "word ";
            break;
        case 3: text += std::string(300, 'x'); break;
        default:
            text += "a\x14"
                    "b";
            break;
        }
        text += "\r\n";
    }
    memo.setText(text);

    layout->asked = 0;
    const auto lines = memo.linesWithWraps();
    // At most two lookups per block; reading each line separately would repeat the walk for every
    // line.
    EXPECT_LE(layout->asked, 2 * kBlocks) << "the lines were read one by one, each walking the whole text";

    // The same lines and marks as reading them one by one.
    ASSERT_EQ(static_cast<int>(lines.size()), memo.lineCount());
    EXPECT_GT(lines.size(), static_cast<std::size_t>(kBlocks)) << "some lines wrap";
    int continued = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int index = static_cast<int>(i);
        EXPECT_EQ(lines[i].text, memo.lineText(index)) << index;
        EXPECT_EQ(lines[i].continues, memo.lineContinues(index)) << index;
        continued += lines[i].continues ? 1 : 0;
    }
    EXPECT_GT(continued, 0);
    // The last of the 300 blocks is 299 % 5 = 4, the code-20 kind; the trailing empty line is not
    // counted.
    EXPECT_EQ(lines.back().text, QStringLiteral(u"a\u0014b"));  // code 20 read back as itself
}

TEST_F(MemoFixture, SelectedTextUsesTheProgramsLineBreaks)
{
    memo.setText("ab\r\ncd");
    memo.selectAll();
    // The break comes back as "\r\n".
    EXPECT_EQ(memo.selectedText(), "ab\r\ncd");
}

}  // namespace
}  // namespace tavo::platform
