#include "platform/files/UserSettings.h"

#include "support/PipeWithoutWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace tavo::platform {
namespace {

// Sets an environment variable for one test and gives back what it was.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name))
    {
        old_ = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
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

// What may stand where the settings file belongs, made by `make` at `path`, and how to tell it is still there.
struct NotASettingsFile {
    const char* name;
    std::function<void(const QString& path)> make;
    std::function<bool(const QString& path)> untouched;
    const char* reason;
};

// Whatever stands in the settings file's place that is no regular file of a sensible size is neither read nor
// written, and is named once: a named pipe with no writer, which QSettings would open and wait on for ever, a
// folder, a link to a device, a file of many megabytes. The settings read as their defaults, and what is set is
// kept until the program ends.
TEST(UserSettingsTest, ANamedPipeOrAnythingElseButASettingsFileIsLeftAloneAndNamedOnce)
{
    const QByteArray large(static_cast<qsizetype>(kMaxUserSettingsBytes) + 1, 'x');
    const NotASettingsFile cases[] = {
        {"a named pipe without a writer",
         {},
         [](const QString& p) { return QFileInfo(p).isFile() == false && QFileInfo::exists(p); },
         "It is a pipe, not a file."},
        {"a folder", [](const QString& p) { QDir().mkpath(p); }, [](const QString& p) { return QFileInfo(p).isDir(); },
         "Is a directory."},
        {"a link to a device", [](const QString& p) { QFile::link(QStringLiteral("/dev/zero"), p); },
         [](const QString& p) { return QFileInfo(p).isSymLink(); }, "It is a device"},
        {"a file of more than a megabyte",
         [&large](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(large);
         },
         [&large](const QString& p) {
             QFile f(p);
             return f.open(QIODevice::ReadOnly) && f.readAll() == large;
         },
         "more than"},
    };
    for (const NotASettingsFile& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir config;
        const ScopedEnv env("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        ASSERT_TRUE(QDir().mkpath(config.filePath(QStringLiteral("zarelo"))));
        const QString path = UserSettingsPath();
        std::optional<test::PipeWithoutWriter> pipe;
        if (c.make)
            c.make(path);
        else
            ASSERT_TRUE(pipe.emplace(QFile::encodeName(path).toStdString()).made());

        {
            const auto settings = OpenUserSettings();
            EXPECT_EQ(settings->value(QStringLiteral("Course/PassMark"), 80).toInt(), 80);
            settings->setValue(QStringLiteral("Course/PassMark"), 95);
            settings->sync();
            EXPECT_EQ(settings->status(), QSettings::NoError);
        }
        if (pipe) {
            EXPECT_FALSE(pipe->finish()) << "opening the settings waited on the pipe";
        }
        EXPECT_EQ(OpenUserSettings()->value(QStringLiteral("Course/PassMark")).toInt(), 95) << "kept for the run";
        EXPECT_TRUE(c.untouched(path));
        const std::string problem = TakeUserSettingsProblem();
        EXPECT_EQ(problem.rfind(
                      "Your settings file \"" + QFile::encodeName(path).toStdString() + "\" cannot be used.\r\n", 0),
                  0u)
            << problem;
        EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
        EXPECT_EQ(TakeUserSettingsProblem(), "") << "said once";
    }
    // A settings file of its own is used again as ever.
    QTemporaryDir config;
    const ScopedEnv env("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    OpenUserSettings()->setValue(QStringLiteral("Course/PassMark"), 85);
    EXPECT_TRUE(QFile::exists(UserSettingsPath()));
    EXPECT_EQ(TakeUserSettingsProblem(), "");
}

TEST(UserSettingsTest, ARelativeXdgConfigFolderIsIgnored)
{
    const ScopedEnv env("XDG_CONFIG_HOME", "relative/config");
    EXPECT_FALSE(UserSettingsPath().contains(QStringLiteral("relative/config"))) << UserSettingsPath().toStdString();
    EXPECT_TRUE(UserSettingsPath().endsWith(QStringLiteral("/zarelo/zarelo.conf")));
}

}  // namespace
}  // namespace tavo::platform
