#pragma once

#include <iosfwd>
#include <string>

namespace tavo::sessions {

// --score: scores the copy in the text file `copyPath`, typed elsewhere (a paper copy typed in later), against
// the text file `sentPath`, as the Copy Score window scores a copy against the text a run sent; both files are
// read as File > Open reads a text. Writes on `out` the totals, the accuracy and the table of the characters
// sent, or with `json` the same as one JSON object. The copy history is left alone: it holds the copies of the
// program's own runs. Returns the exit status: 0, or kExitFailed after a message on `err` when a file cannot
// be read or the two texts cannot be aligned.
int ScoreCopyFiles(const std::string& sentPath, const std::string& copyPath, bool json, std::ostream& out,
                   std::ostream& err);

}  // namespace tavo::sessions
