#include "documents/Printing.h"
#include "mainwindow/DesktopPrinter.h"
#include "platform/desktop/MemoEdit.h"
#include "support/FakeServices.h"
#include "support/FontSets.h"
#include "support/LayoutChecks.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPageRanges>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace tavo::mainwindow {
namespace {

// Every message Qt gives while a test runs (a warning on stderr is a fault the user would see too).
QStringList qtMessages;

void recordMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    // Qt's offscreen platform, on which the tests run, cannot raise a window or grab the keyboard, and says so
    // whenever a dialog asks; a desktop's window system can.
    if (!text.startsWith(QStringLiteral("This plugin does not support")))
        qtMessages.append(text);
}

// Acts on the modal dialog that the next call opens, as soon as it shows; a dialog still open afterwards is
// cancelled, so that no test can hang on it.
template <typename Dialog>
void onNextDialog(std::function<void(Dialog&)> act)
{
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "no dialog of the kind expected";
            if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                other->reject();
            return;
        }
        act(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

template <typename Widget>
Widget& child(QWidget& parent, const char* name)
{
    auto* w = parent.findChild<Widget*>(QString::fromLatin1(name));
    if (w == nullptr)
        throw std::runtime_error(std::string("no widget ") + name);
    return *w;
}

// Prints into a PDF file and reads it back with poppler's tools.
struct PdfFixture : ::testing::Test {
    PdfFixture()
    {
        printer.printer().setOutputFormat(QPrinter::PdfFormat);
        printer.printer().setOutputFileName(pdf);
        qtMessages.clear();
        previousHandler = qInstallMessageHandler(recordMessage);
    }
    ~PdfFixture() override
    {
        qInstallMessageHandler(previousHandler);
        EXPECT_TRUE(qtMessages.isEmpty()) << "Qt's messages while printing:\n"
                                          << qtMessages.join(QChar('\n')).toStdString();
    }

    static QString run(const QString& program, const QStringList& arguments)
    {
        QProcess p;
        p.start(program, arguments);
        EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    int pages() const
    {
        const auto m = QRegularExpression(QStringLiteral(R"(Pages:\s+(\d+))")).match(run("pdfinfo", {pdf}));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    // The page size as pdfinfo gives it: width and height in points, and the name of the size.
    struct PageSize {
        double width = 0;
        double height = 0;
        QString name;
    };
    PageSize pageSize() const
    {
        const auto m = QRegularExpression(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+) pts \((\w+)\))"))
                           .match(run("pdfinfo", {pdf}));
        return m.hasMatch() ? PageSize{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3)} : PageSize{};
    }
    // Each page's lines as pdftotext lays them out, without the blank lines around them.
    std::vector<QStringList> pageLines() const
    {
        std::vector<QStringList> out;
        QStringList pages = run("pdftotext", {"-layout", pdf, "-"}).split(QChar(12));
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        for (const QString& page : pages) {
            QStringList lines;
            for (const QString& l : page.split(QChar('\n')))
                if (!l.trimmed().isEmpty())
                    lines.append(l.trimmed());
            out.push_back(lines);
        }
        return out;
    }
    // The print dialog as the user leaves it: `act` sets what the user sets, then Print is pressed. The copies
    // it showed on opening go to `shownCopies`. False when the dialog was not accepted.
    bool choose(int& copies, const std::function<void(QWidget&)>& act, int* shownCopies = nullptr)
    {
        QFile::remove(pdf);  // else the dialog asks whether to overwrite it
        onNextDialog<QDialog>([&](QDialog& dialog) {
            if (shownCopies != nullptr)
                *shownCopies = child<QSpinBox>(dialog, "copies").value();
            act(dialog);
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        return printer.choose(copies);
    }

    QTemporaryDir dir;
    QString pdf = dir.filePath("out.pdf");
    DesktopPrinter printer;
    QFont courier{QStringLiteral("Courier"), 10};
    QtMessageHandler previousHandler = nullptr;
};

TEST_F(PdfFixture, ThreeCopiesOfTwoLinesGiveThreePagesOfTwoLines)
{
    EXPECT_EQ(printer.print({"CQ CQ DE TAVO", "PARIS \u00B6 K"}, courier, 3), "");
    EXPECT_EQ(pages(), 3);
    const QStringList copy{"CQ CQ DE TAVO", "PARIS \u00B6 K"};
    EXPECT_EQ(pageLines(), (std::vector<QStringList>{copy, copy, copy}));
}

TEST_F(PdfFixture, ALineWiderThanThePageGoesOnInTheNextPrintedLine)
{
    QStringList groups;
    for (int i = 0; i < 60; ++i)
        groups.append(QStringLiteral("G%1XYZ").arg(i, 2, 10, QChar('0')));
    const QString wide = groups.join(QChar(' '));  // 359 characters, some three page widths
    EXPECT_EQ(printer.print({wide, "END"}, courier, 1), "");
    const auto printed = pageLines();
    ASSERT_EQ(printed.size(), 1u);
    ASSERT_GE(printed[0].size(), 3);
    EXPECT_EQ(printed[0].last(), "END");
    QStringList wrapped = printed[0];
    wrapped.removeLast();
    EXPECT_EQ(wrapped.join(QChar(' ')).simplified(), wide);  // every group there, in order, none cut
}

TEST_F(PdfFixture, AFormFeedStartsANewPageAndAnEmptyTextPrintsEmptyCopies)
{
    EXPECT_EQ(printer.print({"ONE", QStringLiteral("TWO\fTHREE")}, courier, 1), "");
    EXPECT_EQ(pageLines(), (std::vector<QStringList>{{"ONE", "TWO"}, {"THREE"}}));
    EXPECT_EQ(printer.print({}, courier, 2), "");
    EXPECT_EQ(pages(), 2);
}

TEST_F(PdfFixture, AnOutputThatCannotBeOpenedIsReported)
{
    printer.printer().setOutputFileName(dir.filePath("no such folder/out.pdf"));
    const std::string failure = printer.print({"A"}, courier, 1);
    EXPECT_NE(failure.find("Cannot open the printer output"), std::string::npos) << failure;
    EXPECT_NE(failure.find("no such folder"), std::string::npos) << failure;
}

// Four pages, one line each.
const QStringList kFourPages{"P1", "\fP2", "\fP3", "\fP4"};

// The print dialog offers a range of pages, and the range is what is printed, within each copy; the copies the
// user chose are kept for the next dialog, the range is not, and Qt has nothing to complain of.
TEST_F(PdfFixture, ThePrintDialogsPagesAndCopiesAreHonouredAndTheCopiesKept)
{
    int copies = 0;
    int shown = 0;
    ASSERT_TRUE(choose(
        copies,
        [](QWidget& dialog) {
            child<QSpinBox>(dialog, "copies").setValue(2);
            EXPECT_TRUE(child<QWidget>(dialog, "reverse").isHidden()) << "pages are never reversed";
            EXPECT_FALSE(child<QWidget>(dialog, "gbPrintRange").isHidden());
            auto& range = child<QRadioButton>(dialog, "printRange");
            EXPECT_FALSE(range.isHidden());
            EXPECT_TRUE(range.isEnabled());
            range.setChecked(true);
            child<QSpinBox>(dialog, "from").setValue(2);
            child<QSpinBox>(dialog, "to").setValue(3);
        },
        &shown));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(copies, 2);
    EXPECT_EQ(printer.print(kFourPages, courier, copies), "");
    EXPECT_EQ(pageLines(), (std::vector<QStringList>{{"P2"}, {"P3"}, {"P2"}, {"P3"}}));

    // The next dialog shows the two copies again, and all pages.
    copies = 0;
    ASSERT_TRUE(choose(
        copies, [](QWidget& dialog) { EXPECT_TRUE(child<QRadioButton>(dialog, "printAll").isChecked()); }, &shown));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(copies, 2);
    EXPECT_EQ(printer.print(kFourPages, courier, copies), "");
    EXPECT_EQ(pages(), 8);

    // A dialog preset to one copy (the Keyboard Copy window's) shows one, and leaves the count kept as it was.
    copies = 1;
    ASSERT_TRUE(choose(
        copies, [](QWidget&) {}, &shown));
    EXPECT_EQ(shown, 1);
    copies = 0;
    ASSERT_TRUE(choose(
        copies, [](QWidget&) {}, &shown));
    EXPECT_EQ(shown, 2);

    // Cancelled: nothing chosen.
    QFile::remove(pdf);
    onNextDialog<QDialog>([](QDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(printer.choose(copies));
}

TEST_F(PdfFixture, ARangeCountsWithinEachCopyAndARangePastTheEndIsReported)
{
    QPrinter& p = printer.printer();
    p.setPrintRange(QPrinter::PageRange);
    p.setPageRanges(QPageRanges::fromString(QStringLiteral("1,3-9")));
    EXPECT_EQ(printer.print(kFourPages, courier, 2), "");
    EXPECT_EQ(pageLines(), (std::vector<QStringList>{{"P1"}, {"P3"}, {"P4"}, {"P1"}, {"P3"}, {"P4"}}));

    QFile::remove(pdf);
    p.setPageRanges(QPageRanges::fromString(QStringLiteral("5-9")));
    EXPECT_EQ(printer.print(kFourPages, courier, 1), "Pages 5-9 were chosen, but the text fills 4 pages.");
    EXPECT_FALSE(QFile::exists(pdf)) << "no empty page printed";
}

// For a PDF file Qt's page setup dialog complains that it cannot be used; the program's own sets the page,
// and the next print, through the print dialog, uses it.
TEST_F(PdfFixture, PrintSetupSetsThePageOfTheNextPrint)
{
    const QString paper = printer.printer().pageLayout().pageSize().name();  // by the locale
    onNextDialog<PageSetupForm>([paper](PageSetupForm& f) {
        EXPECT_EQ(f.PaperSizeCombo->currentText(), paper);
        f.PaperSizeCombo->setCurrentIndex(f.PaperSizeCombo->findText(QPageSize::name(QPageSize::A5)));
        f.LandscapeRadio->setChecked(true);
        f.LeftMarginSpin->setValue(30);
        f.accept();
    });
    printer.setup();
    const QPageLayout layout = printer.printer().pageLayout();
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A5);
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    EXPECT_DOUBLE_EQ(layout.margins(QPageLayout::Millimeter).left(), 30.0);

    int copies = 0;
    ASSERT_TRUE(choose(copies, [](QWidget&) {}));
    EXPECT_EQ(printer.print({"A5"}, courier, copies), "");
    const PageSize printed = pageSize();
    EXPECT_EQ(printed.name, QStringLiteral("A5"));
    EXPECT_NEAR(printed.width, 595.3, 1.0) << "landscape";
    EXPECT_NEAR(printed.height, 419.5, 1.0);
    EXPECT_NEAR(printer.printer().pageLayout().margins(QPageLayout::Millimeter).left(), 30.0, 0.01);

    // Cancel changes nothing.
    onNextDialog<PageSetupForm>([](PageSetupForm& f) {
        EXPECT_TRUE(f.LandscapeRadio->isChecked());
        f.PortraitRadio->setChecked(true);
        f.reject();
    });
    printer.setup();
    EXPECT_EQ(printer.printer().pageLayout().orientation(), QPageLayout::Landscape);
}

// The program's own page setup dialog shows every text whole, here and under every font set the tests know
// that the machine has.
TEST(PageSetupFormLayout, NoTextIsClipped)
{
    PageSetupForm form(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                   QPageLayout::Millimeter));
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(test::ClippedText(form), std::vector<std::string>{});
}

TEST(FontSets, NoTextIsClippedInThePageSetupDialogUnderEverySet)
{
    EXPECT_GE(test::RunUnderEveryFontSet(QStringLiteral("PageSetupFormLayout.NoTextIsClipped")), 2);
}

// Code 20, the paragraph sign of the "Terminal" font, prints as the memo shows it; code 182 as itself.
TEST_F(PdfFixture, TheParagraphSignsPrintAsTheMemoShowsThem)
{
    platform::MemoEdit memo;
    memo.setTextLines({QStringLiteral("CQ \u0014 DE \u00B6 K")});
    const QString shown = QStringLiteral("CQ %1 DE \u00B6 K").arg(QChar(platform::MemoEdit::kParagraphGlyph));
    EXPECT_EQ(memo.shownLines(), QStringList{shown});
    EXPECT_EQ(printer.print(memo.shownLines(), courier, 1), "");
    const auto printed = pageLines();
    ASSERT_EQ(printed.size(), 1u);
    ASSERT_EQ(printed[0].size(), 1);
    EXPECT_EQ(printed[0][0].simplified(), shown) << "the fallback font's glyph may be spaced apart";
}

TEST(PrintCommand, PrintsWhatTheDialogChoseAndReportsAFailure)
{
    test::FakePrinter printer;
    test::FakeBoxes boxes;
    const QFont font(QStringLiteral("Courier"), 10);

    printer.chosen = false;  // the dialog cancelled: nothing printed
    documents::PrintMemo({"A"}, font, 1, printer, boxes);
    EXPECT_TRUE(printer.jobs.empty());

    printer.chosen = true;
    printer.copies = 3;
    documents::PrintMemo({"A", "B"}, font, 0, printer, boxes);
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(printer.jobs[0].lines, (QStringList{"A", "B"}));
    EXPECT_EQ(printer.jobs[0].font, font);
    EXPECT_EQ(printer.jobs[0].copies, 3);
    EXPECT_EQ(printer.presets, (std::vector<int>{1, 0}));
    EXPECT_TRUE(boxes.shown.empty());

    printer.failure = "Cannot open the printer output.";
    documents::PrintMemo({"A"}, font, 1, printer, boxes);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, "error");
    EXPECT_EQ(boxes.shown[0].text, "Printing failed.\r\nCannot open the printer output.");
}

}  // namespace
}  // namespace tavo::mainwindow
