/*
 * Builds the menu bar and its popup twin from two MenuEntry tables, and routes each choice to a
 * handler registered under its menu-bar name. Both tables come from the same functions, called
 * with Names{false} and Names{true}. The bar and the popup therefore list the same items in the
 * same order, except that the popup adds Edit > Edit and puts separators between its submenus.
 * twins() pairs each bar name with its popup name by walking the two tables side by side. item
 * lookups, setEnabledBoth, setCheckedBoth and choose use that pairing, so one name reaches both
 * actions and a popup choice runs the same handler as its bar item.
 */
#include "mainwindow/MainMenus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace tavo::mainwindow {
namespace {

// The dynamic property that holds each action's help topic; helpTopic reads it back.
const char* const kTopicProperty = "helpTopic";

// A plain item; a null shortcut means the item has none.
MenuEntry item(const char* name, const char* caption, int topic, const char* shortcut = nullptr)
{
    MenuEntry e;
    e.name = name;
    e.caption = caption;
    e.helpTopic = topic;
    e.shortcut = shortcut;
    return e;
}

MenuEntry checkItem(const char* name, const char* caption, int topic, bool checked = false)
{
    MenuEntry e = item(name, caption, topic);
    e.checkable = true;
    e.checked = checked;
    return e;
}

MenuEntry disabledItem(const char* name, const char* caption, int topic)
{
    MenuEntry e = item(name, caption, topic);
    e.alwaysDisabled = true;
    return e;
}

MenuEntry submenu(const char* name, const char* caption, int topic, std::vector<MenuEntry> children)
{
    MenuEntry e = item(name, caption, topic);
    e.children = std::move(children);
    return e;
}

// An entry with a null name. build adds a separator line for it, and collectTwins pairs nothing
// for it.
MenuEntry separator() { return MenuEntry{}; }

// The File, Translate, Train, Edit, Options and Help menus. `n` turns a menu-bar name into the popup's, and the
// popup's few differences are passed in.
struct Names {
    bool popup;
    const char* operator()(const char* bar, const char* pop) const { return popup ? pop : bar; }
};

// Some popup names differ only in case, such as "SaveAs1" and "Saveas2". Every lookup goes through
// the twin pairing, so spelling never has to match.
std::vector<MenuEntry> fileItems(Names n)
{
    return {item(n("New1", "New2"), "&New", 11),
            separator(),
            item(n("Open1", "Open2"), "&Open...", 12),
            separator(),
            item(n("Save1", "Save2"), "&Save...", 13),
            item(n("SaveAs1", "Saveas2"), "S&ave As...", 14),
            separator(),
            item(n("Print1", "Print2"), "&Print...", 15),
            item(n("PrintSetup1", "Printsetup2"), "Print S&etup...", 16),
            separator(),
            item(n("OSShell1", "OSshell2"), "OS S&hell", 17),
            separator(),
            item(n("Exit1", "Exit2"), "E&xit", 18)};
}

// The twins are still paired, so Text1 goes with Text2. setCheckedBoth then checks only the bar
// item, because the popup's is not checkable.
std::vector<MenuEntry> translateItems(Names n)
{
    // Only the menu bar shows the Text and Keyboard check marks.
    if (n.popup)
        return {item("Text2", "&Text", 20), separator(), item("Keyboard2", "&Keyboard", 21)};
    return {checkItem("Text1", "&Text", 20), separator(), checkItem("Keyboard1", "&Keyboard", 21)};
}

// The course, its drills, the band and the screen reader's speech: a menu of its own, added after the menus of the
// original program, which stay as they are.
std::vector<MenuEntry> trainItems(Names n)
{
    return {item(n("Course1", "Course2"), "&Course...", 101),
            item(n("CharDrill1", "CharDrill2"), "C&haracter Drill...", 111),
            item(n("SpeedDrill1", "SpeedDrill2"), "&Speed Drill...", 121),
            item(n("Progress1", "Progress2"), "&Progress...", 102),
            separator(),
            item(n("BandConditions1", "BandConditions2"), "&Band Conditions...", 131),
            separator(),
            item(n("SendPractice1", "SendPractice2"), "Se&nd Practice...", 141),
            item(n("EchoDrill1", "EchoDrill2"), "&Echo Drill...", 142),
            separator(),
            checkItem(n("ScreenReaderSpeech1", "ScreenReaderSpeech2"), "Screen &Reader Speech", 150)};
}

// The popup's Edit menu starts with Edit3 and a separator, which collectTwins skips so that Undo1
// still lines up with Undo2.
std::vector<MenuEntry> editItems(Names n)
{
    std::vector<MenuEntry> items;
    if (n.popup) {
        items.push_back(item("Edit3", "&Edit", 22));
        items.push_back(separator());
    }
    for (const auto& e :
         {item(n("Undo1", "Undo2"), "&Undo", 42, "Ctrl+Z"), separator(), item(n("Cut1", "Cut2"), "C&ut", 44, "Ctrl+X"),
          item(n("Copy1", "Copy2"), "&Copy", 43, "Ctrl+C"), item(n("Paste1", "Paste2"), "&Paste", 45, "Ctrl+V"),
          item(n("Delete1", "Delete2"), "&Delete", 46, "Ctrl+Del"), separator(),
          item(n("SelectAll1", "SelectAll2"), "&Select All", 47, "Ctrl+A")})
        items.push_back(e);
    return items;
}

// European and Esperanto are always disabled. In the popup they carry help topic 0.
std::vector<MenuEntry> optionsItems(Names n)
{
    const std::vector<MenuEntry> codeGeneration{
        checkItem(n("StandardGroupSelection1", "StandardGroupSelection2"),
                  n("Standard - &Group Selection", "&Standard - &Group Selection"), 9),
        separator(),
        checkItem(n("StandardCustomSelection1", "StandardCustomSelection2"), "Standard - &Custom Selection", 57),
        separator(),
        checkItem(n("BarredCharactersUppercase1", "BarredCharactersUppercase2"), "&Barred Characters - Uppercase", 48),
        separator(),
        disabledItem(n("EuropeanLatin1", "EuropeLatin1"), "&European - Latin", n.popup ? 0 : 49),
        separator(),
        disabledItem(n("Esperanto1", "Esperanto2"), "E&speranto", n.popup ? 0 : 50)};
    // Word Wrap starts checked; the other Code Window items start clear, and all of them have
    // topic 0.
    const std::vector<MenuEntry> codeWindow{item(n("Fonts1", "Fonts2"), "&Fonts...", 0),
                                            separator(),
                                            item(n("Color1", "Colors1"), "&Colors...", 0),
                                            separator(),
                                            checkItem(n("Scrollbars1", "Scrollbars2"), "Sc&roll Bars", 0),
                                            separator(),
                                            checkItem(n("WordWrap1", "WordWrap2"), "&Word Wrap", 0, true)};
    return {checkItem(n("KeyboardCopy1", "KeyboardCopy2"), "&Keyboard Copy", 51),
            separator(),
            item(n("Codeattributes1", "Codeattributes2"), "Code &Attributes...", 24),
            separator(),
            submenu(n("CodeGeneration1", "Codegeneration2"), "Code &Generation...", 25, codeGeneration),
            separator(),
            submenu(n("CodeWindow1", "Codewindow2"), "&Code Window...", 26, codeWindow),
            separator(),
            checkItem(n("MainMenuoff1", "MainMenuoff2"), "&Main Menu Off", 27),
            separator(),
            item(n("LoadOptions1", "LoadOptions2"), "&Load Options...", 28),
            separator(),
            item(n("SaveOptions1", "Saveoptions2"), "&Save Options...", 29)};
}

std::vector<MenuEntry> helpItems(Names n)
{
    return {item(n("Contents1", "Contents2"), "&Contents", 31), separator(), item(n("About1", "About2"), "&About", 32)};
}

// Only File carries a status hint.
std::vector<MenuEntry> topMenus(Names n)
{
    MenuEntry file = submenu(n("File1", "File2"), "&File", 10, fileItems(n));
    file.hint = "New - Open";
    return {file,
            submenu(n("Translate1", "Translate2"), "&Translate", 19, translateItems(n)),
            submenu(n("Train1", "Train2"), "T&rain", 100, trainItems(n)),
            submenu(n("Edit1", "Edit2"), "&Edit", 22, editItems(n)),
            submenu(n("Options1", "Options2"), "&Options", 23, optionsItems(n)),
            submenu(n("Help1", "Help2"), "&Help", 30, helpItems(n))};
}

void collectTwins(const std::vector<MenuEntry>& bar, const std::vector<MenuEntry>& pop,
                  std::map<std::string, std::string, std::less<>>& out)
{
    // Both tables list the same items in the same order, apart from the popup's Edit > Edit and its separator.
    std::size_t j = 0;
    for (const auto& e : bar) {
        while (j < pop.size() && pop[j].name != nullptr && std::string_view(pop[j].name) == "Edit3")
            j += 2;
        if (j >= pop.size())
            return;
        if (e.name != nullptr && pop[j].name != nullptr) {
            out.emplace(e.name, pop[j].name);
            // Recurses into the children, so submenu items are paired at every depth.
            collectTwins(e.children, pop[j].children, out);
        }
        ++j;
    }
}

}  // namespace

