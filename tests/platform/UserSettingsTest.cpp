/*
 * Checks where the user settings file lives and that a value written to it persists. ScopedEnv
 * points XDG_CONFIG_HOME at a temporary folder or at a relative path for one test, then restores
 * the variable.
 */
#include "platform/UserSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace tavo::platform {
namespace {

// Sets an environment variable for one test and gives back what it was.
class ScopedEnv {
public:
    // `had_` tells an unset variable apart from one set to empty, since qgetenv returns an empty
    // array in both cases.
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name))
    {
        old_ = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        // Puts the old value back, or removes the variable if it was not set before.
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    // Copying is deleted so that the variable is restored only once.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

TEST(UserSettingsTest, LiveInTheXdgConfigFolderAndKeepWhatWasSet)
{
    QTemporaryDir config;
    // encodeName gives the path in the encoding the environment expects.
    const ScopedEnv env("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const QString expected = config.path() + QStringLiteral("/zarelo/zarelo.conf");
    EXPECT_EQ(UserSettingsPath(), expected);
    {
        auto settings = OpenUserSettings();
        settings->setValue(QStringLiteral("Course/PassMark"), 90);
    }
    EXPECT_TRUE(QFile::exists(expected)) << "written when the settings go";
    EXPECT_EQ(OpenUserSettings()->value(QStringLiteral("Course/PassMark")).toInt(), 90);
}

TEST(UserSettingsTest, ARelativeXdgConfigFolderIsIgnored)
{
    const ScopedEnv env("XDG_CONFIG_HOME", "relative/config");
    EXPECT_FALSE(UserSettingsPath().contains(QStringLiteral("relative/config"))) << UserSettingsPath().toStdString();
    // With the relative folder ignored, the path still ends in the program's own folder and file.
    EXPECT_TRUE(UserSettingsPath().endsWith(QStringLiteral("/zarelo/zarelo.conf")));
}

}  // namespace
}  // namespace tavo::platform
