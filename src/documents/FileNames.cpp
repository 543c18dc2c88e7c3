/*
 * Splits native paths at the last '/' and tells whether Save must ask for a name.
 */
#include "documents/FileNames.h"

namespace tavo::documents {

std::string FileNamePart(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirectoryPart(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string{} : path.substr(0, slash + 1);
}

// The match is exact: "/tmp/UNTITLED" needs a name, "untitled" does not.
bool NeedsName(const std::string& path) { return path.empty() || FileNamePart(path) == kUntitled; }

}  // namespace tavo::documents
