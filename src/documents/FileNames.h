#pragma once

#include <string>
#include <string_view>

namespace tavo::documents {

// The name of a text that has not been saved yet.
inline constexpr std::string_view kUntitled = "UNTITLED";

// Names are native Linux paths, so '/' alone separates the directory from the file name.
// The file-name part: everything after the last '/', the whole name when it has none.
std::string FileNamePart(const std::string& path);
// The directory part: everything up to and including the last '/', empty when it has none.
std::string DirectoryPart(const std::string& path);
// True when Save must ask for a name: the name is empty or its file-name part is exactly "UNTITLED".
bool NeedsName(const std::string& path);

// The filter of the Open and Save dialogs, and its entries for texts and options files.
inline constexpr const char* kFileFilter = "Text files (*.TXT *.txt);;DEF files (*.DEF *.def);;All files (*)";
inline constexpr const char* kTextFilesEntry = "Text files (*.TXT *.txt)";
inline constexpr const char* kOptionsFilesEntry = "DEF files (*.DEF *.def)";

}  // namespace tavo::documents
