#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace tavo::mainwindow {

// One entry of a menu: an item, a submenu (with `children`) or, with no name, a separator line.
struct MenuEntry {
    const char* name = nullptr;
    const char* caption = nullptr;   // as stored: '&' marks the access key
    const char* shortcut = nullptr;  // in QKeySequence's portable form
    int helpTopic = 0;               // 0 = none
    bool checkable = false;
    bool checked = false;  // at start-up
    bool alwaysDisabled = false;
    const char* hint = nullptr;
    std::vector<MenuEntry> children;
};

// The main window's menu bar `MainMenu1` and its popup menu `PopupMenu1`, built from one table each. Every
// item is found by its name; the popup twin of a menu-bar item is found from the menu-bar name.
//
// Check marks follow the classic menus: choosing an item does not toggle its mark, its handler sets it. An item
// that no handler was given for does nothing when chosen, so every enabled item must have one (the tests walk
// the menus and ask handled() of each).
class MainMenus : public QObject {
    Q_OBJECT
public:
    explicit MainMenus(QWidget* owner);

    static const std::vector<MenuEntry>& menuBarEntries();
    static const std::vector<MenuEntry>& popupEntries();
    // Menu-bar name -> popup twin name, for every item that has a twin.
    static const std::map<std::string, std::string, std::less<>>& twins();

    QMenuBar* MainMenu1() const { return menuBar_; }
    QMenu* PopupMenu1() const { return popup_; }

    // The item (or a submenu's own item) called `name`; nothing when there is none.
    QAction* item(std::string_view name) const;
    // The submenu called `name`.
    QMenu* menu(std::string_view name) const;
    // The popup twin of menu-bar item `name`, or nothing.
    QAction* twin(std::string_view name) const;
    std::vector<std::string> names() const;

    // Runs `handler` when the menu-bar item `name` or its popup twin is chosen; one handler to an item (a later
    // one takes the place of an earlier).
    void onChosen(std::string_view name, const std::function<void()>& handler);
    // True when choosing item `name`, of the menu bar or the popup, runs a handler.
    bool handled(std::string_view name) const;
    void setEnabledBoth(std::string_view name, bool enabled);
    void setCheckedBoth(std::string_view name, bool checked);

    static int helpTopic(const QAction* action);

private:
    void build(QWidget* parentMenu, const std::vector<MenuEntry>& entries);
    QAction* makeItem(QWidget* parentMenu, const MenuEntry& entry);
    void choose(QAction* item);

    QMenuBar* menuBar_;
    QMenu* popup_;
    std::map<std::string, QAction*, std::less<>> items_;
    std::map<std::string, QMenu*, std::less<>> menus_;
    // The handlers, by the name of the menu-bar item (or of a popup item that has no twin there).
    std::map<std::string, std::function<void()>, std::less<>> handlers_;
};

}  // namespace tavo::mainwindow
