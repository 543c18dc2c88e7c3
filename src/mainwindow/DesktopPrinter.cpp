#include "mainwindow/DesktopPrinter.h"

#include "platform/Cp1252.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>

#include <algorithm>

namespace tavo::mainwindow {
namespace {

constexpr QChar kFormFeed(12);

// Draws lines from the top of the printable area down, a page at a time.
class PageWriter {
public:
    PageWriter(QPrinter& printer, QPainter& painter)
        : printer_(printer), painter_(painter), metrics_(painter.font(), &printer), page_(painter.viewport())
    {
    }

    // One text line; too wide for the page it goes on in the next printed line. False when a new page failed.
    bool writeLine(const QString& text)
    {
        if (text.isEmpty())
            return advance(metrics_.lineSpacing());
        QTextLayout layout(text, painter_.font(), &printer_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(page_.width());
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            if (!roomFor(line.height()))
                return false;
            line.draw(&painter_, QPointF(0, y_));
            y_ += line.height();
        }
        return true;
    }

    bool newPage()
    {
        y_ = 0;
        return printer_.newPage();
    }

private:
    bool roomFor(qreal height) { return y_ == 0 || y_ + height <= page_.height() || newPage(); }
    bool advance(qreal height)
    {
        if (!roomFor(height))
            return false;
        y_ += height;
        return true;
    }

    QPrinter& printer_;
    QPainter& painter_;
    QFontMetricsF metrics_;
    QRect page_;
    qreal y_ = 0;
};

// The reason for a box, in Windows-1252 as boxes take their texts.
std::string printerError(const QPrinter& printer, const char* what)
{
    std::string reason = what;
    if (!printer.outputFileName().isEmpty())
        reason += " \"" + platform::fromQString(printer.outputFileName()) + "\"";
    if (printer.printerState() == QPrinter::Aborted)
        reason += " (cancelled)";
    return reason + ".";
}

}  // namespace

DesktopPrinter::DesktopPrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // Without an installed printer the output is a PDF file.
    if (QPrinterInfo::availablePrinters().isEmpty())
        printer_->setOutputFormat(QPrinter::PdfFormat);
}

DesktopPrinter::~DesktopPrinter() = default;

bool DesktopPrinter::choose(int& copies)
{
    if (copies > 0)
        printer_->setCopyCount(copies);
    QPrintDialog dialog(printer_.get(), QApplication::activeWindow());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, false);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    copies = std::max(1, printer_->copyCount());
    return true;
}

void DesktopPrinter::setup()
{
    QPageSetupDialog dialog(printer_.get(), QApplication::activeWindow());
    dialog.exec();
}

std::string DesktopPrinter::print(const QStringList& lines, const QFont& font, int copies)
{
    const int chosenCopies = printer_->copyCount();
    printer_->setCopyCount(1);  // the copies are drawn here
    QPainter painter;
    const bool opened = painter.begin(printer_.get());
    printer_->setCopyCount(chosenCopies);
    if (!opened)
        return printerError(*printer_, "Cannot open the printer output");
    painter.setFont(QFont(font, printer_.get()));
    PageWriter pages(*printer_, painter);
    for (int copy = 0; copy < copies; ++copy) {
        if (copy > 0 && !pages.newPage())
            return printerError(*printer_, "Cannot start a new page on the printer output");
        for (const QString& line : lines) {
            // A form feed in a line starts a new page there.
            const QStringList parts = line.split(kFormFeed);
            for (qsizetype i = 0; i < parts.size(); ++i) {
                if (i > 0 && !pages.newPage())
                    return printerError(*printer_, "Cannot start a new page on the printer output");
                if ((!parts[i].isEmpty() || parts.size() == 1) && !pages.writeLine(parts[i]))
                    return printerError(*printer_, "Cannot start a new page on the printer output");
            }
            if (printer_->printerState() == QPrinter::Error || printer_->printerState() == QPrinter::Aborted)
                return printerError(*printer_, "Cannot write to the printer output");
        }
    }
    if (!painter.end())
        return printerError(*printer_, "Cannot finish the printer output");
    return {};
}

}  // namespace tavo::mainwindow
