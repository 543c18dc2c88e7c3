#pragma once

#include "platform/Printer.h"

#include <memory>

class QPrinter;

namespace tavo::mainwindow {

// The printer as Qt offers it: its print dialog (copies only, no page range), its page set-up dialog, and
// pages drawn line by line in the given font. Copies are drawn one after another, each from a new page, as
// not every printer (nor a PDF file) makes copies by itself.
class DesktopPrinter : public platform::Printer {
public:
    DesktopPrinter();
    ~DesktopPrinter() override;

    bool choose(int& copies) override;
    void setup() override;
    bool print(const std::vector<std::string>& lines, const platform::PrintFont& font, int copies) override;

    QPrinter& printer() { return *printer_; }

private:
    std::unique_ptr<QPrinter> printer_;
};

}  // namespace tavo::mainwindow
