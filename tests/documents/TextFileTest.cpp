#include "records/TextBuffer.h"
#include "documents/TextFile.h"
#include "records/UnicodeText.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace tavo::documents {
namespace {

using Encoding = FileForm::Encoding;

QByteArray bytesOf(std::string_view s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

TEST(TextFile, ReadsLinesByTheReadingRules)
{
    const QString longLine(300, u'x');
    struct Case {
        const char* name;
        std::string bytes;
        int maxLength;
        std::vector<QString> lines;
        Encoding encoding;
    };
    const Case cases[] = {
        {"CR LF between lines", "A B\r\nC", 255, {"A B", "C"}, Encoding::Windows1252},
        {"a final CR LF adds no line", "A B\r\nC\r\n", 255, {"A B", "C"}, Encoding::Windows1252},
        {"CR alone ends a line", "a\rb", 255, {"a", "b"}, Encoding::Windows1252},
        {"LF alone ends a line", "a\nb\n", 255, {"a", "b"}, Encoding::Windows1252},
        {"LF CR is two line ends", "a\n\rb", 255, {"a", "", "b"}, Encoding::Windows1252},
        {"empty lines stay", "a\r\n\r\n\r\nb", 255, {"a", "", "", "b"}, Encoding::Windows1252},
        {"Ctrl-Z ends the text", "a\r\nb\x1A\r\nc", 255, {"a", "b"}, Encoding::Windows1252},
        {"empty file", "", 255, {}, Encoding::Windows1252},
        {"paragraph codes", "\x14\xB6", 255, {QString::fromUcs4(U"\u0014\u00B6")}, Encoding::Windows1252},
        {"Windows-1252 beyond ASCII", "caf\xE9 \x80", 255, {QString::fromUcs4(U"caf\u00E9 \u20AC")},
         Encoding::Windows1252},
        {"valid UTF-8 beyond ASCII", "caf\xC3\xA9 \xC5\x82", 255, {QString::fromUcs4(U"caf\u00E9 \u0142")},
         Encoding::Utf8},
        {"long line, Open", std::string(300, 'x'), 255, {longLine.left(255)}, Encoding::Windows1252},
        {"long line, loader", std::string(300, 'x') + "\r\ny", 100, {longLine.left(100), "y"},
         Encoding::Windows1252},
        {"characters, not bytes, are cut", "\xF0\x9F\x98\x80\xC5\x82\xC5\x82", 2,
         {QString::fromUcs4(U"\U0001F600\u0142")}, Encoding::Utf8},
    };
    for (const Case& c : cases) {
        const DecodedText text = DecodeTextFile(bytesOf(c.bytes), c.maxLength);
        EXPECT_EQ(text.lines, c.lines) << c.name;
        EXPECT_EQ(text.form.encoding, c.encoding) << c.name;
    }
}

TEST(TextFile, EveryWindows1252CodeInALineSurvivesReadAndWrite)
{
    std::string line;
    for (int c = 0; c < 256; ++c)
        if (c != 10 && c != 13 && c != 26)
            line.push_back(static_cast<char>(c));
    const std::string file = line + "\r\n" + line;
    const DecodedText text = DecodeTextFile(bytesOf(file), 255);
    ASSERT_EQ(text.lines.size(), 2u);
    FileForm form = text.form;
    EXPECT_EQ(EncodeTextFile(text.lines[0] + u'\n' + text.lines[1], form), bytesOf(file));
    EXPECT_EQ(form.encoding, Encoding::Windows1252);
}

TEST(TextFile, AUtf8FileIsWrittenBackAsItWasRead)
{
    for (std::string file : {"\xEF\xBB\xBFpi\xC5\x82ka\r\n\x14", "\xCE\xB1\xCE\xB2\r\n\r\nc"}) {
        const DecodedText text = DecodeTextFile(bytesOf(file), 255);
        QStringList lines(text.lines.begin(), text.lines.end());
        FileForm form = text.form;
        EXPECT_EQ(EncodeTextFile(lines.join(u'\n'), form), bytesOf(file));
        EXPECT_EQ(form, text.form);
    }
}

TEST(TextFile, ATextWindows1252CannotHoldIsWrittenAsUtf8)
{
    FileForm form;
    EXPECT_EQ(EncodeTextFile(QString::fromUcs4(U"\u00E9\n\u0142"), form), bytesOf("\xC3\xA9\r\n\xC5\x82"));
    EXPECT_EQ(form.encoding, Encoding::Utf8);
}

TEST(TextBuffer, KeepsTheTextOfCharactersWithoutACode)
{
    TextBuffer buffer;
    const QString text = QString::fromUcs4(U"a\u0142\U0001F600b");
    SetBufferLine(buffer, 0, text);
    EXPECT_EQ(buffer.Lines[0], "a\x7F\x7F" "b");
    EXPECT_EQ(BufferLineText(buffer, 0), text);

    // Code that writes the codes alone (the generator) replaces the kept text.
    buffer.Lines[0] = "xyz";
    EXPECT_EQ(BufferLineText(buffer, 0), u"xyz");
}

TEST(TextBuffer, CopyLeavesTheLinesAboveTheMemoAlone)
{
    TextBuffer buffer;
    std::vector<std::string> fifty(50, "old"), ten(10, "new");
    EXPECT_EQ(CopyMemoToTextBuffer(fifty, buffer), 50);
    EXPECT_EQ(CopyMemoToTextBuffer(ten, buffer), 10);
    EXPECT_EQ(buffer.Lines[9], "new");
    EXPECT_EQ(buffer.Lines[10], "old");
    EXPECT_EQ(buffer.Lines[49], "old");

    std::vector<std::string> many(350, std::string(120, 'q'));
    EXPECT_EQ(CopyMemoToTextBuffer(many, buffer), 300);
    EXPECT_EQ(buffer.Lines[299], std::string(100, 'q'));
}

}  // namespace
}  // namespace tavo::documents
