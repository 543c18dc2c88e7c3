/*
 * Helpers for file names and file errors. They render a path as text with undecodable or control
 * characters escaped, join a message with the system's reason, find a path's folder, and tell
 * whether two paths name one file by comparing device and inode through stat.
 */
#include "platform/FileSystem.h"

#include "platform/Cp1252.h"
#include "platform/Utf8.h"

#include <QString>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

namespace tavo::platform {

namespace {

std::string hex(const char* format, unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Covers the C0 controls, DEL and the C1 controls 0x80 to 0x9F.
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
        // A byte that does not start valid UTF-8 is written as \xNN and skipped alone, so decoding
        // goes on at the next byte. For example, a lone 0xFF gives "\xFF".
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
    QString reason = QString::fromLocal8Bit(std::strerror(error));
    // The reason always ends in a full stop, so it reads as a sentence.
    if (!reason.endsWith(u'.'))
        reason += u'.';
    return fromQString(reason);
}

std::string WithReason(const std::string& message, const std::string& reason)
{
    // With no reason the message stands alone; otherwise the reason goes on its own line after
    // CRLF.
    return reason.empty() ? message : message + "\r\n" + reason;
}

// Examples: "a.txt" gives ".", "/a" gives "/", and "x/y/z" gives "x/y".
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
    // Device and inode identify the file itself, so two names that reach it by different routes
    // compare equal.
    if (hasA && hasB)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // One exists and the other does not, so they cannot be one file.
    if (hasA || hasB)
        return false;
    // Neither exists yet: one entry when both name it in the same folder.
    return fileNameOf(a) == fileNameOf(b) && SameFile(FolderOf(a), FolderOf(b)) &&
           Exists(FolderOf(a));
}

bool Exists(const std::string& path)
{
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0;
}

}  // namespace tavo::platform
