/*
 * Draws up to kShown of the latest sessions as two lines with dots over one horizontal axis: best
 * speed against the left scale and score against the right scale. Each scale has five grid steps
 * up to a top rounded up from the largest value shown. setSessions trims the list and schedules a
 * repaint. paintEvent derives all its geometry from the current font and size on every paint.
 */
#include "course/SpeedDrillPlot.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <utility>

namespace tavo::course {
namespace {

const QColor kSpeedColour(0, 0, 213);
const QColor kScoreColour(192, 0, 0);

// `value` rounded up to a whole number of `step`s, at least one step.
int roundedUp(int value, int step) { return std::max(step, (value + step - 1) / step * step); }

}  // namespace

SpeedDrillPlot::SpeedDrillPlot(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(320, 180);
    setAccessibleName(tr("Speed Drill sessions plot"));
    setAccessibleDescription(tr("The same values are listed in the table below the plot."));
}

void SpeedDrillPlot::setSessions(std::vector<SpeedDrillRecord> sessions)
{
    // Only the newest kShown sessions are kept. Of 60 sessions, the first 10 are erased.
    if (sessions.size() > static_cast<std::size_t>(kShown))
        sessions.erase(sessions.begin(), sessions.end() - kShown);
    sessions_ = std::move(sessions);
    update();
}

int SpeedDrillPlot::wpmTop() const
{
    int top = 0;
    for (const auto& s : sessions_)
        top = std::max(top, s.bestWpm);
    return roundedUp(top, 10);
}

int SpeedDrillPlot::scoreTop() const
{
    int top = 0;
    for (const auto& s : sessions_)
        top = std::max(top, s.score);
    return roundedUp(top, 100);
}

void SpeedDrillPlot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().base());
    const QFontMetrics fm(font());
    const int line = fm.height();

    // The plot area, with room for the scales' labels on both sides, the legend above and the axis below.
    const int left = fm.horizontalAdvance(QStringLiteral("000")) + line;
    const int right = fm.horizontalAdvance(QStringLiteral("00000")) + line;
    // Both sides are held at 10 pixels or more, so a tiny widget still gets a drawable area.
    const QRect area(left, line * 2, std::max(10, width() - left - right), std::max(10, height() - line * 4));

    p.setPen(palette().color(QPalette::Text));
    if (sessions_.empty()) {
        p.drawText(rect(), Qt::AlignCenter, tr("No Speed Drill sessions yet."));
        return;
    }

    const int wpmTop = this->wpmTop();
    const int scoreTop = this->scoreTop();
    const int n = static_cast<int>(sessions_.size());
    // A single session sits in the centre; otherwise the sessions spread evenly across the area.
    // With 3 sessions, left 50 and width 200, they fall at x = 50, 150 and 250.
    const auto x = [&](int i) { return n == 1 ? area.center().x() : area.left() + area.width() * i / (n - 1); };
    // Integer arithmetic maps 0 to the bottom edge and top to the top edge.
    const auto yOf = [&](int value, int top) { return area.bottom() - area.height() * value / top; };

    // Grid lines and the two scales: five steps each.
    for (int k = 0; k <= 5; ++k) {
        const int y = area.bottom() - area.height() * k / 5;
        p.setPen(QPen(palette().color(QPalette::Mid), 0, Qt::DotLine));
        p.drawLine(area.left(), y, area.right(), y);
        p.setPen(kSpeedColour);
        p.drawText(QRect(0, y - line / 2, left - 4, line), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(wpmTop * k / 5));
        p.setPen(kScoreColour);
        p.drawText(QRect(area.right() + 4, y - line / 2, right - 4, line), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(scoreTop * k / 5));
    }
    p.setPen(palette().color(QPalette::Text));
    p.drawRect(area);
    p.drawText(QRect(area.left(), area.bottom() + 2, area.width(), line * 2), Qt::AlignCenter,
               tr("Session (the latest %1)").arg(n));

    // The legend.
    p.setPen(kSpeedColour);
    p.drawText(QRect(area.left(), 0, area.width() / 2, line * 2), Qt::AlignLeft | Qt::AlignVCenter,
               tr("Best speed (wpm)"));
    p.setPen(kScoreColour);
    p.drawText(QRect(area.center().x(), 0, area.width() / 2, line * 2), Qt::AlignRight | Qt::AlignVCenter, tr("Score"));

    // The path is stroked without fill first. Then the brush is set to the colour so the 3-pixel
    // dots are filled.
    const auto plot = [&](const QColor& colour, auto value, int top) {
        QPainterPath path;
        for (int i = 0; i < n; ++i) {
            const QPointF point(x(i), yOf(value(sessions_[static_cast<std::size_t>(i)]), top));
            i == 0 ? path.moveTo(point) : path.lineTo(point);
        }
        p.setPen(QPen(colour, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setBrush(colour);
        for (int i = 0; i < n; ++i)
            p.drawEllipse(QPointF(x(i), yOf(value(sessions_[static_cast<std::size_t>(i)]), top)), 3, 3);
    };
    const auto score = [](const SpeedDrillRecord& r) { return r.score; };
    const auto best = [](const SpeedDrillRecord& r) { return r.bestWpm; };
    // Score is drawn first, so the speed line and its dots lie on top where they overlap.
    plot(kScoreColour, score, scoreTop);
    plot(kSpeedColour, best, wpmTop);
}

}  // namespace tavo::course
