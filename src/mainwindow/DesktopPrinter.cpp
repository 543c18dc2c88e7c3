#include "mainwindow/DesktopPrinter.h"

#include "platform/files/Cp1252.h"
#include "platform/files/FileSystem.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontMetricsF>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPageRanges>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tavo::mainwindow {
namespace {

constexpr QChar kFormFeed(12);

// Lays lines out from the top of the printable area down, a page at a time, and draws the pages chosen. The
// pages are counted within each copy; without a painter nothing is drawn, only counted.
class PageWriter {
public:
    PageWriter(QPrinter& printer, const QFont& font, QPainter* painter, QPageRanges chosen)
        : printer_(printer),
          font_(font),
          painter_(painter),
          chosen_(std::move(chosen)),
          metrics_(font, &printer),
          page_(0, 0, printer.width(), printer.height())
    {
    }

    // The first page of a copy. False when a new page failed.
    bool startCopy()
    {
        pageInCopy_ = 0;
        return beginPage();
    }
    // A form feed.
    bool newPage() { return beginPage(); }

    // One text line; too wide for the page it goes on in the next printed line. False when a new page failed.
    bool writeLine(const QString& text)
    {
        if (text.isEmpty())
            return advance(metrics_.lineSpacing());
        QTextLayout layout(text, font_, &printer_);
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
            if (drawing_)
                line.draw(painter_, QPointF(0, y_));
            y_ += line.height();
        }
        return true;
    }

    int pagesInCopy() const { return pageInCopy_; }
    int pagesPrinted() const { return printed_; }

private:
    bool beginPage()
    {
        ++pageInCopy_;
        y_ = 0;
        drawing_ = painter_ != nullptr && (chosen_.isEmpty() || chosen_.contains(pageInCopy_));
        if (!drawing_)
            return true;
        // The printer opens on its first page; every later page is asked for.
        return printed_++ == 0 || printer_.newPage();
    }
    bool roomFor(qreal height) { return y_ == 0 || y_ + height <= page_.height() || beginPage(); }
    bool advance(qreal height)
    {
        if (!roomFor(height))
            return false;
        y_ += height;
        return true;
    }

    QPrinter& printer_;
    QFont font_;
    QPainter* painter_;
    QPageRanges chosen_;
    QFontMetricsF metrics_;
    QRect page_;
    qreal y_ = 0;
    int pageInCopy_ = 0;
    int printed_ = 0;
    bool drawing_ = false;
};

// Writes `copies` copies of `lines`, each from a new page; a form feed in a line starts a new page there.
// `failed` tells whether the printer has failed so far.
template <typename Failed>
const char* writeCopies(PageWriter& pages, const QStringList& lines, int copies, Failed failed)
{
    for (int copy = 0; copy < copies; ++copy) {
        if (!pages.startCopy())
            return "Cannot start a new page on the printer output";
        for (const QString& line : lines) {
            const QStringList parts = line.split(kFormFeed);
            for (qsizetype i = 0; i < parts.size(); ++i) {
                if (i > 0 && !pages.newPage())
                    return "Cannot start a new page on the printer output";
                if ((!parts[i].isEmpty() || parts.size() == 1) && !pages.writeLine(parts[i]))
                    return "Cannot start a new page on the printer output";
            }
            if (failed())
                return "Cannot write to the printer output";
        }
    }
    return nullptr;
}

// The reason for a box, in Windows-1252 as boxes take their texts.
std::string printerError(const QPrinter& printer, const char* what)
{
    std::string reason = what;
    if (!printer.outputFileName().isEmpty())
        reason += " " + platform::QuotedName(QFile::encodeName(printer.outputFileName()).toStdString());
    if (printer.printerState() == QPrinter::Aborted)
        reason += " (cancelled)";
    return reason + ".";
}

QPageRanges chosenPages(const QPrinter& printer)
{
    return printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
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
    const bool preset = copies > 0;
    printer_->setCopyCount(preset ? copies : copies_);
    // A range belongs to one print: every dialog opens on all pages.
    printer_->setPrintRange(QPrinter::AllPages);
    printer_->setPageRanges(QPageRanges());
    QPrintDialog dialog(printer_.get(), QApplication::activeWindow());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, false);
    dialog.setMinMax(1, 9999);  // the pages are known only once laid out for the printer chosen
    // Offered only what is honoured. Where CUPS is present the dialog also offers a list of pages that the
    // print server picks out of the job; the pages are chosen here already (by "Pages from ... to"), so the
    // server would pick from what is left. And the pages are printed in their order, never reversed.
    for (const char* name : {"pagesRadioButton", "pagesLineEdit", "reverse"})
        if (QWidget* w = dialog.findChild<QWidget*>(QString::fromLatin1(name)))
            w->hide();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    copies = std::max(1, printer_->copyCount());
    if (!preset)
        copies_ = copies;
    return true;
}

void DesktopPrinter::setup()
{
    QWidget* parent = QApplication::activeWindow();
    if (printer_->outputFormat() == QPrinter::NativeFormat) {
        QPageSetupDialog dialog(printer_.get(), parent);
        dialog.exec();
        return;
    }
    PageSetupForm dialog(printer_->pageLayout(), parent);
    if (dialog.exec() == QDialog::Accepted)
        printer_->setPageLayout(dialog.pageLayout());
}

