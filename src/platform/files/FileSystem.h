#pragma once

#include <QByteArray>

#include <cstddef>
#include <string>
#include <string_view>

namespace tavo::platform {

// What the program needs to know of files by name. Names are native Linux paths: the bytes the user gave,
// which need not be valid UTF-8.

// A name as readable Windows-1252 text for a message: UTF-8 is decoded; a byte that is not part of valid UTF-8
// shows as \xNN, a control character as \xNN (or \uNNNN), and a character that Windows-1252 cannot hold as
// \uNNNN, so that every name stays on one line and can be told apart from its neighbours.
std::string ReadableName(std::string_view path);

// A name the user gave (a file's, or a word of the command line) as every message shows it: its ReadableName
// between double-quote characters. The sentence around it supplies its own full stop, as in
//     "Could not access file " + QuotedName(path) + "."
std::string QuotedName(std::string_view name);

// The system's reason for the error number `error` ("No such file or directory."), as a sentence in
// Windows-1252.
std::string SystemReason(int error);

// A message and the reason it happened, on a line of its own.
std::string WithReason(const std::string& message, const std::string& reason);

// The folder that holds `path`: what comes before its last '/', "/" for a name in the root, "." for a bare
// name.
std::string FolderOf(const std::string& path);

// True when `a` and `b` name one file: the same device and inode once links are followed, or, for a name that
// does not exist yet, the same directory entry (the same folder and file name).
bool SameFile(const std::string& a, const std::string& b);

// True when `path` names something that exists (a file, folder, device...), links followed.
bool Exists(const std::string& path);

// A file opened by name to be read to its end: opened without blocking, so that a named pipe with no writer
// can never hold the program, and refused (closed again, with the reason a message gives) when it is a folder,
// a device, a pipe where `pipes` does not allow one, or anything else that is no regular file. `noun` names what
// was expected, as in "It is a device, not a text file.". A pipe that is allowed is switched back to blocking
// reads. The file is closed when this goes.
class FileToRead {
public:
    enum class Pipes { Refused, Allowed };
    FileToRead(const std::string& path, Pipes pipes, std::string_view noun);
    ~FileToRead();
    FileToRead(const FileToRead&) = delete;
    FileToRead& operator=(const FileToRead&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    bool missing() const { return missing_; }              // the name names nothing (nor a link to something)
    const std::string& reason() const { return reason_; }  // why not open, a sentence in Windows-1252
    long long size() const { return size_; }               // [bytes] of a regular file when opened; -1 for a pipe

private:
    int fd_ = -1;
    bool missing_ = false;
    std::string reason_;
    long long size_ = -1;
};

// A whole regular file read by name, as the program reads a file it keeps for itself (a history, a record of
// progress): opened without blocking, so that a named pipe can never hold the program; only a regular file is
// read, and only when it holds at most `maxBytes`, so that a link to a device or an endless file costs neither
// memory nor time. A file that grows past `maxBytes` while it is read is refused as well.
struct RegularFileRead {
    enum class Status {
        Ok,
        Missing,    // no such file (nor a link to one)
        NotOpened,  // cannot be opened, or is no regular file: nothing of it was read
        TooLarge,   // a regular file of more than maxBytes
        ReadFailed,
    };
    Status status = Status::Ok;
    QByteArray bytes;    // when Ok
    std::string reason;  // why not, a sentence in Windows-1252
};
RegularFileRead ReadRegularFile(const std::string& path, std::size_t maxBytes);

}  // namespace tavo::platform
