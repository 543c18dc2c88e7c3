#include "mainwindow/MenuHelp.h"

#include "mainwindow/MainMenus.h"
#include "platform/HelpEngine.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>

namespace tavo::mainwindow {
namespace {

// Menus in which a greyed item can be highlighted too, so that F1 reaches its topic.
class HighlightGreyedItems : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_Menu_AllowActiveAndDisabled)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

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
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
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