std::string DesktopPrinter::print(const QStringList& lines, const QFont& font, int copies)
{
    const QFont printerFont(font, printer_.get());
    const QPageRanges chosen = chosenPages(*printer_);
    if (!chosen.isEmpty()) {
        // Counted first, so that a range past the end of the text prints no empty page.
        PageWriter count(*printer_, printerFont, nullptr, chosen);
        writeCopies(count, lines, 1, [] { return false; });
        if (chosen.firstPage() > count.pagesInCopy())
            return "Pages " + chosen.toString().toStdString() + " were chosen, but the text fills " +
                   std::to_string(count.pagesInCopy()) + (count.pagesInCopy() == 1 ? " page." : " pages.");
    }
    // A file that cannot be written is found before Qt tries it (and complains of it on the terminal).
    if (const QString file = printer_->outputFileName(); !file.isEmpty()) {
        QFile output(file);
        const bool existed = output.exists();
        if (!output.open(QIODevice::Append))
            return printerError(*printer_, "Cannot open the printer output");
        output.close();
        if (!existed)
            output.remove();
    }
    // The copies are drawn here, so the printer is asked for one; the count the user chose is kept for the
    // next dialog (a printer that has begun refuses a new count).
    const int shownCopies = printer_->copyCount();
    printer_->setCopyCount(1);
    QPainter painter;
    const bool opened = painter.begin(printer_.get());
    if (!opened) {
        printer_->setCopyCount(shownCopies);
        return printerError(*printer_, "Cannot open the printer output");
    }
    painter.setFont(printerFont);
    PageWriter pages(*printer_, printerFont, &painter, chosen);
    const char* failure = writeCopies(pages, lines, copies, [this] {
        return printer_->printerState() == QPrinter::Error || printer_->printerState() == QPrinter::Aborted;
    });
    const bool ended = painter.end();
    printer_->setCopyCount(shownCopies);
    if (failure != nullptr)
        return printerError(*printer_, failure);
    if (!ended)
        return printerError(*printer_, "Cannot finish the printer output");
    return {};
}

PageSetupForm::PageSetupForm(const QPageLayout& layout, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PageSetupForm"));
    setWindowTitle(tr("Page Setup"));

    PaperSizeCombo = new QComboBox(this);
    const QPageSize::PageSizeId sizes[] = {QPageSize::A3,        QPageSize::A4,     QPageSize::A5,
                                           QPageSize::B5,        QPageSize::Letter, QPageSize::Legal,
                                           QPageSize::Executive, QPageSize::Tabloid};
    const QPageSize current = layout.pageSize();
    int index = -1;
    for (QPageSize::PageSizeId id : sizes) {
        if (id == current.id())
            index = PaperSizeCombo->count();
        PaperSizeCombo->addItem(QPageSize::name(id), QVariant::fromValue(QPageSize(id)));
    }
    // A size that is not in the list is offered as well, so that OK keeps it.
    if (index < 0 || current.id() == QPageSize::Custom) {
        index = PaperSizeCombo->count();
        PaperSizeCombo->addItem(current.name(), QVariant::fromValue(current));
    }
    PaperSizeCombo->setCurrentIndex(index);

    PortraitRadio = new QRadioButton(tr("&Portrait"), this);
    LandscapeRadio = new QRadioButton(tr("&Landscape"), this);
    (layout.orientation() == QPageLayout::Landscape ? LandscapeRadio : PortraitRadio)->setChecked(true);
    auto* orientation = new QGroupBox(tr("Orientation"), this);
    auto* orientationRow = new QHBoxLayout(orientation);
    orientationRow->addWidget(PortraitRadio);
    orientationRow->addWidget(LandscapeRadio);

    auto* margins = new QGroupBox(tr("Margins (millimetres)"), this);
    auto* marginForm = new QFormLayout(margins);
    const QMarginsF mm = layout.margins(QPageLayout::Millimeter);
    const auto marginSpin = [this, marginForm](const QString& label, qreal value) {
        auto* spin = new QDoubleSpinBox(this);
        spin->setDecimals(1);
        spin->setRange(0, 1000);
        spin->setValue(value);
        marginForm->addRow(label, spin);
        return spin;
    };
    LeftMarginSpin = marginSpin(tr("L&eft:"), mm.left());
    TopMarginSpin = marginSpin(tr("&Top:"), mm.top());
    RightMarginSpin = marginSpin(tr("&Right:"), mm.right());
    BottomMarginSpin = marginSpin(tr("&Bottom:"), mm.bottom());

    auto* form = new QFormLayout;
    form->addRow(tr("Paper &size:"), PaperSizeCombo);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The standard captions carry no access key on every desktop: these do, like the other windows' buttons.
    buttons->button(QDialogButtonBox::Ok)->setText(tr("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("&Cancel"));
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(orientation);
    column->addWidget(margins);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(PaperSizeCombo, &QComboBox::currentIndexChanged, this, [this] { limitMargins(); });
    limitMargins();
}

QPageLayout PageSetupForm::pageLayout() const
{
    const QPageSize size = PaperSizeCombo->currentData().value<QPageSize>();
    return QPageLayout(
        size, LandscapeRadio->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(LeftMarginSpin->value(), TopMarginSpin->value(), RightMarginSpin->value(), BottomMarginSpin->value()),
        QPageLayout::Millimeter);
}

void PageSetupForm::limitMargins()
{
    // Each margin leaves at least half the paper's shorter side to print on, whichever way the paper is
    // turned.
    const QSizeF paper = pageLayout().pageSize().size(QPageSize::Millimeter);
    const double most = std::floor(std::min(paper.width(), paper.height()) / 4);
    for (QDoubleSpinBox* spin : {LeftMarginSpin, TopMarginSpin, RightMarginSpin, BottomMarginSpin})
        spin->setMaximum(most);
}

}  // namespace tavo::mainwindow
