/*
 * Reads text files into lines and writes them back. TextLineReader takes bytes in chunks through
 * feed and splits them at CR, LF or CR LF. It stops at Ctrl-Z or at the line limit, and it keeps
 * only as many bytes per line as the longest allowed line could need. finish then chooses UTF-8 or
 * Windows-1252 for the whole file and decodes each line. ReadTextFile feeds the reader from a file
 * descriptor in 64 KiB chunks under a cap on total size, DecodeTextFile feeds it one byte array,
 * and EncodeTextFile with WriteFileAtomically writes a memo back in its FileForm.
 */
#include "documents/TextFile.h"

#include "platform/files/Cp1252.h"
#include "platform/files/FileSystem.h"
#include "platform/files/ReplacingFile.h"
#include "platform/files/Utf8.h"
#include "records/UnicodeText.h"

#include <QByteArrayView>
#include <QFile>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <limits>

namespace tavo::documents {

using records::FromCodes;
using records::LeftCharacters;
using records::ToCodes;

namespace {

constexpr char kCtrlZ = 26;
constexpr char kCR = 13;
constexpr char kLF = 10;
constexpr std::string_view kUtf8Bom("\xEF\xBB\xBF", 3);
// No UTF-8 character takes more than four bytes, so 4 × maxLength bytes always hold maxLength
// whole characters.
constexpr std::size_t kMaxBytesPerCharacter = 4;  // in UTF-8
constexpr std::size_t kReadChunk = 64 * 1024;     // [bytes]

bool hasNonAscii(std::string_view bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// A line's kept bytes as UTF-8: a character cut off at the end of what was kept is dropped.
QString decodeUtf8Line(std::string_view bytes, int maxLength)
{
    // Only the prefix made of whole UTF-8 sequences is decoded: kept bytes "A\xC3" decode as "A",
    // because the lone lead byte is a character that keepLimit cut off.
    std::size_t whole = 0;
    while (whole < bytes.size()) {
        const auto c = platform::DecodeUtf8(bytes.substr(whole));
        if (!c)
            break;
        whole += c->length;
    }
    // A U+FEFF at the start of a line is a character of the text: only the file's own mark was dropped.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(whole)));
    return LeftCharacters(text, maxLength);
}

QString decodeWindows1252Line(std::string_view bytes, int maxLength)
{
    // Each Windows-1252 character is one byte, so the first maxLength bytes are the first
    // maxLength characters.
    return FromCodes(bytes.substr(0, static_cast<std::size_t>(maxLength)));
}

}  // namespace

TextLineReader::TextLineReader(int maxLines, int maxLineLength, Encoding encoding)
    : maxLines_(static_cast<std::size_t>(std::max(0, maxLines))),
      maxLineLength_(std::max(0, maxLineLength)),
      encoding_(encoding)
{
}

std::size_t TextLineReader::keepLimit() const
{
    const auto length = static_cast<std::size_t>(maxLineLength_);
    // This guards length × 4 + 3 against overflowing size_t; when it would overflow, a line is
    // kept whole.
    if (length > std::numeric_limits<std::size_t>::max() / kMaxBytesPerCharacter - kUtf8Bom.size())
        return std::numeric_limits<std::size_t>::max();
    // The first line may begin with a byte-order mark, which is no character of the text.
    return length * kMaxBytesPerCharacter + (lines_.empty() ? kUtf8Bom.size() : 0);
}

bool TextLineReader::feed(std::string_view bytes)
{
    for (const char b : bytes) {
        if (done_)
            return false;
        // An LF right after a CR is skipped, so CR LF ends one line; CR CR gives an empty line.
        if (afterCR_) {
            afterCR_ = false;
            if (b == kLF)
                continue;
        }
        // Ctrl-Z ends the text. A partly read line is kept, but no empty line is added after a
        // terminator.
        if (b == kCtrlZ) {
            if (lineStarted_)
                endLine();
            done_ = true;
            return false;
        }
        // Once the limit is reached, any further byte, even a line end, sets more_; the LF of a CR
        // LF and a Ctrl-Z come earlier, so neither of them counts as more.
        if (lines_.size() >= maxLines_) {
            more_ = true;
            done_ = true;
            return false;
        }
        if (b == kCR || b == kLF) {
            endLine();
            afterCR_ = b == kCR;
            continue;
        }
        lineStarted_ = true;
        // Bytes past keepLimit are dropped, and the line is marked cut so that finish accepts a
        // UTF-8 sequence truncated at its end.
        if (current_.bytes.size() < keepLimit())
            current_.bytes.push_back(b);
        else
            current_.cut = true;
    }
    // A false return tells the caller to read no further.
    return !done_;
}

void TextLineReader::endLine()
{
    lines_.push_back(std::move(current_));
    current_ = RawLine{};
    lineStarted_ = false;
}

std::size_t TextLineReader::heldBytes() const
{
    std::size_t held = current_.bytes.size();
    for (const RawLine& line : lines_)
        held += line.bytes.size();
    return held;
}

DecodedText TextLineReader::finish()
{
    // A last line without a terminator is kept, unless Ctrl-Z or the line limit already ended the
    // reading.
    if (!done_ && lineStarted_ && lines_.size() < maxLines_)
        endLine();
    done_ = true;

    DecodedText result;
    result.more = more_;
    bool nonAscii = false;
    // UTF-8 is chosen only when detection is on, at least one byte is 0x80 or above, and every
    // line is valid UTF-8; otherwise the default form stays.
    bool utf8 = true;
    for (const RawLine& line : lines_) {
        nonAscii = nonAscii || hasNonAscii(line.bytes);
        const bool valid =
            line.cut ? platform::IsUtf8AllowingCutEnd(line.bytes) : QByteArrayView(line.bytes).isValidUtf8();
        utf8 = utf8 && valid;
    }
    if (encoding_ == Encoding::Detect && nonAscii && utf8) {
        result.form.encoding = FileForm::Encoding::Utf8;
        // A byte-order mark is looked for only at the start of the first line, and only once the
        // file reads as UTF-8.
        result.form.byteOrderMark = !lines_.empty() && lines_.front().bytes.starts_with(kUtf8Bom);
    }
    result.lines.reserve(lines_.size());
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        std::string_view bytes = lines_[i].bytes;
        if (i == 0 && result.form.byteOrderMark)
            bytes.remove_prefix(kUtf8Bom.size());
        result.lines.push_back(result.form.encoding == FileForm::Encoding::Utf8
                                   ? decodeUtf8Line(bytes, maxLineLength_)
                                   : decodeWindows1252Line(bytes, maxLineLength_));
    }
    // lines_ is cleared, so finish hands each line out once.
    lines_.clear();
    return result;
}

DecodedText DecodeTextFile(const QByteArray& bytes, int maxLineLength)
{
    // No line limit applies here; only maxLineLength does.
    TextLineReader reader(std::numeric_limits<int>::max(), maxLineLength);
    reader.feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return reader.finish();
}

QByteArray EncodeTextFile(const QString& wholeText, FileForm& form)
{
    QString text = wholeText;
    // First CR LF becomes LF, then every LF becomes CR LF, so a lone LF also ends up as CR LF
    // while CR LF is not doubled.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(u'\n'), QStringLiteral("\r\n"));

    if (form.encoding == FileForm::Encoding::Windows1252) {
        const std::string codes = ToCodes(text);
        // If any character has no Windows-1252 code, the round trip differs, and the form switches
        // to UTF-8 without a mark, which the caller keeps after a successful write.
        if (FromCodes(codes) == text)
            return QByteArray(codes.data(), static_cast<qsizetype>(codes.size()));
        form = FileForm{FileForm::Encoding::Utf8, false};
    }
    QByteArray bytes = text.toUtf8();
    if (form.byteOrderMark)
        bytes.prepend(kUtf8Bom.data(), static_cast<qsizetype>(kUtf8Bom.size()));
    return bytes;
}

TextRead ReadTextFile(const std::string& path, int maxLines, int maxLineLength, TextLineReader::Encoding encoding,
                      TextSource source)
{
    TextRead result;
    // The lambda records the status and reason and returns the result, ending the read.
    const auto failed = [&result](TextRead::Status status, std::string reason) {
        result.status = status;
        result.reason = std::move(reason);
        return result;
    };
    const platform::FileToRead file(path,
                                    source == TextSource::FileOrPipe ? platform::FileToRead::Pipes::Allowed
                                                                     : platform::FileToRead::Pipes::Refused,
                                    "text file");
    if (!file.isOpen()) {
        result.missing = file.missing();
        return failed(TextRead::Status::NotOpened, file.reason());
    }
    const int fd = file.fd();

    TextLineReader reader(maxLines, maxLineLength, encoding);
    std::array<char, kReadChunk> chunk{};
    std::size_t total = 0;
    for (;;) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        // A read interrupted by a signal is retried.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return failed(TextRead::Status::ReadFailed, platform::SystemReason(errno));
        // End of file, or feed reporting done (Ctrl-Z or the line limit), ends the loop; bytes
        // after that point are never read.
        if (got == 0 || !reader.feed(std::string_view(chunk.data(), static_cast<std::size_t>(got))))
            break;
        total += static_cast<std::size_t>(got);
        // The cap counts bytes read, not bytes kept. The message gives the cap in MiB (>> 20) and
        // the line being read when it was reached.
        if (total >= kMaxTextBytesRead)
            return failed(TextRead::Status::ReadFailed, "It is too long: a text may hold at most " +
                                                            std::to_string(kMaxTextBytesRead >> 20) +
                                                            " MiB, and this one goes on beyond that in line " +
                                                            std::to_string(reader.lineCount() + 1) + ".");
    }
    result.text = reader.finish();
    return result;
}

std::string WriteFileAtomically(const std::string& path, const QByteArray& bytes)
{
    // Any failure in opening, writing or committing returns the file's reason; an empty string
    // means the bytes were written and committed.
    platform::ReplacingFile file(path);
    if (!file.isOpen())
        return file.reason();
    if (!file.write(bytes.constData(), static_cast<std::size_t>(bytes.size())) || !file.commit())
        return file.reason();
    return {};
}

QString PathToText(const std::string& path)
{
    // decodeName and encodeName convert between the native bytes of a path and a QString.
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string TextToPath(const QString& text) { return QFile::encodeName(text).toStdString(); }

}  // namespace tavo::documents
