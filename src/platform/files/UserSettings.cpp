#include "platform/files/UserSettings.h"

#include "platform/files/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <mutex>

namespace tavo::platform {

namespace {

// What this run knows of the user's file: once found unusable, it stays so until the program ends, so that
// what was set meanwhile is not split between two files.
struct SettingsState {
    std::mutex mutex;
    QString unusable;                        // the file left alone, when one is
    std::unique_ptr<QTemporaryDir> standIn;  // holds the settings set meanwhile
    std::string problem;
    bool told = false;
};

SettingsState& state()
{
    static SettingsState s;
    return s;
}

}  // namespace

QString UserSettingsPath()
{
    // The XDG rule: a relative $XDG_CONFIG_HOME is ignored (Qt's own lookup would take it as it stands).
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString folder = QDir::isAbsolutePath(xdg) ? xdg : QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(folder) + QStringLiteral("/zarelo/zarelo.conf");
}

std::unique_ptr<QSettings> OpenUserSettings()
{
    SettingsState& s = state();
    const std::lock_guard lock(s.mutex);
    const QString path = UserSettingsPath();
    if (path != s.unusable) {
        const std::string name = QFile::encodeName(path).toStdString();
        const RegularFileRead read = ReadRegularFile(name, kMaxUserSettingsBytes);
        if (read.status == RegularFileRead::Status::Ok || read.status == RegularFileRead::Status::Missing)
            return std::make_unique<QSettings>(path, QSettings::IniFormat);
        s.unusable = path;
        s.standIn = std::make_unique<QTemporaryDir>();
        s.problem = WithReason("Your settings file " + QuotedName(name) + " cannot be used.", read.reason) +
                    "\r\nThe program goes on with its own settings; what you change is kept until it ends, and that "
                    "file is left as it is.";
        s.told = false;
    }
    return std::make_unique<QSettings>(s.standIn->filePath(QStringLiteral("zarelo.conf")), QSettings::IniFormat);
}

std::string TakeUserSettingsProblem()
{
    SettingsState& s = state();
    const std::lock_guard lock(s.mutex);
    if (s.problem.empty() || s.told)
        return {};
    s.told = true;
    return s.problem;
}

}  // namespace tavo::platform
