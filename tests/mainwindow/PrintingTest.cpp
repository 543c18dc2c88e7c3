#include "documents/Printing.h"
#include "mainwindow/DesktopPrinter.h"
#include "support/FakeServices.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavo::mainwindow {
namespace {

// Prints into a PDF file and reads it back with poppler's tools.
struct PdfFixture : ::testing::Test {
    PdfFixture()
    {
        printer.printer().setOutputFormat(QPrinter::PdfFormat);
        printer.printer().setOutputFileName(pdf);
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

    QTemporaryDir dir;
    QString pdf = dir.filePath("out.pdf");
    DesktopPrinter printer;
    QFont courier{QStringLiteral("Courier"), 10};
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
