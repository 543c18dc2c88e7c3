#include "mainwindow/DesktopPrinter.h"

#include "platform/Cp1252.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace tavo::mainwindow {

DesktopPrinter::DesktopPrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

DesktopPrinter::~DesktopPrinter() = default;

bool DesktopPrinter::choose(int& copies)
{
    QPrintDialog dialog(printer_.get(), QApplication::activeWindow());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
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

bool DesktopPrinter::print(const std::vector<std::string>& lines, const platform::PrintFont& font, int copies)
{
    printer_->setCopyCount(1);  // the copies are drawn here
    QPainter painter;
    if (!painter.begin(printer_.get()))
        return false;
    QFont f(QString::fromStdString(font.family));
    f.setPointSize(font.pointSize);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    painter.setFont(f);
    const QFontMetrics metrics(painter.font(), printer_.get());
    const QRect page = painter.viewport();
    int y = 0;
    for (int copy = 0; copy < copies; ++copy) {
        if (copy > 0 && !printer_->newPage())
            return false;
        y = 0;
        for (const auto& line : lines) {
            if (y + metrics.height() > page.height()) {
                if (!printer_->newPage())
                    return false;
                y = 0;
            }
            painter.drawText(0, y + metrics.ascent(), platform::toQString(line));
            y += metrics.lineSpacing();
        }
    }
    return painter.end();
}

}  // namespace tavo::mainwindow
