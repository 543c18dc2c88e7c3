#pragma once

#include <QStringList>

#include <cstdint>
#include <string>

namespace tavo::platform {
class MessageBoxes;
}

namespace tavo::sessions {

struct StartupRecords;

// --generate: writes the page of practice groups that File > New puts in the memo for the selection in
// effect, with the generator started at `seed`, as the text file `path` (as Save then writes it: Windows-1252,
// each line ended by CR LF), replacing it whole or not at all. False after a message: nothing
// to generate, or the file could not be written.
bool GeneratePracticeText(const std::string& path, std::uint32_t seed, StartupRecords& records,
                          platform::MessageBoxes& boxes);
// Writes lines of text as --generate writes its page; false after a message.
bool WriteGeneratedLines(const std::string& path, const QStringList& lines, platform::MessageBoxes& boxes);

}  // namespace tavo::sessions
