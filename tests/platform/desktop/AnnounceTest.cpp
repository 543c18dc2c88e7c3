#include "platform/desktop/Accessibility.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QVBoxLayout>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

using tavo::platform::Announce;

namespace {

// Notes each notification (in the accessibility sense) as it appears, by its accessible name: what Orca says
// wherever the focus is.
struct NotificationListener : QObject {
    std::vector<std::string> heard;
    std::vector<std::pair<QObject*, std::string>> said;  // each notification with the text it appeared with

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(watched);
            if (iface != nullptr && iface->role() == QAccessible::Notification && !iface->state().invisible) {
                heard.push_back(iface->text(QAccessible::Name).toStdString());
                said.emplace_back(watched, heard.back());
            }
        }
        return false;
    }
};

}  // namespace

// A screen reader (Orca) says a name change only for the control that has the focus, and an announcement
// comes while the focus is elsewhere (on a character panel, in the memo during a run): each one must appear as
// a notification of the window, the same text twice heard twice, and the control that shows it named by it.
TEST(Announce, EachAnnouncementAppearsAsANotificationOfTheWindow)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* pattern = new QLabel(&window);
    auto* focused = new QLabel(QStringLiteral("K"), &window);
    focused->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(pattern);
    layout->addWidget(focused);
    window.show();
    focused->setFocus();

    NotificationListener listener;
    qApp->installEventFilter(&listener);
    const struct {
        QString text;
        std::vector<std::string> heard;  // every notification so far
    } cases[] = {
        {QStringLiteral("dah dit dah"), {"dah dit dah"}},
        {QStringLiteral("dah dit dah"), {"dah dit dah", "dah dit dah"}},
        {QStringLiteral("dit dah"), {"dah dit dah", "dah dit dah", "dit dah"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Announce(*pattern, c.text);
        EXPECT_EQ(listener.heard, c.heard);
        EXPECT_EQ(pattern->accessibleName(), c.text);
    }
    // A screen reader reads a notification's name a little after it appears: the one before the latest still
    // says what it appeared with, whatever came next.
    for (int i = 0; i < 6; ++i)
        Announce(*pattern, QString::number(i));
    ASSERT_GE(listener.said.size(), 2u);
    for (auto it = listener.said.end() - 2; it != listener.said.end(); ++it)
        EXPECT_EQ(QAccessible::queryAccessibleInterface(it->first)->text(QAccessible::Name).toStdString(), it->second);
    qApp->removeEventFilter(&listener);
}
