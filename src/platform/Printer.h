#pragma once

#include <QFont>
#include <QStringList>

#include <string>

namespace tavo::platform {

// Prints plain lines of text in a given font, from the top left of the printable area: a line too wide for the
// page goes on in the next printed line, a new page begins when the page is full and at a form feed (code 12).
class Printer {
public:
    virtual ~Printer() = default;
    // The print dialog: the printer and the number of copies (no page range). `copies` comes in as the number
    // to preset (0 keeps what the dialog last showed) and goes out as chosen. False when cancelled.
    virtual bool choose(int& copies) = 0;
    // The printer setup dialog; what it sets holds for the following prints.
    virtual void setup() = 0;
    // Prints `copies` copies of `lines`, each copy from a new page, as one print job. Returns the reason of the
    // first failure, which ends the job at once, or an empty text when everything was printed.
    virtual std::string print(const QStringList& lines, const QFont& font, int copies) = 0;
};

}  // namespace tavo::platform
