/*
 * Binds F1 to a shortcut on the window that opens one help topic. The engine is captured by
 * reference, so it must outlive the window's shortcut.
 */
#include "platform/desktop/HelpKey.h"

#include "platform/desktop/HelpEngine.h"

#include <QShortcut>
#include <QWidget>

namespace tavo::platform {

void InstallHelpKey(QWidget& window, HelpEngine& help, int topic)
{
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), &window);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, &window, [&help, topic] { help.showTopic(topic); });
}

}  // namespace tavo::platform
