/*
 * Helpers for file names and whole-file reads. ReadableName turns a raw path into Windows-1252
 * message text, escaping what cannot be shown. SameFile compares files by device and inode, or by
 * folder and name when neither exists. FileToRead opens without blocking and refuses anything that
 * is not a regular file or an allowed pipe. ReadRegularFile uses FileToRead to read a whole file
 * within a byte limit, growing its buffer as it goes.
 */
#include "platform/files/FileSystem.h"

#include "platform/files/Cp1252.h"
#include "platform/files/Utf8.h"

#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

namespace tavo::platform {

namespace {

std::string hex(const char* format, unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// C0 controls, DEL and the C1 range. These are escaped even when Windows-1252 has a code for them.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::string fileNameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string ReadableName(std::string_view path)
{
    std::string text;
    std::size_t at = 0;
    while (at < path.size()) {
        // A byte that does not begin a valid UTF-8 sequence is escaped on its own, and decoding
        // resumes at the next byte. For example, the bytes 'a', 0xFF, 'b' give a\xFFb.
        const auto c = DecodeUtf8(path.substr(at));
        if (!c) {
            text += hex("\\x%02X", static_cast<unsigned char>(path[at]));
            ++at;
            continue;
        }
        at += c->length;
        const auto code = isControl(c->code) ? std::nullopt : unicodeToCp1252(c->code);
        if (code)
            text.push_back(static_cast<char>(*code));
        else if (c->code < 0x80)
            text += hex("\\x%02X", c->code);
        else
            text += hex("\\u%04X", c->code);
    }
    return text;
}

std::string QuotedName(std::string_view name) { return '"' + ReadableName(name) + '"'; }

std::string SystemReason(int error)
{
    // strerror's text is in the locale's encoding. The full stop is added only when it is missing,
    // so a reason that already ends in '.' does not get a second one.
    QString reason = QString::fromLocal8Bit(std::strerror(error));
    if (!reason.endsWith(u'.'))
        reason += u'.';
    return fromQString(reason);
}

std::string WithReason(const std::string& message, const std::string& reason)
{
    return reason.empty() ? message : message + "\r\n" + reason;
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa {};
    struct stat sb {};
    const bool hasA = ::stat(a.c_str(), &sa) == 0;
    const bool hasB = ::stat(b.c_str(), &sb) == 0;
    if (hasA && hasB)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // Exactly one of the two exists, and an existing file and a name not yet made can never be one
    // entry.
    if (hasA || hasB)
        return false;
    // Neither exists yet: one entry when both name it in the same folder.
    return fileNameOf(a) == fileNameOf(b) && SameFile(FolderOf(a), FolderOf(b)) && Exists(FolderOf(a));
}

bool Exists(const std::string& path)
{
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0;
}

FileToRead::FileToRead(const std::string& path, Pipes pipes, std::string_view noun)
{
    // Not blocking on open: a pipe with no writer would otherwise hold the program here.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // missing is set only for ENOENT. Other failures, such as EACCES, come out of ReadRegularFile
    // as NotOpened.
    if (fd_ < 0) {
        missing_ = errno == ENOENT;
        reason_ = SystemReason(errno);
        return;
    }
    struct stat s {};
    if (::fstat(fd_, &s) != 0)
        reason_ = SystemReason(errno);
    else if (S_ISDIR(s.st_mode))
        reason_ = SystemReason(EISDIR);
    else if (S_ISCHR(s.st_mode) || S_ISBLK(s.st_mode))
        reason_ = "It is a device, not a " + std::string(noun) + ".";
    else if (S_ISFIFO(s.st_mode) && pipes == Pipes::Refused)
        reason_ = "It is a pipe, not a file.";
    else if (!S_ISREG(s.st_mode) && !S_ISFIFO(s.st_mode))
        reason_ = "It is not a " + std::string(noun) + ".";
    // Every refusal closes the descriptor, so isOpen() is false whenever reason() is set.
    if (!reason_.empty()) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    // An allowed pipe is read with blocking reads from here on and keeps size -1. A regular file
    // records its size from fstat.
    if (S_ISFIFO(s.st_mode))
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    else
        size_ = static_cast<long long>(s.st_size);
}

FileToRead::~FileToRead()
{
    if (fd_ >= 0)
        ::close(fd_);
}

RegularFileRead ReadRegularFile(const std::string& path, std::size_t maxBytes)
{
    RegularFileRead result;
    const auto failed = [&result](RegularFileRead::Status status, std::string reason) {
        result.status = status;
        result.reason = std::move(reason);
        result.bytes.clear();
        return result;
    };
    const FileToRead file(path, FileToRead::Pipes::Refused, "regular file");
    if (!file.isOpen())
        return failed(file.missing() ? RegularFileRead::Status::Missing : RegularFileRead::Status::NotOpened,
                      file.reason());
    const int fd = file.fd();
    // Kept one below the largest qsizetype, so that limit + 1, the largest buffer size, still
    // fits.
    const auto limit = std::min<std::size_t>(maxBytes, std::numeric_limits<qsizetype>::max() - 1);
    const auto tooLarge = [&] {
        return failed(RegularFileRead::Status::TooLarge,
                      "It holds more than " + std::to_string(limit) + " bytes, more than such a file ever holds.");
    };
    if (file.size() < 0 || static_cast<std::size_t>(file.size()) > limit)
        return tooLarge();

    // One byte more than allowed is asked for, so that a file that grew since fstat is seen to be too large.
    result.bytes.resize(
        static_cast<qsizetype>(std::min<std::size_t>(static_cast<std::size_t>(file.size()), limit) + 1));
    std::size_t total = 0;
    for (;;) {
        // When the buffer is full and already holds limit + 1 bytes, the file is too large.
        // Otherwise the buffer grows to twice its size plus 4096, never past limit + 1. For
        // example, with limit 10000 and an fstat size of 0, the buffer goes from 1 to 4098 to
        // 10001.
        if (total == static_cast<std::size_t>(result.bytes.size())) {
            if (total > limit)
                return tooLarge();
            result.bytes.resize(static_cast<qsizetype>(std::min(limit + 1, total * 2 + 4096)));
        }
        const auto room = static_cast<std::size_t>(result.bytes.size()) - total;
        const ssize_t got = ::read(fd, result.bytes.data() + total, room);
        // An interrupted read is retried; a read of 0 bytes means end of file.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return failed(RegularFileRead::Status::ReadFailed, SystemReason(errno));
        if (got == 0)
            break;
        total += static_cast<std::size_t>(got);
    }
    if (total > limit)
        return tooLarge();
    // Drops the unused room after the bytes that were read.
    result.bytes.truncate(static_cast<qsizetype>(total));
    return result;
}

}  // namespace tavo::platform
