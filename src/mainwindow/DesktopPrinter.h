#pragma once

#include "platform/Printer.h"

#include <memory>

class QPrinter;

namespace tavo::mainwindow {

// The printer as Qt offers it: a CUPS printer when one is installed, a PDF file otherwise. Its print dialog
// offers copies but no page range; its setup dialog sets the page. Copies are drawn one after another, each
// from a new page, as not every printer (nor a PDF file) makes copies by itself.
class DesktopPrinter : public platform::Printer {
public:
    DesktopPrinter();
    ~DesktopPrinter() override;

    bool choose(int& copies) override;
    void setup() override;
    std::string print(const QStringList& lines, const QFont& font, int copies) override;

    QPrinter& printer() { return *printer_; }

private:
    std::unique_ptr<QPrinter> printer_;
};

}  // namespace tavo::mainwindow
