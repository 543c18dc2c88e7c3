// Windows-1252 and UTF-8: any bytes as Windows-1252 codes, as UTF-8, as a file name in a message, and as the
// UTF-16 text a document holds.
// Checks: every code survives the round trip through Unicode; our UTF-8 rules agree with Qt's decoder; a name
// in a message holds no control character; a text's codes have one byte per character, and cutting a text
// keeps a prefix of at most that many characters.
#include "FuzzInput.h"

#include "platform/files/Cp1252.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Utf8.h"
#include "records/UnicodeText.h"

#include <QStringDecoder>

using namespace tavo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = fuzz::bytesOf(data, size);

    const QString text = platform::toQString(bytes);
    TAVO_FUZZ_CHECK(platform::fromQString(text) == bytes);
    TAVO_FUZZ_CHECK(records::FromCodes(records::ToCodes(text)) == text);

    QStringDecoder qt(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = qt.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    const bool valid = QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8();
    TAVO_FUZZ_CHECK(valid == !qt.hasError());
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto c = platform::DecodeUtf8(bytes.substr(at));
        if (!c)
            break;
        at += c->length;
    }
    TAVO_FUZZ_CHECK(valid == (at == bytes.size()));
    if (valid)
        TAVO_FUZZ_CHECK(platform::IsUtf8AllowingCutEnd(bytes));

    for (const char c : platform::ReadableName(bytes)) {
        const auto code = static_cast<unsigned char>(c);
        TAVO_FUZZ_CHECK(code >= 0x20 && code != 0x7F);
    }

    // The bytes as UTF-16 units, lone surrogates and all.
    const QString units(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size / 2));
    const int characters = records::CharacterCount(units);
    TAVO_FUZZ_CHECK(records::ToCodes(units).size() == static_cast<std::size_t>(units.toUcs4().size()));
    for (const int n : {0, 1, characters / 2, characters, characters + 1}) {
        const QString cut = records::LeftCharacters(units, n);
        TAVO_FUZZ_CHECK(units.startsWith(cut));
        TAVO_FUZZ_CHECK(records::CharacterCount(cut) == std::min(n, characters));
    }
    return 0;
}
