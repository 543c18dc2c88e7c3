#include "mainwindow/BevelPanel.h"

#include "platform/desktop/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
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

// A panel with a caption is text to assistive technology (the caption bar above the memo says what the window
// is doing), one without is a pane.
class AccessibleBevelPanel : public QAccessibleWidget {
public:
    explicit AccessibleBevelPanel(BevelPanel* panel) : QAccessibleWidget(panel) {}

    QAccessible::Role role() const override
    {
        return panel()->caption().isEmpty() ? QAccessible::Pane : QAccessible::StaticText;
    }
    QString text(QAccessible::Text t) const override
    {
        if ((t == QAccessible::Name || t == QAccessible::Value) && panel()->accessibleName().isEmpty())
            return panel()->caption();
        return QAccessibleWidget::text(t);
    }

private:
    const BevelPanel* panel() const { return static_cast<const BevelPanel*>(widget()); }
};

QAccessibleInterface* accessibleBevelPanel(const QString& className, QObject* object)
{
    auto* panel = qobject_cast<BevelPanel*>(object);
    if (panel == nullptr || className != QLatin1String(BevelPanel::staticMetaObject.className()))
        return nullptr;
    return new AccessibleBevelPanel(panel);
}

}  // namespace

BevelPanel::BevelPanel(QWidget* parent, const Style& style) : QWidget(parent), style_(style)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&accessibleBevelPanel);
        return true;
    }();
    (void)factoryInstalled;
}

void BevelPanel::place(QWidget* child, int x, int y, int width, int height) const
{
    const int border = style_.singleBorder ? 1 : 0;
    child->setGeometry(x + border, y + border, width, height);
}

void BevelPanel::setCaption(const QString& caption)
{
    const bool changed = caption != caption_;
    caption_ = caption;
    update();
    setAccessibleName(QString());  // what was announced through the panel gives way to the caption
    // A screen reader hears the new caption wherever the focus is ("Translate Text to Code" as a run starts,
    // "TAVO" as it ends).
    if (changed && isVisible())
        platform::Announce(*this, caption);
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