// Built once on the first call and kept until the program ends, as are the other tables below.
const std::vector<MenuEntry>& MainMenus::menuBarEntries()
{
    static const auto entries = topMenus(Names{false});
    return entries;
}

// The six menus as submenus of the popup, with a separator between each pair.
const std::vector<MenuEntry>& MainMenus::popupEntries()
{
    // The menus again, as submenus with separator lines between them.
    static const auto entries = [] {
        std::vector<MenuEntry> out;
        for (auto& m : topMenus(Names{true})) {
            if (!out.empty())
                out.push_back(separator());
            out.push_back(std::move(m));
        }
        return out;
    }();
    return entries;
}

// The popup's top-level separators are dropped first. The bar's top level has none, so File1 pairs
// with File2, Translate1 with Translate2, and so on.
const std::map<std::string, std::string, std::less<>>& MainMenus::twins()
{
    static const auto map = [] {
        std::map<std::string, std::string, std::less<>> m;
        std::vector<MenuEntry> pop;
        for (const auto& e : popupEntries())
            if (e.name != nullptr)
                pop.push_back(e);
        collectTwins(menuBarEntries(), pop, m);
        return m;
    }();
    return map;
}

namespace {

// The menu-bar item whose twin is popup item `name`; else `name` itself.
std::string menuBarName(std::string_view name)
{
    // The twin pairing reversed, built once. For example, "Undo2" gives "Undo1", while a bar name
    // or an unknown name comes back unchanged, so handlers keyed by bar name are found from either
    // menu.
    static const auto ofTwin = [] {
        std::map<std::string, std::string, std::less<>> m;
        for (const auto& [bar, popup] : MainMenus::twins())
            m.emplace(popup, bar);
        return m;
    }();
    const auto it = ofTwin.find(name);
    return it == ofTwin.end() ? std::string(name) : it->second;
}

}  // namespace

