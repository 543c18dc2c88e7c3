#pragma once

#include <optional>
#include <string>

namespace tavo::platform {

// Paths are native file names (UTF-8 bytes on Linux), not Windows-1252 text.
struct FileDialogRequest {
    std::string title;
    std::string filter;  // e.g. "Text files (*.txt);;All files (*)"
    std::string initialPath;
    std::string defaultSuffix;   // without the dot
    std::string selectedFilter;  // the entry of `filter` chosen when the dialog opens; empty for the first
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen file, or nothing when the user cancelled.
    virtual std::optional<std::string> openFileName(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> saveFileName(const FileDialogRequest& request) = 0;
};

}  // namespace tavo::platform
