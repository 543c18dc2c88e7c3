/*
 * Turns a drill word list file into upper-case Windows-1252 words, each checked to be a single
 * word that has a Morse code. DrillWords finds the file in the data folders. ReadDrillWords reads
 * it with a size cap and turns file failures into a message. ParseDrillWords decodes the bytes
 * line by line, skips blanks and comments, and keeps the good words, while its message names the
 * first bad line. StationWords joins the two shipped lists and drops their messages.
 */
#include "course/DrillWords.h"

#include "engine/CharacterSender.h"
#include "platform/files/Cp1252.h"
#include "platform/files/FileSystem.h"
#include "platform/desktop/QtHelpEngine.h"

#include <QByteArrayView>
#include <QFile>

#include <cstdint>
#include <string_view>

namespace tavo::course {
namespace {

std::string lineName(const std::string& path, int line)
{
    return "Line " + std::to_string(line) + " of the word list " + platform::QuotedName(path);
}

// Why `word` cannot be drilled, or nothing when it can.
std::string fault(const std::string& word)
{
    // The word is already converted to one Windows-1252 byte per character, so its byte size is
    // its character count.
    if (word.size() > kMaxWordLength)
        return "is longer than " + std::to_string(kMaxWordLength) + " characters.";
    for (char c : word) {
        const auto code = static_cast<std::uint8_t>(c);
        // The line was trimmed before conversion, so any space or tab left here lies between two
        // words.
        if (c == ' ' || c == '\t')
            return "holds more than one word.";
        // The byte is cast to unsigned so that characters above 127 are looked up as codes 128 to
        // 255 rather than as negative values.
        if (!engine::StandardPattern(code))
            return std::string("holds the character \"") + c + "\", which has no Morse code.";
    }
    // An empty string means the word can be drilled; callers test it with empty().
    return {};
}

}  // namespace

DrillWordList ReadDrillWords(const std::string& path)
{
    DrillWordList list;
    // Reading is capped at kMaxListBytes, so a wrongly named large file gives TooLarge rather than
    // being loaded whole.
    const platform::RegularFileRead read = platform::ReadRegularFile(path, kMaxListBytes);
    switch (read.status) {
    case platform::RegularFileRead::Status::Ok: break;
    case platform::RegularFileRead::Status::Missing:
        list.message = "The word list " + platform::QuotedName(path) + " is missing.";
        return list;
    case platform::RegularFileRead::Status::TooLarge:
        list.message = "The word list " + platform::QuotedName(path) + " is larger than " +
                       std::to_string(kMaxListBytes / 1024) + " KiB: it is no word list.";
        return list;
    case platform::RegularFileRead::Status::NotOpened:
    // Both failures share one message, with the platform's reason appended.
    case platform::RegularFileRead::Status::ReadFailed:
        list.message =
            platform::WithReason("Could not read the word list " + platform::QuotedName(path) + ".", read.reason);
        return list;
    }
    return ParseDrillWords(read.bytes, path);
}

DrillWordList ParseDrillWords(const QByteArray& bytes, const std::string& path)
{
    DrillWordList list;
    // The shipped lists are ASCII; one edited elsewhere may be UTF-8 or Windows-1252, as a text file may.
    const QString text = QByteArrayView(bytes).isValidUtf8()
                             ? QString::fromUtf8(bytes)
                             : platform::toQString(std::string_view(bytes.constData(), bytes.size()));
    // Blank and comment lines are counted too, so the numbers in messages match the file's own
    // lines.
    int lineNumber = 0;
    // Splitting only on '\n' leaves a trailing '\r' on CRLF lines; trimmed() below removes it.
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        ++lineNumber;
        const QString line = rawLine.trimmed();
        // The '#' test comes after trimming, so indented comment lines are skipped as well.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        std::string word;
        bool convertible = true;
        // Upper-casing comes before conversion so letters are taken in either case; toUcs4 yields
        // whole code points, one per character.
        for (const char32_t ch : line.toUpper().toUcs4()) {
            const auto code = platform::unicodeToCp1252(ch);
            // A code point with no Windows-1252 byte, or one that maps to 0, makes the whole line
            // unusable.
            if (!code || *code == 0) {
                convertible = false;
                break;
            }
            word += static_cast<char>(*code);
        }
        const std::string why = convertible ? fault(word) : "holds a character that has no Morse code.";
        if (!why.empty()) {
            // Only the first bad line is named; later bad lines are still left out, but silently.
            if (list.message.empty())
                list.message = lineName(path, lineNumber) + " " + why + " It is left out.";
            continue;
        }
        list.words.push_back(std::move(word));
    }
    // No words and no fault gives "holds no words"; no words after a fault appends a sentence;
    // otherwise the message stays empty or holds the first fault.
    if (list.words.empty() && list.message.empty())
        list.message = "The word list " + platform::QuotedName(path) + " holds no words.";
    else if (list.words.empty())
        list.message += " The list holds no other words.";
    return list;
}

DrillWordList DrillWords(const char* fileName)
{
    // locate yields an empty optional when no data folder holds the file.
    const auto path = platform::HelpFile::locate(QString::fromLatin1(fileName));
    if (!path) {
        DrillWordList list;
        list.message = std::string("The word list \"") + fileName + "\" was not found in the program's data folders (" +
                       platform::fromQString(platform::HelpFile::folders().join(QStringLiteral(", "))) + ").";
        return list;
    }
    // encodeName gives the path in the local file-name encoding, so the std::string reaches the
    // file system unchanged.
    return ReadDrillWords(QFile::encodeName(*path).toStdString());
}

std::vector<std::string> StationWords()
{
    // Both lists' messages are dropped here; a list that fails contributes no words.
    std::vector<std::string> words = DrillWords(kWordsFile).words;
    const std::vector<std::string> abbreviations = DrillWords(kAbbreviationsFile).words;
    // Words come first, then abbreviations; duplicates between the lists are kept.
    words.insert(words.end(), abbreviations.begin(), abbreviations.end());
    return words;
}

}  // namespace tavo::course
