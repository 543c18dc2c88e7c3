#pragma once

#include <QByteArray>

#include <cstddef>
#include <string>
#include <vector>

namespace tavo::course {

// The word lists that drills draw from, shipped in the program's data folder beside its help file.
inline constexpr const char* kWordsFile = "words.txt";                  // the most common English words
inline constexpr const char* kAbbreviationsFile = "abbreviations.txt";  // operating abbreviations and Q codes

// A word list as read: its words in file order (upper case, Windows-1252, every character one the code table
// sounds), and a message for the user (Windows-1252) when the list is missing, cannot be read, or has lines that
// are no words; empty when all went well. Good lines of a list with bad ones are still used.
struct DrillWordList {
    std::vector<std::string> words;
    std::string message;
};

// The list `fileName` (a name without folder, such as kWordsFile) from the program's data folders, found as the
// help file is: $TAVO_DATA_DIR, beside the program, its "data" folder, ../share/tavo.
DrillWordList DrillWords(const char* fileName);

// The words of both lists, for the band's other stations to send; a list that cannot be read adds nothing (the
// stations then send their own few words).
std::vector<std::string> StationWords();

// The list in the file `path`. One word a line; blank lines and lines that begin with '#' are passed over. A
// word is at most kMaxWordLength characters, without spaces; letters are taken in either case. A line that
// breaks these rules is left out, and the message names the first such line.
DrillWordList ReadDrillWords(const std::string& path);
// The list in `bytes`, the contents of the file `path` (named in messages), by the rules above.
DrillWordList ParseDrillWords(const QByteArray& bytes, const std::string& path);

inline constexpr std::size_t kMaxWordLength = 12;
inline constexpr std::size_t kMaxListBytes = 256 * 1024;

}  // namespace tavo::course
