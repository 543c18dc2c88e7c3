#pragma once

#include "platform/desktop/Printer.h"

#include <QDialog>
#include <QPageLayout>

#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QPrinter;
class QRadioButton;

namespace tavo::mainwindow {

// The printer as Qt offers it: a CUPS printer when one is installed, a PDF file otherwise. Its print dialog
// offers the copies and the pages to print (the range counts within each copy) and remembers the copies it
// was last left with; its setup dialog sets the page. Copies are drawn one after another, each from a new page,
// as not every printer (nor a PDF file) makes copies by itself.
class DesktopPrinter : public platform::Printer {
public:
    DesktopPrinter();
    ~DesktopPrinter() override;

    bool choose(int& copies) override;
    // The page setup: the platform's own for a printer of the system; for a PDF file, which Qt's dialog does
    // not take, PageSetupForm.
    void setup() override;
    // Prints the pages that the print dialog chose (all of them unless a range was chosen) of each copy.
    std::string print(const QStringList& lines, const QFont& font, int copies) override;

    QPrinter& printer() { return *printer_; }

private:
    std::unique_ptr<QPrinter> printer_;
    int copies_ = 1;  // as the print dialog was last left, when it was opened without a preset
};

// Paper size, orientation and margins of the page, for output that is no printer of the system.
class PageSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit PageSetupForm(const QPageLayout& layout, QWidget* parent = nullptr);

    // The layout as the dialog shows it, margins in millimetres.
    QPageLayout pageLayout() const;

    QComboBox* PaperSizeCombo;
    QRadioButton* PortraitRadio;
    QRadioButton* LandscapeRadio;
    QDoubleSpinBox* LeftMarginSpin;
    QDoubleSpinBox* TopMarginSpin;
    QDoubleSpinBox* RightMarginSpin;
    QDoubleSpinBox* BottomMarginSpin;

private:
    void limitMargins();
};

}  // namespace tavo::mainwindow
