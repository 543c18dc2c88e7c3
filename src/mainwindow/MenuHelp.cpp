#include "mainwindow/MenuHelp.h"

#include "mainwindow/MainMenus.h"
#include "platform/HelpEngine.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace tavo::mainwindow {

MenuHelp::MenuHelp(platform::HelpEngine& help, QObject* parent) : QObject(parent), help_(help) {}

void MenuHelp::watch(QWidget* menuOrBar)
{
    menuOrBar->installEventFilter(this);
    for (auto* sub : menuOrBar->findChildren<QMenu*>())
        sub->installEventFilter(this);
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
