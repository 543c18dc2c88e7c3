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
    // The print dialog: the printer, the number of copies and the pages of each copy to print (all unless a
    // range is chosen; the range holds for the next print only). `copies` comes in as the number to preset (0:
    // what the dialog was last left with, when opened without a preset) and goes out as chosen. False when
    // cancelled.
    virtual bool choose(int& copies) = 0;
    // The printer setup dialog; what it sets holds for the following prints.
    virtual void setup() = 0;
    // Prints `copies` copies of `lines`, each copy from a new page, as one print job; of each copy only the
    // pages chosen in the print dialog. Returns the reason of the first failure, which ends the job at once
    // (a range past the end of the text prints nothing and says so), or an empty text when everything was
    // printed.
    virtual std::string print(const QStringList& lines, const QFont& font, int copies) = 0;
};

}  // namespace tavo::platform
