#include "WindowWalk.h"
#include "support/LayoutChecks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBrowser>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tavo::mainwindow {
namespace {

// The access key a caption marks with '&' ("&&" is a literal ampersand), upper case; null when there is none.
QChar accessKey(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] != u'&')
            return caption[i + 1].toUpper();
        ++i;
    }
    return {};
}

// A caption of words, as opposed to the single characters of the character boxes or a glyph such as "<<":
// those are reached by Tab alone, an access key per character would be a keyboard of its own.
bool isWordCaption(const QString& caption)
{
    return std::count_if(caption.cbegin(), caption.cend(), [](QChar c) { return c.isLetter(); }) >= 2;
}

bool radioOfKeyedGroup(const QAbstractButton* b)
{
    const auto* group = qobject_cast<const QGroupBox*>(b->parentWidget());
    return qobject_cast<const QRadioButton*>(b) != nullptr && b->autoExclusive() && group != nullptr &&
           !accessKey(group->title()).isNull();
}

// A control named in a fault as the layout check names it: its class, object name and text.
using test::layout_detail::describe;

// What Tab may land on: Qt's own rule (a widget shown and enabled in this window whose policy takes Tab) less
// the pieces of a control that hand their focus to it (the line edit inside a spin box or a combo box), and the radio
// buttons of a group but its checked one (Tab enters a group of radio buttons at the checked one, the arrow
// keys move within it).
bool takesTab(const QWidget* w, const QWidget& window)
{
    if (const auto* radio = qobject_cast<const QRadioButton*>(w);
        radio != nullptr && radio->autoExclusive() && !radio->isChecked()) {
        const QList<QRadioButton*> group =
            radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
        if (std::any_of(group.cbegin(), group.cend(),
                        [](const QRadioButton* r) { return r->isChecked() && r->autoExclusive(); }))
            return false;
    }
    return w->window() == &window && w->isVisible() && w->isEnabled() &&
           (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->focusProxy() == nullptr;
}

// The child of `container` that holds `w` (or is it).
QWidget* childHolding(QWidget* w, const QWidget* container)
{
    while (w != nullptr && w->parentWidget() != container)
        w = w->parentWidget();
    return w;
}

// Reading order of two controls side by side in one container, row by row or column by column. The bands are
// each control's own extent, so a taller font moves nothing: `b` is above `a` when its middle is above a's top
// edge, to its left when its middle is left of a's left edge. Going from `a` to `b` goes back when `b` stands
// in an earlier row and not in a later column (a step to the top of the next column is column order), or
// stands in the same row further left.
bool goesBack(const QRect& a, const QRect& b)
{
    const auto above = [](const QRect& x, const QRect& y) { return x.center().y() < y.top(); };
    const auto leftOf = [](const QRect& x, const QRect& y) { return x.center().x() < y.left(); };
    const bool sameRow = !above(b, a) && !above(a, b);
    return (above(b, a) && !leftOf(a, b)) || (sameRow && leftOf(b, a));
}

// While it lives, takes the shortcut event of every access key that would press a button (a button's own, a
// checkable group's, or a label's whose buddy is a button) and keeps which control it was for: the key reached
// it, and nothing is run. Other access keys (a label's for a field) are left to move the focus.
struct KeyCatch : QObject {
    KeyCatch() { qApp->installEventFilter(this); }
    ~KeyCatch() override { qApp->removeEventFilter(this); }
    KeyCatch(const KeyCatch&) = delete;
    KeyCatch& operator=(const KeyCatch&) = delete;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        reached = watched;
        auto* g = qobject_cast<QGroupBox*>(watched);
        auto* l = qobject_cast<QLabel*>(watched);
        const bool presses = qobject_cast<QAbstractButton*>(watched) != nullptr || (g != nullptr && g->isCheckable());
        if (presses)
            button = watched;
        else if (l != nullptr && qobject_cast<QAbstractButton*>(l->buddy()) != nullptr)
            button = l->buddy();
        return presses || button != nullptr;
    }
    QObject* reached = nullptr;
    QObject* button = nullptr;  // the button the key presses
};