// Both menus are children of the owner widget, which destroys them along with itself.
MainMenus::MainMenus(QWidget* owner) : QObject(owner), menuBar_(new QMenuBar(owner)), popup_(new QMenu(owner))
{
    popup_->setObjectName(QStringLiteral("PopupMenu1"));
    menuBar_->setObjectName(QStringLiteral("MainMenu1"));
    build(menuBar_, menuBarEntries());
    build(popup_, popupEntries());
}

// An entry with children becomes a submenu, recorded in menus_ and, through its menu action, in
// items_. Only leaf actions are connected to choose. PortableText reads "Ctrl+Z" the same way in
// any locale.
QAction* MainMenus::makeItem(QWidget* parentMenu, const MenuEntry& e)
{
    QAction* action = nullptr;
    if (!e.children.empty()) {
        auto* m = new QMenu(QString::fromLatin1(e.caption), parentMenu);
        m->setObjectName(QString::fromLatin1(e.name));
        menus_.emplace(e.name, m);
        build(m, e.children);
        action = m->menuAction();
        if (auto* bar = qobject_cast<QMenuBar*>(parentMenu))
            bar->addMenu(m);
        else
            static_cast<QMenu*>(parentMenu)->addMenu(m);
    } else {
        action = new QAction(QString::fromLatin1(e.caption), parentMenu);
        if (e.shortcut != nullptr)
            action->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut), QKeySequence::PortableText));
        parentMenu->addAction(action);
        connect(action, &QAction::triggered, this, [this, action] { choose(action); });
    }
    action->setObjectName(QString::fromLatin1(e.name));
    action->setProperty(kTopicProperty, e.helpTopic);
    if (e.hint != nullptr)
        action->setStatusTip(QString::fromLatin1(e.hint));
    if (e.alwaysDisabled)
        action->setEnabled(false);
    if (e.checkable) {
        action->setCheckable(true);
        action->setChecked(e.checked);
    }
    // If a name came twice, emplace would keep the first action made under it.
    items_.emplace(e.name, action);
    return action;
}

