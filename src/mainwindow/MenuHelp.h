#pragma once

#include <QObject>

class QStyle;
class QWidget;

namespace tavo::platform {
class HelpEngine;
}

namespace tavo::mainwindow {

// F1 on a highlighted menu item opens the item's help topic (none for topic 0), greyed or not: in the menus it
// watches, a greyed item under the mouse is highlighted (visibly), while the arrow keys pass over greyed items.
// With no item highlighted in an open menu, the menu's own topic is opened.
class MenuHelp : public QObject {
    Q_OBJECT
public:
    MenuHelp(platform::HelpEngine& help, QObject* parent);

    // Watches a menu bar or a menu and all the submenus it holds.
    void watch(QWidget* menuOrBar);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    platform::HelpEngine& help_;
    QStyle* style_;  // owned
};

}  // namespace tavo::mainwindow
