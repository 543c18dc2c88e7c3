#include "records/TextBuffer.h"
#include "documents/TextFile.h"
#include "records/UnicodeText.h"
#include "support/SilentPipeWriter.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <thread>

namespace tavo::documents {

using records::BufferLineText;
using records::CopyMemoToTextBuffer;
using records::SetBufferLine;
using records::TextBuffer;

namespace {

using Encoding = FileForm::Encoding;

QByteArray bytesOf(std::string_view s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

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
        {"Windows-1252 beyond ASCII",
         "caf\xE9 \x80",
         255,
         {QString::fromUcs4(U"caf\u00E9 \u20AC")},
         Encoding::Windows1252},
        {"valid UTF-8 beyond ASCII",
         "caf\xC3\xA9 \xC5\x82",
         255,
         {QString::fromUcs4(U"caf\u00E9 \u0142")},
         Encoding::Utf8},
        {"long line, Open", std::string(300, 'x'), 255, {longLine.left(255)}, Encoding::Windows1252},
        {"long line, loader", std::string(300, 'x') + "\r\ny", 100, {longLine.left(100), "y"}, Encoding::Windows1252},
        {"characters, not bytes, are cut",
         "\xF0\x9F\x98\x80\xC5\x82\xC5\x82",
         2,
         {QString::fromUcs4(U"\U0001F600\u0142")},
         Encoding::Utf8},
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
    // A U+FEFF that begins a later line is text, not a byte-order mark.
    for (std::string file : {"\xEF\xBB\xBFpi\xC5\x82ka\r\n\x14", "\xCE\xB1\xCE\xB2\r\n\r\nc",
                             "\xEF\xBB\xBF\xEF\xBB\xBF"
                             "a\r\n\xEF\xBB\xBF"
                             "b"}) {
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

// The same text however the bytes arrive, and the end of the kept lines known exactly.
TEST(TextFile, ReadsAStreamKeepingAtMostTheLinesItMayUse)
{
    struct Case {
        const char* name;
        std::string bytes;
        int maxLines;
        std::vector<QString> lines;
        bool more;
    };
    const Case cases[] = {
        {"exactly the lines it may keep", "a\r\nb\r\nc\r\n", 3, {"a", "b", "c"}, false},
        {"one line more", "a\r\nb\r\nc\r\nd", 3, {"a", "b", "c"}, true},
        {"an empty line more", "a\r\nb\r\nc\r\n\r\n", 3, {"a", "b", "c"}, true},
        {"a Ctrl-Z after the last line", "a\r\nb\r\nc\r\n\x1A\r\nd", 3, {"a", "b", "c"}, false},
        {"an LF after the last CR belongs to it", "a\rb\rc\r\n", 3, {"a", "b", "c"}, false},
        {"no lines at all", "x", 0, {}, true},
        {"a UTF-8 character cut by the line's length",
         "\xC5\x82\xC5\x82\xC5\x82",
         2,
         {QString::fromUcs4(U"\u0142\u0142\u0142").left(2)},
         false},
    };
    for (const Case& c : cases) {
        for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, c.bytes.size() + 1}) {
            SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(chunk));
            TextLineReader reader(c.maxLines, 2);
            for (std::size_t at = 0; at < c.bytes.size() && reader.feed(std::string_view(c.bytes).substr(at, chunk));)
                at += chunk;
            const DecodedText text = reader.finish();
            EXPECT_EQ(text.lines, c.lines);
            EXPECT_EQ(text.more, c.more);
        }
    }
}

// A million lines, or a single line of 100 MB: the reader holds no more than 300 lines of 255 characters
// (four bytes a character at most) and stops once it knows the text goes on.
TEST(TextFile, AMillionLinesAreReadInBoundedMemory)
{
    constexpr std::size_t kBound = 300 * (4 * 255) + 3;
    std::string chunk;
    for (int i = 0; i < 1000; ++i)
        chunk += "line " + std::to_string(i) + " of a long file, long enough to be cut at 255 characters? no.\r\n";
    // Lines of 2000 four-byte characters, fed one at a time: the bound is reached only if each kept line is cut
    // to its 255 characters; a reader that kept whole lines would hold 2.4 MB by line 300.
    std::string emojiLine;
    for (int i = 0; i < 2000; ++i)
        emojiLine += "\xF0\x9F\x98\x80";
    emojiLine += "\r\n";
    TextLineReader lines(300, 255);
    std::size_t held = 0;
    int fed = 0;
    while (fed < 1'000'000) {
        const bool wantsMore = lines.feed(emojiLine);
        ++fed;
        held = std::max(held, lines.heldBytes());
        if (!wantsMore)
            break;
    }
    EXPECT_EQ(fed, 301);  // line 301 begun: the text goes on, and nothing further is read
    EXPECT_GE(held, 300u * 4 * 255);
    EXPECT_LE(held, kBound);
    const DecodedText text = lines.finish();
    EXPECT_EQ(text.lines.size(), 300u);
    EXPECT_EQ(text.lines.back().size(), 2 * 255);  // 255 characters, each two UTF-16 units
    EXPECT_TRUE(text.more);

    TextLineReader oneLine(300, 255);
    const std::string megabyte(1 << 20, 'x');
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(oneLine.feed(megabyte));
        EXPECT_LE(oneLine.heldBytes(), 4u * 255 + 3);
    }
    EXPECT_EQ(oneLine.finish().lines, std::vector<QString>{QString(255, u'x')});

