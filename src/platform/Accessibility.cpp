#include "platform/Accessibility.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>

namespace tavo::platform {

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
    // Setting the name sends the name-change event itself, but only when the name changes: the same pattern
    // pressed twice is said twice, through the alert.
    where.setAccessibleName(text);
    QAccessibleEvent alert(&where, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

}  // namespace tavo::platform
