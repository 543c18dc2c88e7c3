#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace tavo::documents {

// The scratch file that holds the memo's text during a keyboard translation, in the current directory.
inline constexpr const char* kScratchFileName = "TAVOW.TMP";

// How a document's file is written: the form it was read in, or Windows-1252 for a new text. A file that is
// valid UTF-8 and holds characters beyond ASCII is read as UTF-8 (a leading byte-order mark is dropped and
// remembered); any other file is Windows-1252, byte for byte, so code 20 and every other code come back as
// they were saved.
struct FileForm {
    enum class Encoding { Windows1252, Utf8 };
    Encoding encoding = Encoding::Windows1252;
    bool byteOrderMark = false;

    friend bool operator==(const FileForm&, const FileForm&) = default;
};

// A file's text lines. A line ends at a carriage return (an LF right after it is skipped) or at a line feed
// (a Linux file's line end; the program's own files end lines with CR LF), and a Ctrl-Z (26) ends the text.
// A line end after the last line adds no empty line. Each line keeps at most `maxLineLength` characters.
struct DecodedText {
    std::vector<QString> lines;
    FileForm form;
    bool more = false;  // text followed the last line that was kept
};

// Reads a file's lines as its bytes arrive, keeping only what it can use: at most `maxLines` lines, of each at
// most the bytes that `maxLineLength` characters can take (four a character, as UTF-8 may need), and of what
// follows only whether there is any. So what it holds stays bounded whatever the file. Whether the text is
// UTF-8 or Windows-1252 is decided on the bytes kept.
class TextLineReader {
public:
    // A file is read as UTF-8 when its bytes are UTF-8 with characters beyond ASCII, else as Windows-1252;
    // a file of the program's own that is always written in Windows-1252 is read as such, whatever its bytes.
    enum class Encoding { Detect, Windows1252 };

    TextLineReader(int maxLines, int maxLineLength, Encoding encoding = Encoding::Detect);

    // Takes the next bytes of the file. False once nothing further can change the result: the lines are all
    // taken and it is known whether text follows, or a Ctrl-Z has ended the text.
    bool feed(std::string_view bytes);
    // The text, at the end of the file or once feed() returned false.
    DecodedText finish();

    // Lines completed so far.
    int lineCount() const { return static_cast<int>(lines_.size()); }
    // Bytes held at present, for the lines kept and the line being read.
    std::size_t heldBytes() const;

private:
    struct RawLine {
        std::string bytes;
        bool cut = false;  // bytes beyond what was kept were dropped
    };
    void endLine();
    std::size_t keepLimit() const;  // [bytes] of the line being read

    std::size_t maxLines_;
    int maxLineLength_;
    Encoding encoding_;
    std::vector<RawLine> lines_;
    RawLine current_;
    bool lineStarted_ = false;
    bool afterCR_ = false;
    bool more_ = false;
    bool done_ = false;
};

// A whole file's bytes, every line kept.
DecodedText DecodeTextFile(const QByteArray& bytes, int maxLineLength);

// The bytes of a whole text (lines separated by '\n' or CR LF) written with CR LF between the lines and none
// after the last. A text that Windows-1252 cannot hold is written as UTF-8 rather than lose characters, and
// `form` is switched to UTF-8 so that the document stays in that form.
QByteArray EncodeTextFile(const QString& wholeText, FileForm& form);

// The most bytes read from one file: enough for 300 lines and a line of any sensible length, and an end to
// files that never end, such as a pipe that streams without line ends.
inline constexpr std::size_t kMaxTextBytesRead = std::size_t{64} << 20;

// File access by native path (the bytes Linux uses). Reasons are sentences for the user, in Windows-1252.
struct TextRead {
    enum class Status { Ok, NotOpened, ReadFailed };
    Status status = Status::Ok;
    DecodedText text;
    std::string reason;    // why, when not Ok
    bool missing = false;  // not opened because there is no such file (the one failure some callers pass over)
};
// What may be read: a text the user names may come through a pipe; a file of the program's own (the options
// file) must be a regular file, for a pipe could hold the reader until somebody writes to it.
enum class TextSource { FileOrPipe, RegularFileOnly };
// Reads a text file as a stream, as TextLineReader keeps it. Regular files and pipes are read (a named pipe
// that nobody writes to reads as empty rather than waiting for ever); a folder or a device is refused as not
// opened, and reading stops with ReadFailed after kMaxTextBytesRead bytes of the whole text.
TextRead ReadTextFile(const std::string& path, int maxLines, int maxLineLength,
                      TextLineReader::Encoding encoding = TextLineReader::Encoding::Detect,
                      TextSource source = TextSource::FileOrPipe);

// Replaces the file whole or not at all (platform::ReplacingFile). Returns the reason of a failure as a
// sentence in Windows-1252, or an empty string.
std::string WriteFileAtomically(const std::string& path, const QByteArray& bytes);

// A native path as text for boxes and captions, and back.
QString PathToText(const std::string& path);
std::string TextToPath(const QString& text);

}  // namespace tavo::documents
