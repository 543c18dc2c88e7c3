#pragma once

#include "course/SpeedDrillHistory.h"

#include <QWidget>

#include <vector>

namespace tavo::course {

// The Speed Drill's sessions in turn: the best speed of each (blue, wpm on the left) and its score (red, on the
// right), drawn here with QPainter. The same values stand in the window's table for screen readers.
class SpeedDrillPlot : public QWidget {
    Q_OBJECT
public:
    explicit SpeedDrillPlot(QWidget* parent = nullptr);

    void setSessions(std::vector<SpeedDrillRecord> sessions);
    const std::vector<SpeedDrillRecord>& sessions() const { return sessions_; }

    // The latest sessions shown; the table holds them all.
    static constexpr int kShown = 50;
    // [wpm] and [points] the tops of the scales: the values' maxima rounded up to a step of the scale.
    int wpmTop() const;
    int scoreTop() const;

    QSize sizeHint() const override { return {560, 240}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<SpeedDrillRecord> sessions_;  // the latest kShown
};

}  // namespace tavo::course
