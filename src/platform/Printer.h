#pragma once

#include <string>
#include <vector>

namespace tavo::platform {

struct PrintFont {
    std::string family;
    int pointSize = 10;
    bool bold = false;
    bool italic = false;
};

// Prints lines of Windows-1252 text in a given font; copies are separated by page breaks.
class Printer {
public:
    virtual ~Printer() = default;
    // Asks the user for the printer and the number of copies; false when cancelled.
    virtual bool choose(int& copies) = 0;
    // Lets the user set up the printer.
    virtual void setup() = 0;
    // False when printing failed.
    virtual bool print(const std::vector<std::string>& lines, const PrintFont& font, int copies) = 0;
};

}  // namespace tavo::platform