    // The same from a file on disk.
    QTemporaryDir dir;
    const std::string path = dir.filePath("million.txt").toStdString();
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        for (int i = 0; i < 1000; ++i)
            std::fwrite(chunk.data(), 1, chunk.size(), f);
        std::fclose(f);
    }
    const TextRead read = ReadTextFile(path, 300, 255);
    ASSERT_EQ(read.status, TextRead::Status::Ok) << read.reason;
    EXPECT_EQ(read.text.lines.size(), 300u);
    EXPECT_EQ(read.text.lines[299], "line 299 of a long file, long enough to be cut at 255 characters? no.");
    EXPECT_TRUE(read.text.more);
}

// A pipe that streams without ever ending a line (as "tavow --render out.wav <(cat /dev/zero)" would give) is
// given up after 64 MiB, with the reason.
TEST(TextFile, APipeWithoutLineEndsEndsWithAMessage)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    std::thread writer([in = ends[1]] {
        const std::string zeros(1 << 16, '\0');
        while (::write(in, zeros.data(), zeros.size()) > 0) {
        }
        ::close(in);
    });
    const TextRead read = ReadTextFile("/proc/self/fd/" + std::to_string(ends[0]), 300, 255);
    ::close(ends[0]);  // the writer's next write fails, and it ends
    writer.join();
    std::signal(SIGPIPE, previous);
    EXPECT_EQ(read.status, TextRead::Status::ReadFailed);
    EXPECT_EQ(read.reason,
              "It is too long: a text may hold at most 64 MiB, and this one goes on beyond that in line 1.");
}

// The 64 MiB are the most of the whole text, not of one line: 100 lines of 1 MiB each are refused with words
// that say so, naming the line where reading stopped.
TEST(TextFile, ATextBeyond64MiBIsRefusedForItsWholeLength)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("hundred.txt").toStdString();
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::string line((1 << 20) - 2, 'E');
        line += "\r\n";
        for (int i = 0; i < 100; ++i)
            std::fwrite(line.data(), 1, line.size(), f);
        std::fclose(f);
    }
    const TextRead read = ReadTextFile(path, 300, 255);
    EXPECT_EQ(read.status, TextRead::Status::ReadFailed);
    EXPECT_EQ(read.reason,
              "It is too long: a text may hold at most 64 MiB, and this one goes on beyond that in line 65.");
}

// What a text file may be, for a text the user names and for a file of the program's own: only a missing
// file is told apart (the options file at start-up passes over it in silence), and a pipe is refused at once
// when only a regular file will do, whether or not anybody writes to it.
TEST(TextFile, RefusesWhatIsNoFileAndTellsAMissingOneApart)
{
    QTemporaryDir dir;
    const auto at = [&dir](const char* name) { return dir.filePath(QString::fromLatin1(name)).toStdString(); };
    ASSERT_EQ(::mkdir(at("folder").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("/dev/null", at("device").c_str()), 0);
    ASSERT_EQ(::symlink("loop", at("loop").c_str()), 0);
    ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0644), 0);
    std::FILE* text = std::fopen(at("text").c_str(), "wb");
    ASSERT_NE(text, nullptr);
    std::fputs("E\r\n", text);
    std::fclose(text);

    struct Case {
        const char* name;
        TextSource source;
        TextRead::Status status;
        const char* reason;
        bool missing;
    };
    using S = TextRead::Status;
    const Case cases[] = {
        {"text", TextSource::RegularFileOnly, S::Ok, "", false},
        {"none", TextSource::RegularFileOnly, S::NotOpened, "No such file or directory.", true},
        {"folder", TextSource::RegularFileOnly, S::NotOpened, "Is a directory.", false},
        {"device", TextSource::RegularFileOnly, S::NotOpened, "It is a device, not a text file.", false},
        {"loop", TextSource::RegularFileOnly, S::NotOpened, "Too many levels of symbolic links.", false},
        {"pipe", TextSource::RegularFileOnly, S::NotOpened, "It is a pipe, not a file.", false},
        {"pipe", TextSource::FileOrPipe, S::Ok, "", false},  // nobody writes to it: it reads as empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.source == TextSource::FileOrPipe ? " (pipe allowed)" : ""));
        const TextRead read = ReadTextFile(at(c.name), 200, 255, TextLineReader::Encoding::Windows1252, c.source);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.reason, c.reason);
        EXPECT_EQ(read.missing, c.missing);
    }

    // A pipe with a writer that holds it open and writes nothing: refused at once, never waited on.
    const test::SilentPipeWriter writer(at("pipe"));
    ASSERT_TRUE(writer.isOpen());
    const TextRead read =
        ReadTextFile(at("pipe"), 200, 255, TextLineReader::Encoding::Windows1252, TextSource::RegularFileOnly);
    EXPECT_EQ(read.status, TextRead::Status::NotOpened);
    EXPECT_EQ(read.reason, "It is a pipe, not a file.");
}

TEST(TextBuffer, KeepsTheTextOfCharactersWithoutACode)
{
    TextBuffer buffer;
    const QString text = QString::fromUcs4(U"a\u0142\U0001F600b");
    SetBufferLine(buffer, 0, text);
    EXPECT_EQ(buffer.Lines[0], "a\x7F\x7F"
                               "b");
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
