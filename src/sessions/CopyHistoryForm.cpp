/*
 * Builds the copy history window once and refills it on each showHistory call. The constructor
 * makes a wrapping summary label, an accuracy chart (a line and markers over the same points) and
 * a bar chart of weak characters, and keeps their axes as members. showHistory adds up the monthly
 * summaries for the summary line, then hands the full entries to plotAccuracy and plotWeakest.
 * Each of those replaces its series' points, rescales its axes to the new data and sets the text a
 * screen reader gives for its plot, and finally the window is brought to the front.
 */
#include "sessions/CopyHistoryForm.h"

#include "platform/desktop/DesktopWindows.h"
#include "sessions/PractiseBar.h"
#include "sessions/WeakCharacters.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace tavo::sessions {

namespace {

// A 0 to 100 axis whose six ticks fall every 20. plotAccuracy later switches its axis to dynamic
// ticks, and plotWeakest narrows the range of its own axis.
QValueAxis* percentAxis(const QString& title)
{
    auto* axis = new QValueAxis;
    axis->setRange(0, 100);
    axis->setTickCount(6);
    axis->setLabelFormat(QStringLiteral("%d"));
    axis->setTitleText(title);
    return axis;
}

// The view is given the form as parent and, as a QChartView does, takes ownership of the chart.
QChartView* chartView(QChart* chart, QWidget* parent)
{
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(200);
    return view;
}

// The plot is a picture: a screen reader reads its title and its values as text, on the view and on its
// viewport, which takes the focus.
void describe(QChartView& view, const QString& name, const QString& values)
{
    // Both widgets get the same name and description, so either one that takes the focus is
    // described.
    for (QWidget* w : {static_cast<QWidget*>(&view), view.viewport()}) {
        w->setAccessibleName(name);
        w->setAccessibleDescription(values);
    }
}

}  // namespace

// Qt::Window makes the form a top-level window even when it has a parent.
TCopyHistoryForm::TCopyHistoryForm(platform::HelpEngine& help, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QString::fromLatin1(kCaption));
    resize(720, 600);
    auto* layout = new QVBoxLayout(this);
    SummaryLabel = new QLabel(this);
    SummaryLabel->setWordWrap(true);

    // Both series are added to the chart, and both axes too, before attachAxis ties each series to
    // them. The markers then sit exactly on the line.
    auto* accuracy = new QChart;
    accuracyChart_ = accuracy;
    AccuracySeries = new QLineSeries;
    AccuracyPoints = new QScatterSeries;
    AccuracyPoints->setMarkerSize(7);
    accuracy->addSeries(AccuracySeries);
    accuracy->addSeries(AccuracyPoints);
    sessionAxis_ = new QValueAxis;
    sessionAxis_->setLabelFormat(QStringLiteral("%d"));
    sessionAxis_->setTitleText(tr("Scored copy"));
    accuracyAxis_ = percentAxis(tr("Accuracy (%)"));
    accuracy->addAxis(sessionAxis_, Qt::AlignBottom);
    accuracy->addAxis(accuracyAxis_, Qt::AlignLeft);
    // Both series get one colour, so the markers and the line read as a single plot.
    for (QXYSeries* s : {static_cast<QXYSeries*>(AccuracySeries), static_cast<QXYSeries*>(AccuracyPoints)}) {
        s->attachAxis(sessionAxis_);
        s->attachAxis(accuracyAxis_);
        s->setColor(QColor(0, 0, 213));
    }
    AccuracyChart = chartView(accuracy, this);

    auto* weak = new QChart;
    weak->setTitle(tr("Weakest characters of the latest %1 scored copies").arg(kRecentSessions));
    ErrorRates = new QBarSet(tr("Error rate"));
    ErrorRates->setColor(QColor(192, 0, 0));
    auto* bars = new QBarSeries;
    bars->append(ErrorRates);
    weak->addSeries(bars);
    WeakCharacters = new QBarCategoryAxis;
    rateAxis_ = percentAxis(tr("Missed or wrong (%)"));
    weak->addAxis(WeakCharacters, Qt::AlignBottom);
    weak->addAxis(rateAxis_, Qt::AlignLeft);
    bars->attachAxis(WeakCharacters);
    bars->attachAxis(rateAxis_);
    WeakChart = chartView(weak, this);

    // The bar is built with help and kHelpTopic, which link it to this window's help topic.
    Buttons = new PractiseBar(tr("&Refresh"), help, kHelpTopic, this);

    layout->addWidget(SummaryLabel);
    // Stretch 1 on each chart shares any extra height equally between them. The label and the
    // buttons keep their natural height.
    layout->addWidget(AccuracyChart, 1);
    layout->addWidget(WeakChart, 1);
    layout->addWidget(Buttons);
}

