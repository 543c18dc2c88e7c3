// The text file reader: any bytes, arriving in any pieces, under any limits.
//   byte 0: the line limit (0-254, 255 for none); byte 1: the line length (0-255); byte 2: the piece size
//   (1-256); the rest: the file.
// Checks: the limits hold, also for what the reader holds meanwhile; the pieces do not change the text, nor
// does reading it from a file; no line keeps a line end or a Ctrl-Z; a text read whole and written back the
// way Save writes it reads back the same.
#include "FuzzInput.h"

#include "documents/TextFile.h"
#include "records/UnicodeText.h"

#include <QStringList>

#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <string>

using namespace tavo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const int maxLines = data[0] == 255 ? INT_MAX : data[0];
    const int maxLength = data[1];
    const std::size_t piece = std::size_t{data[2]} + 1;
    const std::string_view file = fuzz::bytesOf(data + 3, size - 3);

    documents::TextLineReader whole(maxLines, maxLength);
    whole.feed(file);
    const documents::DecodedText once = whole.finish();

    documents::TextLineReader pieces(maxLines, maxLength);
    const std::size_t lineHold = std::size_t{4} * static_cast<std::size_t>(maxLength) + 3;
    for (std::size_t at = 0; at < file.size(); at += piece) {
        const bool wantsMore = pieces.feed(file.substr(at, piece));
        TAVO_FUZZ_CHECK(pieces.heldBytes() <= (static_cast<std::size_t>(pieces.lineCount()) + 1) * lineHold);
        if (!wantsMore)
            break;
    }
    const documents::DecodedText inPieces = pieces.finish();
    TAVO_FUZZ_CHECK(inPieces.lines == once.lines);
    TAVO_FUZZ_CHECK(inPieces.form == once.form);
    TAVO_FUZZ_CHECK(inPieces.more == once.more);

    // The same bytes as a file on disk (in memory: a regular file all the same).
    const int fd = ::memfd_create("text", MFD_CLOEXEC);
    TAVO_FUZZ_CHECK(fd >= 0 && ::write(fd, file.data(), file.size()) == static_cast<ssize_t>(file.size()));
    const documents::TextRead fromFile =
        documents::ReadTextFile("/proc/self/fd/" + std::to_string(fd), maxLines, maxLength);
    ::close(fd);
    TAVO_FUZZ_CHECK(fromFile.status == documents::TextRead::Status::Ok);
    TAVO_FUZZ_CHECK(fromFile.text.lines == once.lines && fromFile.text.form == once.form &&
                    fromFile.text.more == once.more);

    TAVO_FUZZ_CHECK(once.lines.size() <= static_cast<std::size_t>(maxLines));
    for (const QString& line : once.lines) {
        TAVO_FUZZ_CHECK(records::CharacterCount(line) <= maxLength);
        TAVO_FUZZ_CHECK(!line.contains(QChar(13)) && !line.contains(QChar(10)) && !line.contains(QChar(26)));
    }

    // Open, then Save: the lines survive, in the form they were read.
    const documents::DecodedText read =
        documents::DecodeTextFile(QByteArray(file.data(), static_cast<qsizetype>(file.size())), INT_MAX);
    QString text = QStringList(read.lines.begin(), read.lines.end()).join(u'\n');
    if (!read.lines.empty())
        text += u'\n';
    documents::FileForm form = read.form;
    const documents::DecodedText again = documents::DecodeTextFile(documents::EncodeTextFile(text, form), INT_MAX);
    TAVO_FUZZ_CHECK(again.lines == read.lines);
    TAVO_FUZZ_CHECK(again.form == read.form);
    TAVO_FUZZ_CHECK(form == read.form);
    return 0;
}
