#include "platform/UserSettings.h"

#include <QDir>

namespace tavo::platform {

QString UserSettingsPath()
{
    // The XDG rule: a relative $XDG_CONFIG_HOME is ignored (Qt's own lookup would take it as it stands).
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString folder = QDir::isAbsolutePath(xdg) ? xdg : QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(folder) + QStringLiteral("/zarelo/zarelo.conf");
}

std::unique_ptr<QSettings> OpenUserSettings()
{
    return std::make_unique<QSettings>(UserSettingsPath(), QSettings::IniFormat);
}

}  // namespace tavo::platform
