#include "documents/TextFile.h"

#include "records/UnicodeText.h"
#include "platform/Cp1252.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace tavo::documents {

namespace {

constexpr char kCtrlZ = 26;
constexpr char16_t kCR = 13;
constexpr char16_t kLF = 10;
const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);

bool hasNonAscii(const QByteArray& bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);  // decoding happens on conversion
    Q_UNUSED(decoded);
    return !decoder.hasError();
}

QString decodeWindows1252(const QByteArray& bytes)
{
    return FromCodes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace

DecodedText DecodeTextFile(const QByteArray& bytes, int maxLineLength)
{
    DecodedText result;
    QByteArray content = bytes.left(bytes.indexOf(kCtrlZ) < 0 ? bytes.size() : bytes.indexOf(kCtrlZ));
    QString text;
    if (hasNonAscii(content) && isValidUtf8(content)) {
        result.form.encoding = FileForm::Encoding::Utf8;
        result.form.byteOrderMark = content.startsWith(kUtf8Bom);
        if (result.form.byteOrderMark)
            content.remove(0, kUtf8Bom.size());
        text = QString::fromUtf8(content);
    } else {
        text = decodeWindows1252(content);
    }

    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != QChar(kCR) && text.at(end) != QChar(kLF))
            ++end;
        result.lines.push_back(LeftCharacters(text.mid(start, end - start), maxLineLength));
        start = end + 1;
        if (end < text.size() && text.at(end) == QChar(kCR) && start < text.size() && text.at(start) == QChar(kLF))
            ++start;
    }
    return result;
}

QByteArray EncodeTextFile(const QString& wholeText, FileForm& form)
{
    QString text = wholeText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(u'\n'), QStringLiteral("\r\n"));

    if (form.encoding == FileForm::Encoding::Windows1252) {
        const std::string codes = ToCodes(text);
        if (FromCodes(codes) == text)
            return QByteArray(codes.data(), static_cast<qsizetype>(codes.size()));
        form = FileForm{FileForm::Encoding::Utf8, false};
    }
    QByteArray bytes = text.toUtf8();
    if (form.byteOrderMark)
        bytes.prepend(kUtf8Bom);
    return bytes;
}

FileRead ReadWholeFile(const std::string& path)
{
    FileRead result;
    QFile file(PathToText(path));
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = FileRead::Status::NotOpened;
        result.error = file.errorString();
        return result;
    }
    result.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.status = FileRead::Status::ReadFailed;
        result.error = file.errorString();
        result.bytes.clear();
    }
    return result;
}

QString WriteFileAtomically(const std::string& path, const QByteArray& bytes)
{
    QSaveFile file(PathToText(path));
    // Unbuffered, so that a short write (a full disk, a size limit) shows in write()'s result: a buffered
    // QSaveFile flushes at commit() and may report success for a file cut short.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

QString PathToText(const std::string& path)
{
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string TextToPath(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

}  // namespace tavo::documents
