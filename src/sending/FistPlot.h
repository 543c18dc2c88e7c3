#pragma once

#include "sending/FistAnalysis.h"

#include <QString>
#include <QWidget>

namespace tavo::sending {

// The fist as five histograms side by side (dits, dahs, element spaces, character spaces, word spaces), each
// element's length in dit lengths at the measured speed, with the ideal length marked and the mean beside it.
// Painted with QPainter; the same figures are the widget's accessible description, for screen readers.
class FistPlot : public QWidget {
    Q_OBJECT
public:
    explicit FistPlot(QWidget* parent = nullptr);
    void setReport(const FistReport& report);
    const FistReport& report() const { return report_; }
    QSize sizeHint() const override { return {640, 170}; }
    QSize minimumSizeHint() const override { return {400, 130}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FistReport report_;
};

// The captions of the five kinds of element, in ElementKind's order: "Dits", "Dahs", "Element spaces",
// "Character spaces", "Word spaces".
const char* ElementKindCaption(std::size_t kind);
// The measured speed as the window shows it: whole words per minute in the program's own measure ("20 wpm"),
// "-- wpm" before anything was measured. The big figure and the first line of the figures are both this.
std::string SpeedFigure(const FistReport& report);
// The figures as lines of text: the speed (with its PARIS figure) and steadiness, each kind's count, mean and ideal,
// the ratios, then the advice (Windows-1252).
std::string FistFiguresText(const FistReport& report);

}  // namespace tavo::sending
