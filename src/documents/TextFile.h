#pragma once

#include <QByteArray>
#include <QString>

#include <string>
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
};
DecodedText DecodeTextFile(const QByteArray& bytes, int maxLineLength);

// The bytes of a whole text (lines separated by '\n' or CR LF) written with CR LF between the lines and none
// after the last. A text that Windows-1252 cannot hold is written as UTF-8 rather than lose characters, and
// `form` is switched to UTF-8 so that the document stays in that form.
QByteArray EncodeTextFile(const QString& wholeText, FileForm& form);

// File access by native path (the bytes Linux uses).
struct FileRead {
    enum class Status { Ok, NotOpened, ReadFailed };
    Status status = Status::Ok;
    QByteArray bytes;
    QString error;  // the system's reason when not Ok
};
FileRead ReadWholeFile(const std::string& path);
// Replaces the file whole or not at all: the bytes go to a temporary file beside it, which is then renamed
// over the old one, so a failure leaves the old file as it was. Returns the reason of a failure, or an empty
// string.
QString WriteFileAtomically(const std::string& path, const QByteArray& bytes);

// A native path as text for boxes and captions, and back.
QString PathToText(const std::string& path);
std::string TextToPath(const QString& text);

}  // namespace tavo::documents
