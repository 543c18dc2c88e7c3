/*
 * Tests ReadDrillWords and DrillWords by writing word lists into a temporary folder and checking
 * both the words kept and the message returned. A fixture helper writes the bytes and hands back
 * the file's path as a byte string in the local file encoding, which is the form the reader takes.
 * The cases cover how good lines are normalised, how bad lines are dropped and named, the failures
 * that give an empty list with a message, and the two shipped lists.
 */
#include "course/DrillWords.h"

#include "engine/CharacterSender.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace tavo::course {
namespace {

class DrillWordsTest : public ::testing::Test {
protected:
    // Writes the bytes to a file in the temporary folder and returns its path. The QFile closes
    // when the function returns, so the data is on disk before the caller reads it. A failed open
    // is only recorded, not fatal: the path is still returned.
    std::string write(const char* name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // encodeName gives the name in the local 8-bit file encoding, which is the form a
        // std::string path must take.
        return QFile::encodeName(f.fileName()).toStdString();
    }
    QTemporaryDir dir;
};

TEST_F(DrillWordsTest, ReadsOneWordALineInUpperCaseAndPassesOverCommentsAndBlankLines)
{
    // The CRLF after the comment, the blank line and the spaces around Water are all dropped, so "
    // Water " becomes WATER. QRZ? and 5NN show that punctuation and digits are kept as they stand.
    const DrillWordList list = ReadDrillWords(write("w.txt", "# a comment\r\nthe\n\n  Water \nQRZ?\n5NN\n"));
    EXPECT_EQ(list.words, (std::vector<std::string>{"THE", "WATER", "QRZ?", "5NN"}));
    // An empty message means no line was left out.
    EXPECT_EQ(list.message, "");
}

TEST_F(DrillWordsTest, LeavesOutBadLinesAndNamesTheFirst)
{
    struct Case {
        QByteArray text;
        std::vector<std::string> words;
        const char* says;
    };
    const Case cases[] = {
        {"CQ\nHELLO WORLD\nDE\n", {"CQ", "DE"}, "Line 2 of the word list \""},
        {"CQ\nA#B\nDE\nX!Y\n", {"CQ", "DE"}, "Line 2 of the word list"},
        {"CQ\nABCDEFGHIJKLM\n", {"CQ"}, "is longer than 12 characters"},
        {"CQ\n\xe2\x82\xac\n", {"CQ"}, "Line 2"},       // a character with no Morse code
        {QByteArray("CQ\n\0\n", 5), {"CQ"}, "Line 2"},  // a damaged file
        {"\x01\x02\x03\n", {}, "The list holds no other words"},
    };
    for (const Case& c : cases) {
        const DrillWordList list = ReadDrillWords(write("bad.txt", c.text));
        EXPECT_EQ(list.words, c.words) << c.text.toStdString();
        EXPECT_NE(list.message.find(c.says), std::string::npos) << list.message;
        // Every message names the file it came from.
        EXPECT_NE(list.message.find("bad.txt"), std::string::npos) << list.message;
        // Only the first case holds a space, so only it is checked for the wording about several
        // words on one line.
        if (c.text.contains(' ')) {
            EXPECT_NE(list.message.find("holds more than one word"), std::string::npos) << list.message;
        }
    }
}

TEST_F(DrillWordsTest, AMissingEmptyOrUnreadableListIsReportedNeverFatal)
{
    struct Case {
        std::string path;
        const char* says;
    };
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    // The four failures are a path that does not exist, a file of only comments and blank lines, a
    // folder given as the file, and a file one byte over kMaxListBytes. Each must give an empty
    // list and a message.
    const Case cases[] = {
        {folder + "/none.txt", "is missing"},
        {write("empty.txt", "# only a comment\n\n"), "holds no words"},
        {folder, "Could not read the word list"},
        {write("huge.txt", QByteArray(static_cast<int>(kMaxListBytes) + 1, 'A')), "is larger than"},
    };
    for (const Case& c : cases) {
        const DrillWordList list = ReadDrillWords(c.path);
        EXPECT_TRUE(list.words.empty()) << c.path;
        EXPECT_NE(list.message.find(c.says), std::string::npos) << list.message;
    }
}

TEST_F(DrillWordsTest, FindsTheShippedListsAsTheHelpFileIsFound)
{
    // The tests run with TAVO_DATA_DIR naming the source tree's data folder.
    for (const char* name : {kWordsFile, kAbbreviationsFile}) {
        const DrillWordList list = DrillWords(name);
        EXPECT_EQ(list.message, "") << name;
        EXPECT_GE(list.words.size(), 100u) << name;
        // The set is the same size as the list only when no word appears twice.
        std::set<std::string> distinct(list.words.begin(), list.words.end());
        EXPECT_EQ(distinct.size(), list.words.size()) << name << " holds a word twice";
        // Each character must have a standard pattern. It is cast to uint8_t so that bytes above
        // 127 are not passed as negative chars.
        for (const std::string& word : list.words)
            for (char c : word)
                EXPECT_TRUE(engine::StandardPattern(static_cast<std::uint8_t>(c))) << word;
    }
    const DrillWordList abbreviations = DrillWords(kAbbreviationsFile);
    for (const char* expected : {"CQ", "DE", "RST", "UR", "TNX", "FB", "73", "QTH", "QRM", "QSB", "QRZ"})
        EXPECT_NE(std::find(abbreviations.words.begin(), abbreviations.words.end(), expected),
                  abbreviations.words.end())
            << expected;

    // TAVO_DATA_DIR points at the empty temporary folder for this one call only, and is put back
    // before the checks run.
    const QByteArray saved = qgetenv("TAVO_DATA_DIR");
    qputenv("TAVO_DATA_DIR", dir.path().toUtf8());
    const DrillWordList elsewhere = DrillWords("no-such-list.txt");
    qputenv("TAVO_DATA_DIR", saved);
    EXPECT_TRUE(elsewhere.words.empty());
    // The message quotes the name that was asked for, not a full path.
    EXPECT_NE(elsewhere.message.find("\"no-such-list.txt\" was not found"), std::string::npos) << elsewhere.message;
}

}  // namespace
}  // namespace tavo::course
