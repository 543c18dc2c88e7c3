#include "sessions/CopyScoreForm.h"

#include "platform/desktop/Accessibility.h"
#include "platform/desktop/DesktopWindows.h"
#include "sessions/PractiseBar.h"
#include "sessions/WeakCharacters.h"

#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

namespace tavo::sessions {

namespace {

// Colours of the marks; the mark line under them says the same without colour.
const char* colourOf(QChar mark)
{
    switch (mark.unicode()) {
    case kMarkWrong: return "#c00000";
    case kMarkMissed: return "#b05a00";
    case kMarkExtra: return "#0040c0";
    default: return nullptr;
    }
}

// One line of the alignment, each column in the colour of its mark.
QString colouredLine(const QString& text, const QString& marks)
{
    QString html;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QString c = QString(text[i]).toHtmlEscaped();
        if (const char* colour = colourOf(marks[i]))
            html += QStringLiteral("<b style=\"color:%1\">%2</b>").arg(QLatin1String(colour), c);
        else
            html += c;
    }
    return html;
}

QTableWidgetItem* numberItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QString percent(double value) { return QStringLiteral("%1 %").arg(value, 0, 'f', 1); }

}  // namespace

TCopyScoreForm::TCopyScoreForm(platform::HelpEngine& help, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QString::fromLatin1(kCaption));
    resize(720, 560);
    auto* layout = new QVBoxLayout(this);

    AccuracyLabel = new QLabel(this);
    QFont big = AccuracyLabel->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    AccuracyLabel->setFont(big);
    AboutLabel = new QLabel(this);
    TotalsLabel = new QLabel(this);
    TotalsLabel->setTextFormat(Qt::RichText);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    AlignmentView = new QTextBrowser(splitter);
    AlignmentView->setLineWrapMode(QTextEdit::NoWrap);
    AlignmentView->setToolTip(tr("Marked x and red: copied wrong. Marked - and orange: missed. Marked + and "
                                 "blue: typed but not sent."));
    AlignmentView->setAccessibleName(tr("Sent and copied text, lined up"));
    CharacterTable = new QTableWidget(0, 7, splitter);
    CharacterTable->setHorizontalHeaderLabels(
        {tr("Character"), tr("Sent"), tr("Right"), tr("Missed"), tr("Wrong"), tr("Error rate"), tr("Copied as")});
    CharacterTable->verticalHeader()->hide();
    CharacterTable->setAccessibleName(tr("Characters sent and how they were copied"));
    platform::NameScrollBars(*AlignmentView, AlignmentView->accessibleName());
    platform::NameScrollBars(*CharacterTable, CharacterTable->accessibleName());
    CharacterTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control; the arrow keys move among its cells.
    CharacterTable->setTabKeyNavigation(false);
    CharacterTable->horizontalHeader()->setStretchLastSection(true);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    Buttons = new PractiseBar(tr("Hi&story..."), help, kHelpTopic, this);

    layout->addWidget(AccuracyLabel);
    layout->addWidget(AboutLabel);
    layout->addWidget(TotalsLabel);
    layout->addWidget(splitter, 1);
    layout->addWidget(Buttons);
}

void TCopyScoreForm::showScore(const CopyScore& score, const QString& about)
{
    const CopyTotals& t = score.totals;
    AccuracyLabel->setText(tr("Accuracy %1").arg(percent(t.accuracy())));
    AboutLabel->setText(about);
    TotalsLabel->setText(tr("Sent <b>%1</b> &nbsp; Copied <b>%2</b> &nbsp; Right <b>%3</b> &nbsp; Missed <b>%4</b> "
                            "&nbsp; Extra <b>%5</b> &nbsp; Wrong <b>%6</b>")
                             .arg(t.sent)
                             .arg(t.copied)
                             .arg(t.correct)
                             .arg(t.missed)
                             .arg(t.extra)
                             .arg(t.wrong));
    AlignmentView->setHtml(AlignmentHtml(AlignedRows(score.alignment)));
    // Read by a screen reader as the view takes the focus: the marks in words, which a voice cannot give
    // column by column.
    AlignmentView->setAccessibleDescription(DifferencesInWords(score.alignment));
    fillTable(score);
    platform::BringToFront(*this);
    if (announceScore)
        platform::Announce(*AccuracyLabel, tr("%1. Sent %2, right %3, missed %4, wrong %5, extra %6.")
                                               .arg(AccuracyLabel->text())
                                               .arg(t.sent)
                                               .arg(t.correct)
                                               .arg(t.missed)
                                               .arg(t.wrong)
                                               .arg(t.extra));
}

QString TCopyScoreForm::AlignmentHtml(const std::vector<AlignedRow>& rows)
{
    QString html = QStringLiteral("<pre style=\"font-family:'Courier New',Courier,monospace\">");
    const QString sentLabel = tr("Sent:   ");
    const QString copiedLabel = tr("Copied: ");
    const QString blank(sentLabel.size(), QChar(' '));
    // What the marks mean, so that nothing rests on their colours alone.
    html += QStringLiteral("<span style=\"color:gray\">%1</span>\n\n")
                .arg(tr("Marks: %1 copied wrong, %2 missed, %3 typed but not sent")
                         .arg(QChar(kMarkWrong))
                         .arg(QChar(kMarkMissed))
                         .arg(QChar(kMarkExtra))
                         .toHtmlEscaped());
    for (const AlignedRow& row : rows) {
        html += sentLabel + colouredLine(row.sent, row.marks) + QChar('\n');
        html += copiedLabel + colouredLine(row.copied, row.marks) + QChar('\n');
        QString marks = row.marks;
        while (marks.endsWith(QChar(kMarkRight)))
            marks.chop(1);
        html += QStringLiteral("<span style=\"color:gray\">%1</span>\n\n").arg((blank + marks).toHtmlEscaped());
    }
    return html + QStringLiteral("</pre>");
}

void TCopyScoreForm::fillTable(const CopyScore& score)
{
    const std::vector<Symbol> order = ByErrorRate(score.characters);
    CharacterTable->setRowCount(static_cast<int>(order.size()));
    int row = 0;
    for (Symbol s : order) {
        const CharacterCounts& c = score.characters.at(s);
        QStringList copiedAs;
        if (const auto it = score.copiedAs.find(s); it != score.copiedAs.end()) {
            std::vector<std::pair<Symbol, int>> mistakes(it->second.begin(), it->second.end());
            std::stable_sort(mistakes.begin(), mistakes.end(),
                             [](const auto& a, const auto& b) { return a.second > b.second; });
            for (const auto& [as, times] : mistakes) {
                const QString shown = SymbolText(as);
                copiedAs.append(times == 1 ? shown : QStringLiteral("%1 \u00d7%2").arg(shown).arg(times));
            }
        }
        auto* character = new QTableWidgetItem(SymbolText(s));
        character->setTextAlignment(Qt::AlignCenter);
        CharacterTable->setItem(row, 0, character);
        CharacterTable->setItem(row, 1, numberItem(QString::number(c.sent)));
        CharacterTable->setItem(row, 2, numberItem(QString::number(c.correct)));
        CharacterTable->setItem(row, 3, numberItem(QString::number(c.missed)));
        CharacterTable->setItem(row, 4, numberItem(QString::number(c.wrong)));
        CharacterTable->setItem(row, 5, numberItem(percent(100.0 * c.errorRate())));
        CharacterTable->setItem(row, 6, new QTableWidgetItem(copiedAs.join(QStringLiteral(", "))));
        ++row;
    }
    CharacterTable->resizeColumnsToContents();
}

}  // namespace tavo::sessions
