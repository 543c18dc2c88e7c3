#include "platform/desktop/Accessibility.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QList>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace tavo::platform {
namespace {

// What a screen reader hears of an announcement. Orca speaks a name change only for the control that has the
// focus, and Qt 6.4 has no announcement event; what Orca does speak wherever the focus is, is a notification
// that appears. An announcer is one: an empty widget in the corner of the window, shown anew (by its name)
// for each announcement, out of the way of the mouse and the focus. Orca reads the name when it comes to the
// event, a little later: announcements in quick succession (the caption as a run starts, then its first
// character) take turns among a few announcers, so that each keeps its text until it has been read.
constexpr QLatin1String kAnnouncerName("Announcer");

class Announcer : public QWidget {
public:
    explicit Announcer(QWidget* window) : QWidget(window)
    {
        setObjectName(kAnnouncerName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 1, 1);
    }

    qint64 lastUsed = 0;  // the window's announcement that it made last
};

constexpr int kAnnouncers = 4;
constexpr const char* kAnnouncements = "tavoAnnouncements";  // how many the window has made

class AccessibleAnnouncer : public QAccessibleWidget {
public:
    explicit AccessibleAnnouncer(Announcer* announcer) : QAccessibleWidget(announcer, QAccessible::Notification) {}
};

// An announcer adds nothing to QWidget's meta-object: it is known by its object name and its type.
QAccessibleInterface* accessibleAnnouncer(const QString& className, QObject* object)
{
    if (className != QLatin1String(QWidget::staticMetaObject.className()) || object == nullptr ||
        object->objectName() != kAnnouncerName)
        return nullptr;
    auto* announcer = dynamic_cast<Announcer*>(object);
    return announcer == nullptr ? nullptr : new AccessibleAnnouncer(announcer);
}

}  // namespace

QString SpokenPattern(std::string_view pattern)
{
    QStringList words;
    for (char element : pattern)
        words.append(element == '.' ? QStringLiteral("dit") : QStringLiteral("dah"));
    return words.join(u' ');
}

void NameScrollBars(QAbstractScrollArea& area, const QString& what)
{
    area.horizontalScrollBar()->setAccessibleName(what + QStringLiteral(", horizontal scroll bar"));
    area.verticalScrollBar()->setAccessibleName(what + QStringLiteral(", vertical scroll bar"));
}

void Announce(QWidget& where, const QString& text)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&accessibleAnnouncer);
        return true;
    }();
    (void)factoryInstalled;
    // The control that shows the text is named by it too, for a reader that looks there.
    where.setAccessibleName(text);
    QWidget* window = where.window();
    QList<Announcer*> announcers;
    for (QWidget* child : window->findChildren<QWidget*>(QString(kAnnouncerName), Qt::FindDirectChildrenOnly))
        if (auto* announcer = dynamic_cast<Announcer*>(child))
            announcers.append(announcer);
    // The one that announced longest ago (the list's order is the stacking order, not the order of use).
    Announcer* announcer = nullptr;
    if (announcers.size() < kAnnouncers) {
        announcer = new Announcer(window);
    } else {
        announcer = *std::min_element(announcers.begin(), announcers.end(),
                                      [](const auto* a, const auto* b) { return a->lastUsed < b->lastUsed; });
    }
    const qint64 turn = window->property(kAnnouncements).toLongLong() + 1;
    window->setProperty(kAnnouncements, turn);
    announcer->lastUsed = turn;
    // Hidden and shown again, so that the same text twice (a pattern pressed twice) is said twice.
    announcer->hide();
    announcer->setAccessibleName(text);
    announcer->show();
    announcer->lower();
}

}  // namespace tavo::platform