struct KeyboardAccessTest : WindowWalkFixture {
    void fault(const QWidget& window, const std::string& what)
    {
        faults[window.windowTitle().toStdString()].insert(what);
    }

    void activate(QWidget& window)
    {
        QApplication::setActiveWindow(&window);
        if (QApplication::focusWidget() == nullptr || QApplication::focusWidget()->window() != &window)
            QTest::keyClick(&window, Qt::Key_Tab);
    }

    // Presses Tab from the window's first focus until it comes back; the controls met on the way, once each.
    std::vector<QWidget*> tabCycle(QWidget& window)
    {
        std::vector<QWidget*> expected;
        for (QWidget* w : window.findChildren<QWidget*>())
            if (takesTab(w, window))
                expected.push_back(w);
        activate(window);
        QWidget* const start = QApplication::focusWidget();
        std::vector<QWidget*> met;
        if (start == nullptr || start->window() != &window) {
            if (!expected.empty())
                fault(window, "Tab does not reach any control");
            return met;
        }
        met.push_back(start);
        for (std::size_t n = 0; n < 2 * expected.size() + 4; ++n) {
            QWidget* before = QApplication::focusWidget();
            QTest::keyClick(before, Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            // A memo that keeps Tab as text (or as a key to send) is left with Ctrl+Tab.
            const auto* memo = qobject_cast<const QPlainTextEdit*>(before);
            if (now == before && memo != nullptr && !memo->tabChangesFocus()) {
                QTest::keyClick(before, Qt::Key_Tab, Qt::ControlModifier);
                now = QApplication::focusWidget();
            }
            // A text browser (the help window's topic) takes Tab from link to link before the focus goes on.
            for (int link = 0; now == before && qobject_cast<QTextBrowser*>(now) != nullptr && link < 200; ++link) {
                QTest::keyClick(before, Qt::Key_Tab);
                now = QApplication::focusWidget();
            }
            if ((now == before && expected.size() > 1) || now == nullptr) {
                fault(window, "Tab stays in " + describe(before));
                break;
            }
            if (now == start)
                break;
            if (std::find(met.begin(), met.end(), now) != met.end()) {
                fault(window, "Tab comes round to " + describe(now) + " without coming back to " + describe(start));
                break;
            }
            met.push_back(now);
        }
        for (QWidget* w : met)
            if (!takesTab(w, window))
                fault(window, "Tab lands on " + describe(w) + (w->isVisible() ? "" : ", hidden") +
                                  (w->isEnabled() ? "" : ", disabled"));
        for (QWidget* w : expected)
            if (std::find(met.begin(), met.end(), w) == met.end())
                fault(window, "Tab never reaches " + describe(w));
        return met;
    }

    // The cycle read from its first control in reading order: within each container the controls follow
    // its reading order, and a container's controls come one after the other.
    void checkTabOrder(QWidget& window, std::vector<QWidget*> cycle)
    {
        if (cycle.size() < 2)
            return;
        const auto place = [&window](const QWidget* w) { return QRect(w->mapTo(&window, QPoint()), w->size()); };
        const auto first = std::min_element(cycle.begin(), cycle.end(), [&](const QWidget* x, const QWidget* y) {
            const QRect a = place(x);
            const QRect b = place(y);
            return a.center().y() < b.top() || (!(b.center().y() < a.top()) && a.left() < b.left());
        });
        std::rotate(cycle.begin(), first, cycle.end());
        std::set<QWidget*> containers{&window};
        for (QWidget* w : cycle)
            for (QWidget* p = w->parentWidget(); p != nullptr && p != &window; p = p->parentWidget())
                containers.insert(p);
        for (QWidget* container : containers) {
            std::vector<QWidget*> inside;  // the container's children that hold the controls, as Tab meets them
            std::size_t from = cycle.size();
            std::size_t to = 0;
            for (std::size_t i = 0; i < cycle.size(); ++i) {
                QWidget* child = childHolding(cycle[i], container);
                if (child == nullptr)
                    continue;
                from = std::min(from, i);
                to = i;
                if (inside.empty() || inside.back() != child)
                    inside.push_back(child);
            }
            for (std::size_t i = from; i <= to && container != &window; ++i)
                if (childHolding(cycle[i], container) == nullptr) {
                    fault(window, "Tab leaves " + describe(container) + " for " + describe(cycle[i]) +
                                      " and comes back into it");
                    break;
                }
            for (std::size_t i = 1; i < inside.size(); ++i)
                if (goesBack(inside[i - 1]->geometry(), inside[i]->geometry()))
                    fault(window, "Tab goes back from " + describe(inside[i - 1]) + " to " + describe(inside[i]) +
                                      " in " + describe(container));
        }
    }

    // The access keys of the window, each with the control Alt+key leads to; captions without one are faults.
    // Counted with the window's menu bar, whose items Alt+letter opens as well, and with the controls shown
    // but disabled for now (they are enabled as the window is used).
    //
    // Left without an access key, and not asked for one: captions of a single character or a glyph (the
    // character boxes, reached by Tab), labels that name no field (Qt gives a label's '&' a key only with a
    // buddy), and a group box whose every control has a key of its own (the group's key would add nothing but
    // a letter taken). A dialog's default button and its Escape button get one as well, as every other
    // button of the window: a key of their own costs nothing there, and the window reads alike throughout. A radio
    // button of a group box with an access key needs none of its own: the group's key enters the group at its checked
    // button and the arrow keys choose.
    std::multimap<QChar, QWidget*> accessKeys(QWidget& window)
    {
        std::multimap<QChar, QWidget*> keys;
        std::map<QChar, std::vector<std::string>> owners;
        for (QMenuBar* bar : window.findChildren<QMenuBar*>())
            if (bar->isVisible())
                for (const QAction* top : bar->actions())
                    if (top->isVisible() && !accessKey(top->text()).isNull())
                        owners[accessKey(top->text())].push_back("menu " + top->text().toStdString());
        const auto shown = [&window](const QWidget* w) { return w->window() == &window && w->isVisible(); };
        std::set<const QWidget*> keyed;  // controls with a key of their own or of their label
        for (QWidget* w : window.findChildren<QWidget*>()) {
            if (!shown(w))
                continue;
            if (const auto* b = qobject_cast<const QAbstractButton*>(w); b != nullptr && !accessKey(b->text()).isNull())
                keyed.insert(w);
            if (const auto* l = qobject_cast<const QLabel*>(w);
                l != nullptr && l->buddy() != nullptr && !accessKey(l->text()).isNull())
                keyed.insert(l->buddy());
        }
        for (QWidget* w : window.findChildren<QWidget*>()) {
            if (!shown(w))
                continue;
            const bool enabled = w->isEnabled();
            QString caption;
            bool needsKey = false;
            if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                caption = b->text();
                // A button whose caption shows a setting (the sending windows' key buttons) is pressed by its label's
                // key.
                needsKey = enabled && isWordCaption(caption) && b->shortcut().isEmpty() && !radioOfKeyedGroup(b) &&
                           keyed.count(b) == 0;
                // A button that never takes the focus (the sending windows keep their keys on the keying pad)
                // has no keyboard path but its access key, its label's or its shortcut.
                if (enabled && isWordCaption(caption) && b->focusPolicy() == Qt::NoFocus && keyed.count(b) == 0 &&
                    b->shortcut().isEmpty())
                    fault(window, describe(w) + " takes no focus and has neither an access key nor a shortcut");
            } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
                caption = g->title();
                const QList<QWidget*> inside = g->findChildren<QWidget*>();
                needsKey = enabled && isWordCaption(caption) &&
                           std::any_of(inside.cbegin(), inside.cend(),
                                       [&](QWidget* c) { return takesTab(c, window) && keyed.count(c) == 0; });
            } else if (auto* l = qobject_cast<QLabel*>(w)) {
                if (l->buddy() == nullptr)
                    continue;
                caption = l->text();
                needsKey = enabled && isWordCaption(caption);
            } else {
                continue;
            }
            const QChar key = accessKey(caption);
            if (key.isNull()) {
                if (needsKey)
                    fault(window, describe(w) + " has no access key");
                continue;
            }
            if (enabled)
                keys.emplace(key, w);
            owners[key].push_back(describe(w));
        }
        for (const auto& [key, names] : owners)
            if (names.size() > 1) {
                std::string all;
                for (const std::string& n : names)
                    all += " / " + n;
                fault(window, "Alt+" + QString(key).toStdString() + " is shared:" + all.substr(2));
            }
        return keys;
    }

    // Presses each access key that is the window's own: a label moves the focus to its field, a group box into
    // itself, a button receives the key (held back here, so that nothing is run by it).
    void pressAccessKeys(QWidget& window, const std::multimap<QChar, QWidget*>& keys)
    {
        KeyCatch caught;
        for (const auto& [key, control] : keys) {
            if (keys.count(key) != 1 || key.unicode() > 0x7f || !key.isLetterOrNumber())
                continue;
            activate(window);
            caught.reached = nullptr;
            caught.button = nullptr;
            QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key.unicode()), Qt::AltModifier);
            QWidget* focus = QApplication::focusWidget();
            bool reached = caught.reached == control;
            if (auto* l = qobject_cast<QLabel*>(control);
                l != nullptr && qobject_cast<QAbstractButton*>(l->buddy()) == nullptr) {
                QWidget* field = l->buddy();
                while (field != nullptr && field->focusProxy() != nullptr)
                    field = field->focusProxy();
                reached = focus == field;
            } else if (auto* g = qobject_cast<QGroupBox*>(control); g != nullptr && !g->isCheckable()) {
                reached = focus != nullptr && g->isAncestorOf(focus);
            }
            if (!reached)
                fault(window, "Alt+" + QString(key).toStdString() + " does not reach " + describe(control) +
                                  ", the focus is on " + (focus == nullptr ? std::string("nothing") : describe(focus)));
        }
    }

    // The menus keep the access keys of the original program, where two pairs share one: Edit's "&Undo" and
    // "C&ut", and the popup's "&Standard - &Group Selection" and "E&speranto" (always disabled). A shared key
    // in a menu only selects, each press the next item; Enter then chooses.
    void checkMenu(const QMenu* menu, const std::string& where)
    {
        static const std::set<QString> kKept{QStringLiteral("&Undo|C&ut"),
                                             QStringLiteral("&Standard - &Group Selection|E&speranto")};
        std::map<QChar, QStringList> items;
        for (const QAction* a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            if (const QChar key = accessKey(a->text()); !key.isNull())
                items[key].push_back(a->text());
            if (a->menu() != nullptr)
                checkMenu(a->menu(), where + " > " + a->text().toStdString());
        }
        for (const auto& [key, texts] : items)
            if (texts.size() > 1 && kKept.count(texts.join(u'|')) == 0)
                menuFaults.insert(where + ": Alt+" + QString(key).toStdString() + " is shared by " +
                                  texts.join(QStringLiteral(", ")).toStdString());
    }

    void visit(QWidget& window)
    {
        const std::string title = window.windowTitle().toStdString();
        // Each window once in each view: a window that shows other controls (the main window during a run) is
        // visited again.
        std::string view = title;
        for (const QWidget* w : window.findChildren<QWidget*>())
            if (takesTab(w, window) || (w->isVisible() && qobject_cast<const QAbstractButton*>(w) != nullptr))
                view += ' ' + describe(w);
        if (!views.insert(view).second)
            return;
        const std::vector<QWidget*> cycle = tabCycle(window);
        checkTabOrder(window, cycle);
        const std::multimap<QChar, QWidget*> keys = accessKeys(window);
        pressAccessKeys(window, keys);
        visited[title + (visited.count(title) != 0 ? " again" : "")] =
            std::to_string(cycle.size()) + " controls round Tab, " + std::to_string(keys.size()) +
            " access keys pressed";
        for (const QMenuBar* bar : window.findChildren<QMenuBar*>())
            for (const QAction* top : bar->actions())
                if (top->menu() != nullptr)
                    checkMenu(top->menu(), title + " " + top->text().toStdString());
        for (const QMenu* popup : window.findChildren<QMenu*>())
            if (popup->parent() == &window || qobject_cast<QMenuBar*>(popup->parent()) == nullptr)
                checkMenu(popup, title + " popup " + popup->objectName().toStdString());
    }

    std::set<std::string> views;
    std::map<std::string, std::string> visited;  // by title, what was found
    std::map<std::string, std::set<std::string>> faults;
    std::set<std::string> menuFaults;
};

