#include "platform/UserSettings.h"

#include <QDir>
#include <QString>

namespace tavo::platform {

std::unique_ptr<QSettings> OpenUserSettings()
{
    // A relative $XDG_CONFIG_HOME is to be ignored, as the base directory rules say.
    QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(folder))
        folder = QDir::homePath() + QStringLiteral("/.config");
    return std::make_unique<QSettings>(QDir::cleanPath(folder) + QStringLiteral("/zarelo/zarelo.conf"),
                                       QSettings::IniFormat);
}

}  // namespace tavo::platform
