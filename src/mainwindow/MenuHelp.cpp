#include "mainwindow/MenuHelp.h"

#include "mainwindow/MainMenus.h"
#include "platform/desktop/HelpEngine.h"

#include <QApplication>
#include <QPainter>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleOption>

namespace tavo::mainwindow {
namespace {

// Menus in which a greyed item under the mouse is highlighted, visibly, so that F1 reaches its topic; the
// keys that move through a menu pass over greyed items, as on every desktop.
class HighlightGreyedItems : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_Menu_AllowActiveAndDisabled)
            return movingByKeys_ ? 0 : 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        // The style draws the highlight of enabled items only: a greyed one gets a paler bar of the same
        // colour under its grey text.
        if (element == CE_MenuItem && option->state.testFlag(State_Selected) &&
            !option->state.testFlag(State_Enabled)) {
            QColor bar = option->palette.color(QPalette::Active, QPalette::Highlight);
            bar.setAlpha(70);
            painter->fillRect(option->rect, bar);
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    // While set, greyed items cannot be highlighted.
    void setMovingByKeys(bool moving) { movingByKeys_ = moving; }
    bool movingByKeys() const { return movingByKeys_; }

private:
    bool movingByKeys_ = false;
};

bool movesThroughItems(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return true;
    default: return false;
    }
}

}  // namespace

MenuHelp::MenuHelp(platform::HelpEngine& help, QObject* parent)
    : QObject(parent), help_(help), style_(new HighlightGreyedItems)
{
    style_->setParent(this);
}

void MenuHelp::watch(QWidget* menuOrBar)
{
    menuOrBar->installEventFilter(this);
    menuOrBar->setStyle(style_);
    for (auto* sub : menuOrBar->findChildren<QMenu*>()) {
        sub->installEventFilter(this);
        sub->setStyle(style_);
    }
}

bool MenuHelp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    auto& style = static_cast<HighlightGreyedItems&>(*style_);
    if (qobject_cast<QMenu*>(watched) != nullptr && movesThroughItems(key) && !style.movingByKeys()) {
        // The menu moves by the key itself, with greyed items out of its reach meanwhile.
        style.setMovingByKeys(true);
        QCoreApplication::sendEvent(watched, event);
        style.setMovingByKeys(false);
        return true;
    }
    if (key != Qt::Key_F1)
        return QObject::eventFilter(watched, event);
    const QAction* highlighted = nullptr;
    if (auto* menu = qobject_cast<QMenu*>(watched))
        highlighted = menu->activeAction() != nullptr ? menu->activeAction() : menu->menuAction();
    else if (auto* bar = qobject_cast<QMenuBar*>(watched))
        highlighted = bar->activeAction();
    const int topic = MainMenus::helpTopic(highlighted);
    if (topic == 0)
        return true;
    // The menus close first, as choosing an item would close them.
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    help_.showTopic(topic);
    return true;
}

}  // namespace tavo::mainwindow