// Every window can be worked from the keyboard alone: Tab goes round every control shown and enabled, once,
// in reading order and a group at a time; every captioned command and every named field has an access key of
// its own that leads to it; no menu repeats an access key.
TEST_F(KeyboardAccessTest, EveryWindowIsWorkedFromTheKeyboard)
{
    visitEveryWindow([this](QWidget& window) { visit(window); });
    checkMenu(form().PopupMenu1(), "Zarelo popup");

    std::string report;
    for (const auto& [title, list] : faults) {
        report += "\n" + title + ":";
        for (const std::string& f : list)
            report += "\n  " + f;
    }
    for (const std::string& f : menuFaults)
        report += "\n" + f;
    EXPECT_TRUE(faults.empty() && menuFaults.empty()) << report;
    std::string opened;
    for (const auto& [title, found] : visited)
        opened += "\n  " + title + ": " + found;
    std::printf("windows visited:%s\n", opened.c_str());
}

// Alt+letter leads to the control its caption names, in windows where a wrong buddy or a key taken by the
// keying pad would go unnoticed otherwise: a label's key puts the focus on its own field (or presses its
// button), a group's on its checked button, a button's presses that button.
TEST_F(KeyboardAccessTest, AccessKeysLeadToTheControlsTheyName)
{
    struct Press {
        const char* item;     // the menu item that opens the window
        const char* title;    // the window
        Qt::Key key;          // with Alt
        const char* reaches;  // the object name of the control that takes the focus or the key
    };
    const Press presses[] = {
        {"BandConditions1", "Band Conditions", Qt::Key_G, "NoiseSnrEdit"},
        {"BandConditions1", "Band Conditions", Qt::Key_O, "Station1OffsetEdit"},
        {"BandConditions1", "Band Conditions", Qt::Key_E, "Station1SpeedEdit"},
        {"BandConditions1", "Band Conditions", Qt::Key_F, "FistProfile"},
        {"BandConditions1", "Band Conditions", Qt::Key_A, "FistSpaceVarianceEdit"},
        {"Codeattributes1", "Code Attributes", Qt::Key_W, "PauseBetweenWordsEdit"},
        {"SendPractice1", "Send Practice", Qt::Key_D, "DitKeyButton"},
        {"SendPractice1", "Send Practice", Qt::Key_T, "StraightKeyButton"},
        {"SendPractice1", "Send Practice", Qt::Key_P, "PortEdit"},
        {"SendPractice1", "Send Practice", Qt::Key_C, "CloseButton"},
        {"EchoDrill1", "Echo Drill", Qt::Key_S, "KindBox"},
        {"EchoDrill1", "Echo Drill", Qt::Key_N, "NextButton"},
        {"EchoDrill1", "Echo Drill", Qt::Key_A, "DahKeyButton"},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(std::string(p.title) + " Alt+" + QKeySequence(p.key).toString().toStdString());
        std::string reached = "(window not opened)";
        chooseAndVisit(form().menus().item(p.item), [&](QWidget& window) {
            if (window.windowTitle() != QLatin1String(p.title))
                return;
            KeyCatch caught;
            activate(window);
            QTest::keyClick(QApplication::focusWidget(), p.key, Qt::AltModifier);
            const QObject* to = caught.button != nullptr ? caught.button : QApplication::focusWidget();
            reached = to == nullptr ? "nothing" : to->objectName().toStdString();
        });
        EXPECT_EQ(reached, p.reaches);
    }
}

}  // namespace
}  // namespace tavo::mainwindow
