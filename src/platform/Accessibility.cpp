#include "platform/Accessibility.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>

namespace tavo::platform {
namespace {

// What a screen reader hears of an announcement. Orca speaks a name change only for the control that has the
// focus, and Qt 6.4 has no announcement event; what Orca does speak wherever the focus is, is a notification
// that appears. The announcer is one: an empty widget in the corner of the window, shown anew (by its name)
// for each announcement, out of the way of the mouse and the focus.
class Announcer : public QWidget {
    Q_OBJECT
public:
    explicit Announcer(QWidget* window) : QWidget(window)
    {
        setObjectName(QStringLiteral("Announcer"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 1, 1);
    }
};

class AccessibleAnnouncer : public QAccessibleWidget {
public:
    explicit AccessibleAnnouncer(Announcer* announcer) : QAccessibleWidget(announcer, QAccessible::Notification) {}
};

QAccessibleInterface* accessibleAnnouncer(const QString& className, QObject* object)
{
    auto* announcer = qobject_cast<Announcer*>(object);
    if (announcer == nullptr || className != QLatin1String(Announcer::staticMetaObject.className()))
        return nullptr;
    return new AccessibleAnnouncer(announcer);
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
    auto* announcer = window->findChild<Announcer*>(QString(), Qt::FindDirectChildrenOnly);
    if (announcer == nullptr)
        announcer = new Announcer(window);
    // Hidden and shown again, so that the same text twice (a pattern pressed twice) is said twice.
    announcer->hide();
    announcer->setAccessibleName(text);
    announcer->show();
    announcer->lower();
}

}  // namespace tavo::platform

#include "Accessibility.moc"
