#include "mainwindow/BevelPanel.h"

#include <QMouseEvent>
#include <QPainter>

namespace tavo::mainwindow {
namespace {

const QColor kHighlight(255, 255, 255);
const QColor kShadow(128, 128, 128);

// Draws `width` nested frames, top and left in `topLeft`, bottom and right in `bottomRight`, and shrinks
// `r` past them.
void frame3D(QPainter& p, QRect& r, const QColor& topLeft, const QColor& bottomRight, int width)
{
    for (int i = 0; i < width && r.width() > 0 && r.height() > 0; ++i) {
        p.setPen(topLeft);
        p.drawLine(r.left(), r.bottom(), r.left(), r.top());
        p.drawLine(r.left(), r.top(), r.right(), r.top());
        p.setPen(bottomRight);
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        p.drawLine(r.right(), r.bottom(), r.left(), r.bottom());
        r.adjust(1, 1, -1, -1);
    }
}

void bevel(QPainter& p, QRect& r, BevelPanel::Bevel kind, int width)
{
    if (kind == BevelPanel::Bevel::Raised)
        frame3D(p, r, kHighlight, kShadow, width);
    else if (kind == BevelPanel::Bevel::Lowered)
        frame3D(p, r, kShadow, kHighlight, width);
}

}  // namespace

BevelPanel::BevelPanel(QWidget* parent, const Style& style) : QWidget(parent), style_(style) {}

void BevelPanel::place(QWidget* child, int x, int y, int width, int height) const
{
    const int border = style_.singleBorder ? 1 : 0;
    child->setGeometry(x + border, y + border, width, height);
}

void BevelPanel::setCaption(const QString& caption)
{
    caption_ = caption;
    update();
}

void BevelPanel::setColor(const QColor& color)
{
    style_.color = color;
    update();
}

void BevelPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRect r = rect();
    if (style_.singleBorder) {
        p.setPen(Qt::black);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    bevel(p, r, style_.outer, style_.bevelWidth);
    frame3D(p, r, style_.color, style_.color, style_.borderWidth);
    bevel(p, r, style_.inner, style_.bevelWidth);
    p.fillRect(r, style_.color);
    if (!caption_.isEmpty()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        p.drawText(r, Qt::AlignCenter, caption_);
    }
}

void BevelPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}

}  // namespace tavo::mainwindow