void MainMenus::build(QWidget* parentMenu, const std::vector<MenuEntry>& entries)
{
    for (const auto& e : entries) {
        // Treats the parent as a QMenu for a separator; the bar's top level has no separator
        // entries.
        if (e.name == nullptr)
            static_cast<QMenu*>(parentMenu)->addSeparator();
        else
            makeItem(parentMenu, e);
    }
}

// Null for an unknown name; callers here check for it.
QAction* MainMenus::item(std::string_view name) const
{
    auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second;
}

QMenu* MainMenus::menu(std::string_view name) const
{
    auto it = menus_.find(name);
    return it == menus_.end() ? nullptr : it->second;
}

// Expects a menu-bar name. A popup name has no entry in the pairing and gives null.
QAction* MainMenus::twin(std::string_view name) const
{
    const auto& t = twins();
    auto it = t.find(name);
    return it == t.end() ? nullptr : item(it->second);
}

std::vector<std::string> MainMenus::names() const
{
    std::vector<std::string> out;
    for (const auto& [name, action] : items_)
        out.push_back(name);
    return out;
}

// A later handler for the same name replaces the earlier one. choose looks handlers up by menu-bar
// name, so that is the name to register.
void MainMenus::onChosen(std::string_view name, const std::function<void()>& handler)
{
    handlers_.insert_or_assign(std::string(name), handler);
}

// Also answers for a popup name, by turning it into its bar name first.
bool MainMenus::handled(std::string_view name) const { return handlers_.contains(menuBarName(name)); }

void MainMenus::choose(QAction* item)
{
    // Qt toggles a checkable item before reporting the choice; the classic menu leaves the mark to the handler.
    if (item->isCheckable()) {
        // For example, with Main Menu Off clear, Qt has already set the mark when the choice
        // arrives. This flips it back to clear with the action's signals blocked, and the handler
        // then sets the mark itself.
        const QSignalBlocker quiet(item);
        item->setChecked(!item->isChecked());
    }
    const auto handler = handlers_.find(menuBarName(item->objectName().toStdString()));
    if (handler != handlers_.end())
        handler->second();
}

// Takes a menu-bar name and skips whichever of the pair does not exist.
void MainMenus::setEnabledBoth(std::string_view name, bool enabled)
{
    for (QAction* a : {item(name), twin(name)})
        if (a != nullptr)
            a->setEnabled(enabled);
}

// A twin that is not checkable, such as the popup's Text2, is left alone.
void MainMenus::setCheckedBoth(std::string_view name, bool checked)
{
    for (QAction* a : {item(name), twin(name)})
        if (a != nullptr && a->isCheckable())
            a->setChecked(checked);
}

// 0 for a null action; toInt also gives 0 when the property is missing.
int MainMenus::helpTopic(const QAction* action)
{
    return action == nullptr ? 0 : action->property(kTopicProperty).toInt();
}

}  // namespace tavo::mainwindow