void TCopyHistoryForm::showHistory(const HistoryData& history)
{
    const std::vector<HistoryEntry>& entries = history.entries;
    HistorySummary older;
    // Only correct, sent and extra are summed, which is all the accuracy of the totals uses:
    // correct / (sent + extra).
    for (const HistorySummary& s : history.summaries) {
        older.copies += s.copies;
        older.totals.correct += s.totals.correct;
        older.totals.sent += s.totals.sent;
        older.totals.extra += s.totals.extra;
    }
    const QLocale locale;
    // A month is stored as year * 12 + month - 1. For example, 24290 gives 24290 / 12 = 2024 and
    // 24290 % 12 + 1 = 3, which is March 2024.
    const auto monthName = [&](int month) {
        return locale.toString(QDate(month / 12, month % 12 + 1, 1), QStringLiteral("MMM yyyy"));
    };
    if (entries.empty() && history.summaries.empty()) {
        SummaryLabel->setText(tr("No copy has been scored yet. Check Options > Keyboard Copy, start Translate > "
                                 "Text and type what you hear: the copy is scored when the text ends."));
    } else {
        // On an empty list this is end(), but it is only dereferenced when entries is not empty.
        // On equal scores the first one wins.
        const auto best = std::max_element(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return a.totals.accuracy() < b.totals.accuracy();
        });
        QString text;
        if (!entries.empty())
            text = tr("Scored copies: %1, from %2 to %3. Latest accuracy %4 %, best %5 %.")
                       .arg(entries.size())
                       .arg(locale.toString(entries.front().time.date(), QLocale::ShortFormat),
                            locale.toString(entries.back().time.date(), QLocale::ShortFormat))
                       .arg(entries.back().totals.accuracy(), 0, 'f', 1)
                       .arg(best->totals.accuracy(), 0, 'f', 1);
        // The older part is put after the latest part, joined by a space only when there is one.
        if (!history.summaries.empty())
            text +=
                (text.isEmpty() ? QString() : QStringLiteral(" ")) +
                tr("Before them, %1 copies from %2 to %3 are kept as monthly totals: accuracy %4 %.")
                    .arg(older.copies)
                    .arg(monthName(history.summaries.front().fromMonth), monthName(history.summaries.back().toMonth))
                    .arg(older.totals.accuracy(), 0, 'f', 1);
        SummaryLabel->setText(text);
    }
    // Whether summaries exist only changes the chart's title.
    plotAccuracy(entries, !history.summaries.empty());
    plotWeakest(entries);
    platform::BringToFront(*this);
}

void TCopyHistoryForm::plotAccuracy(const std::vector<HistoryEntry>& entries, bool older)
{
    accuracyChart_->setTitle(older ? tr("Accuracy of each of the latest %1 scored copies").arg(entries.size())
                                   : tr("Accuracy of each scored copy"));
    QList<QPointF> points;
    // Starting at 100 means an empty history plots from 90 up.
    double lowest = 100.0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        points.append(QPointF(static_cast<double>(i + 1), entries[i].totals.accuracy()));
        lowest = std::min(lowest, entries[i].totals.accuracy());
    }
    AccuracySeries->replace(points);
    QStringList values;
    for (const QPointF& point : points)
        values.append(tr("copy %1: %2 %").arg(static_cast<int>(point.x())).arg(point.y(), 0, 'f', 1));
    describe(*AccuracyChart, accuracyChart_->title(),
             values.isEmpty() ? tr("No scored copy") : values.join(QStringLiteral("; ")));
    AccuracyPoints->replace(points);
    // From a round ten below the lowest score, so that progress between good scores shows.
    const int bottom = std::max(0, static_cast<int>((lowest - 5.0) / 10.0) * 10);
    // The plot hides what lies on its edges: the axes reach a little beyond the first and the last copy and
    // beyond the lowest and the highest score, so that every marker shows (one scored copy alone too), with
    // the ticks on whole copies and round tens.
    const double margin = (100 - bottom) / 25.0;  // [%]
    accuracyAxis_->setRange(bottom - margin, 100 + margin);
    accuracyAxis_->setTickType(QValueAxis::TicksDynamic);
    accuracyAxis_->setTickAnchor(bottom);
    accuracyAxis_->setTickInterval(10);
    // Whole numbers on the axis: one tick a copy while they are few, else about ten.
    const int last = std::max<int>(1, static_cast<int>(entries.size()));
    const int step = std::max(1, (last + 9) / 10);
    sessionAxis_->setRange(0.5, last + 0.5);
    sessionAxis_->setTickType(QValueAxis::TicksDynamic);
    sessionAxis_->setTickAnchor(1);
    sessionAxis_->setTickInterval(step);
}

void TCopyHistoryForm::plotWeakest(const std::vector<HistoryEntry>& entries)
{
    // Characters are taken in the order ByErrorRate gives. The loop stops after kWeakestShown of
    // them or at the first one with no errors.
    const auto counts = RecentCounts(entries);
    QStringList characters;
    QList<qreal> rates;
    for (Symbol s : ByErrorRate(counts)) {
        if (characters.size() == kWeakestShown || counts.at(s).errors() == 0)
            break;
        characters.append(SymbolText(s));
        rates.append(100.0 * counts.at(s).errorRate());
    }
    // All old bars are removed before the new rates go in, so no stale value is left.
    ErrorRates->remove(0, ErrorRates->count());
    ErrorRates->append(rates);
    // Up to a round ten above the weakest.
    const double highest = rates.isEmpty() ? 0.0 : rates.front();
    // Example: highest 37.5 gives (3 + 1) * 10 = 40 with 5 ticks. Highest 100 would give 110,
    // which is held at 100. No rates give 10 with 2 ticks.
    const int top = std::min(100, (static_cast<int>(highest) / 10 + 1) * 10);
    rateAxis_->setRange(0, top);
    rateAxis_->setTickCount(top / 10 + 1);
    // Categories are appended in the same order as the rates, so bar i is labelled with character
    // i.
    WeakCharacters->clear();
    WeakCharacters->append(characters);
    QStringList values;
    for (qsizetype i = 0; i < characters.size(); ++i)
        values.append(tr("%1: %2 %").arg(characters[i]).arg(rates[i], 0, 'f', 1));
    describe(*WeakChart, WeakChart->chart()->title(),
             values.isEmpty() ? tr("No character missed") : values.join(QStringLiteral("; ")));
}

}  // namespace tavo::sessions
