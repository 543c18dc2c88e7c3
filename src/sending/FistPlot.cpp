/*
 * Turns a FistReport into text and a picture. FistFiguresText writes the speed, each kind's
 * figures, the ratios and the advice as lines. setReport keeps a copy of the report, puts that
 * text in the widget's accessible description and asks for a repaint. paintEvent draws one
 * histogram panel for each element kind, side by side, with the ideal length as a green line and
 * the mean as a red dashed one. The constructor sets an empty report, so empty panels are drawn
 * before any analysis.
 */
#include "sending/FistPlot.h"

#include "platform/files/Cp1252.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdio>

namespace tavo::sending {

namespace {

std::string Format(const char* format, double a, double b = 0.0, double c = 0.0)
{
    // Text longer than the buffer is cut at 159 characters; figures a pattern does not use are
    // ignored.
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

}  // namespace

const char* ElementKindCaption(std::size_t kind)
{
    static const char* const captions[kElementKinds] = {"Dits", "Dahs", "Element spaces", "Character spaces",
                                                        "Word spaces"};
    // The captions follow ElementKind's order; an index past the end gives an empty caption.
    return kind < kElementKinds ? captions[kind] : "";
}

std::string SpeedFigure(const FistReport& r)
{
    // Before any dit has been measured, the speed shows as "-- wpm" rather than 0.
    return r.unitMs > 0.0 ? Format("%.0f wpm", r.speedWpm) : std::string("-- wpm");
}

std::string FistFiguresText(const FistReport& r)
{
    std::string text;
    // With no characters the report has no unit, so only this line is written.
    if (r.characters == 0)
        return "Nothing keyed yet.\n";
    text += "Speed " + SpeedFigure(r) + Format(" (PARIS %.0f wpm, dit %.0f ms), ", r.parisWpm, r.unitMs) +
            Format("steadiness: speed varies by %.0f %%.\n", r.speedVariation);
    for (std::size_t k = 0; k < kElementKinds; ++k) {
        const ElementFigures& f = r.elements[k];
        // Kinds with no elements get no line of their own, but the ratios line below is always
        // written.
        if (f.count == 0)
            continue;
        text +=
            std::string(ElementKindCaption(k)) + ": " + std::to_string(f.count) +
            Format(", mean %.2f dit lengths (ideal %.0f), spread %.2f.\n", f.meanUnits, f.idealUnits, f.spreadUnits);
    }
    text +=
        Format("Dah/dit ratio %.2f (ideal 3), element space %.2f (ideal 1), ", r.dahDitRatio, r.elementSpaceRatio) +
        Format("character space %.2f (ideal 3), word space %.2f (ideal 7).\n", r.characterSpaceRatio, r.wordSpaceRatio);
    for (const std::string& advice : r.advice)
        text += advice + "\n";
    return text;
}

FistPlot::FistPlot(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FistPlot"));
    setAccessibleName(QStringLiteral("Fist histograms"));
    setReport(FistReport{});
}

void FistPlot::setReport(const FistReport& report)
{
    report_ = report;
    setAccessibleDescription(platform::toQString(FistFiguresText(report_)));
    update();
}

void FistPlot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().base());
    const QFontMetrics fm(font());
    const int gap = 8;
    // Five panels share the width with six gaps. For example, 568 pixels give (568 − 48) / 5 = 104
    // pixels per panel.
    const int panelWidth = (width() - gap * static_cast<int>(kElementKinds + 1)) / static_cast<int>(kElementKinds);
    const int top = fm.height() + 4;
    // The space above the panels holds the captions, and the space below holds the mean / ideal
    // text.
    const int bottom = height() - fm.height() - 6;
    for (std::size_t k = 0; k < kElementKinds; ++k) {
        const ElementFigures& f = report_.elements[k];
        const int left = gap + static_cast<int>(k) * (panelWidth + gap);
        const QRect panel(left, top, panelWidth, std::max(10, bottom - top));
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRect(left, 0, panelWidth, top), Qt::AlignCenter,
                   QString::fromLatin1(ElementKindCaption(k)) + QStringLiteral(" (%1)").arg(f.count));
        p.setPen(palette().color(QPalette::Mid));
        p.setBrush(Qt::NoBrush);
        p.drawRect(panel.adjusted(0, 0, -1, -1));
        // Each panel shows the lengths up to twice its ideal (word spaces up to 12 dit lengths).
        const double spanUnits = std::min(kBins * kBinUnits, std::max(2.0, f.idealUnits * 2.0));
        const std::size_t bins = std::min<std::size_t>(kBins, static_cast<std::size_t>(spanUnits / kBinUnits));
        // Bars are scaled to the tallest bin shown, starting from 1 so an empty panel divides by
        // 1. The last bar, with the longer lengths added, is clipped to the panel's height.
        int most = 1;
        for (std::size_t b = 0; b < bins; ++b)
            most = std::max(most, f.histogram[b]);
        int beyond = 0;  // longer than the panel shows: counted into its last bar
        for (std::size_t b = bins; b < kBins; ++b)
            beyond += f.histogram[b];
        const double barWidth = static_cast<double>(panel.width() - 2) / static_cast<double>(bins);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 213));
        for (std::size_t b = 0; b < bins; ++b) {
            const int count = f.histogram[b] + (b + 1 == bins ? beyond : 0);
            if (count == 0)
                continue;
            const double h = (panel.height() - 2) * std::min(1.0, static_cast<double>(count) / most);
            p.drawRect(QRectF(panel.left() + 1 + barWidth * static_cast<double>(b), panel.bottom() - h,
                              std::max(1.0, barWidth - 1.0), h));
        }
        // Maps a length in units to x inside the panel's frame. The mean is clamped to the span,
        // so a mean past the edge is drawn at the right border.
        auto xOf = [&](double units) { return panel.left() + 1 + (panel.width() - 2) * units / spanUnits; };
        // The ideal length, green, and the mean, red.
        p.setPen(QPen(QColor(0, 150, 0), 2));
        p.drawLine(QPointF(xOf(f.idealUnits), panel.top()), QPointF(xOf(f.idealUnits), panel.bottom()));
        if (f.count > 0) {
            p.setPen(QPen(QColor(192, 0, 0), 2, Qt::DashLine));
            const double mean = std::min(f.meanUnits, spanUnits);
            p.drawLine(QPointF(xOf(mean), panel.top()), QPointF(xOf(mean), panel.bottom()));
        }
        p.setPen(palette().color(QPalette::Text));
        // For example, "3.42 / 3" gives the mean and the ideal; "-" is shown for a kind with no
        // elements.
        p.drawText(QRect(left, panel.bottom() + 2, panelWidth, fm.height() + 4), Qt::AlignCenter,
                   f.count > 0 ? QStringLiteral("%1 / %2").arg(f.meanUnits, 0, 'f', 2).arg(f.idealUnits, 0, 'f', 0)
                               : QStringLiteral("-"));
    }
}

}  // namespace tavo::sending
