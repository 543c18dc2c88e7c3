/*
 * Draws every picture with QPainter at run time. The helper paints a 16 x 16 glyph twice through
 * the drawing function it is given: once in the glyph's colour for the normal icon and once in
 * grey for the disabled one. The program picture is a yellow dot and dash on a blue field, and the
 * program icon gathers it at three sizes. Each glyph function only supplies a lambda that draws
 * with whatever colour it receives.
 */
#include "mainwindow/Pictures.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include <functional>

namespace tavo::mainwindow::pictures {
namespace {

constexpr int kGlyph = 16;  // [px] button glyphs are 16 x 16

// An icon drawn by `draw` in `color` for the normal state and in grey for the disabled one.
QIcon twoState(const std::function<void(QPainter&, const QColor&)>& draw, const QColor& color)
{
    QIcon icon;
    // Each state gets its own freshly cleared transparent pixmap, so the grey pass never paints
    // over the coloured one.
    for (auto [mode, c] : {std::pair{QIcon::Normal, color}, std::pair{QIcon::Disabled, QColor(128, 128, 128)}}) {
        QPixmap pm(kGlyph, kGlyph);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, c);
        // Painting must end before the pixmap is handed to the icon, since the painter still holds
        // the pixmap open.
        p.end();
        icon.addPixmap(pm, mode);
    }
    return icon;
}

}  // namespace

QPixmap programPicture(int width, int height)
{
    QPixmap pm(width, height);
    pm.fill(QColor(0, 0, 213));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 0));
    // "dit dah": a dot and a dash across the middle, in proportion 1 : 3 with a gap of 1.
    const double unit = width / 7.0;
    // Example for 16 x 16: unit ≈ 2.29, h = 3.2 (at least 2 px), y = 6.4; the dot spans x
    // 2.29–4.57 and the dash spans 6.86–13.71, leaving one unit at the right.
    const double h = std::max(2.0, height / 5.0);
    const double y = (height - h) / 2;
    p.drawEllipse(QRectF(unit, y, unit, h));
    // A corner radius of half the height gives the dash fully rounded ends.
    p.drawRoundedRect(QRectF(3 * unit, y, 3 * unit, h), h / 2, h / 2);
    return pm;
}

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48})
        icon.addPixmap(programPicture(size, size));
    return icon;
}

QIcon startGlyph()
{
    return twoState(
        [](QPainter& p, const QColor& c) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(14, 8), QPointF(4, 14)}));
        },
        QColor(0, 128, 0));
}

QIcon pauseGlyph()
{
    return twoState(
        [](QPainter& p, const QColor& c) {
            p.fillRect(QRectF(3, 2, 4, 12), c);
            p.fillRect(QRectF(9, 2, 4, 12), c);
        },
        QColor(0, 0, 160));
}

QIcon cancelGlyph()
{
    return twoState(
        [](QPainter& p, const QColor& c) {
            p.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(3, 3), QPointF(13, 13));
            p.drawLine(QPointF(13, 3), QPointF(3, 13));
        },
        QColor(192, 0, 0));
}

QIcon okGlyph()
{
    return twoState(
        [](QPainter& p, const QColor& c) {
            p.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({QPointF(2, 8), QPointF(6, 12), QPointF(14, 3)}));
        },
        QColor(0, 128, 0));
}

QIcon helpGlyph()
{
    return twoState(
        [](QPainter& p, const QColor& c) {
            QFont f(QStringLiteral("Times New Roman"));
            f.setBold(true);
            // A pixel size keeps the mark at 15 px within the 16 px glyph whatever the screen's
            // resolution.
            f.setPixelSize(15);
            p.setFont(f);
            p.setPen(c);
            p.drawText(QRect(0, 0, kGlyph, kGlyph), Qt::AlignCenter, QStringLiteral("?"));
        },
        QColor(0, 128, 128));
}

QIcon mouseGlyph()
{
    return twoState(
        [](QPainter& p, const QColor& c) {
            // A mouse with its right button dark: the button that opens the popup menu.
            QPainterPath body;
            body.addRoundedRect(QRectF(3.5, 1.5, 9, 13), 4, 4);
            p.setPen(QPen(c, 1));
            p.setBrush(Qt::white);
            p.drawPath(body);
            p.setBrush(c);
            // This filled rectangle darkens the right button; the two lines below mark the button
            // split and the button's lower edge.
            p.drawRect(QRectF(8, 2, 4, 5));
            p.drawLine(QPointF(8, 1.5), QPointF(8, 7));
            p.drawLine(QPointF(3.5, 7), QPointF(12.5, 7));
        },
        QColor(0, 0, 0));
}

}  // namespace tavo::mainwindow::pictures
