#pragma once

// What the sending windows' tests share: the platform doubles, a serial key double, the user's configuration in
// a file of the test's own, and scripted keying on virtual time (keys sent to a window as the desktop sends them,
// with the side of Ctrl and Shift as X reports it).
#include "engine/CharacterSender.h"
#include "platform/input/SerialKey.h"
#include "records/CodeAttributes.h"
#include "sending/SendingRecords.h"
#include "support/FakeServices.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavo::test {

inline constexpr std::uint32_t kControlL = 0xffe3;
inline constexpr std::uint32_t kControlR = 0xffe4;
inline constexpr std::uint32_t kShiftL = 0xffe1;

// A serial key whose contacts the test moves; it records what was asked of it.
class FakeSerialKeys : public platform::SerialKeys {
public:
    std::string open(const platform::SerialKeySettings& settings,
                     std::function<void(const platform::ContactEdge&)> edge,
                     std::function<void(const std::string&)> ended) override
    {
        opened.push_back(settings);
        if (!refusal.empty())
            return refusal;
        edge_ = std::move(edge);
        ended_ = std::move(ended);
        return {};
    }
    void close() override
    {
        ++closes;
        edge_ = {};
        ended_ = {};
    }
    bool isOpen() const { return static_cast<bool>(edge_); }
    // A raw edge as the watcher thread would post it: a bare contact's, which bounces.
    void edge(platform::KeyContact contact, bool closed, double stamp) const { edge_({contact, closed, stamp, true}); }
    // The adapter goes: the watcher posts the release of every contact, then its one message.
    void unplug(double stamp)
    {
        for (auto c : {platform::KeyContact::Dit, platform::KeyContact::Dah, platform::KeyContact::Straight})
            edge_({c, false, stamp, true});
        auto ended = std::move(ended_);
        edge_ = {};
        ended_ = {};
        ended("The key on /dev/ttyUSB0 stopped: the adapter was unplugged or failed.");
    }

    std::string refusal;
    std::vector<platform::SerialKeySettings> opened;
    int closes = 0;

private:
    std::function<void(const platform::ContactEdge&)> edge_;
    std::function<void(const std::string&)> ended_;
};

// Everything a sending window needs, with its files in a folder of the test's own.
struct SendingWorld : FakeWorld {
    SendingWorld() { tone.setMaxStampLag(0.02); }

    QTemporaryDir dir;
    records::CodeAttributes live;
    FakeSerialKeys serial;
    sending::SendingRecords records{dir.filePath("sending.json"),
                                    [] { return QDateTime(QDate(2026, 12, 13), QTime(16, 0)); }};
    std::function<std::unique_ptr<QSettings>()> openSettings = [this] {
        return std::make_unique<QSettings>(dir.filePath("zarelo.conf"), QSettings::IniFormat);
    };
};

// Sends a key event to `target` as the window system delivers it, with the window system's time of it [ms] (0:
// none).
inline void SendKey(QWidget& target, QEvent::Type type, int key, std::uint32_t keysym, bool autoRepeat = false,
                    std::uint64_t timestampMs = 0)
{
    QKeyEvent event(type, key, Qt::NoModifier, 0, keysym, 0, QString(), autoRepeat);
    event.setTimestamp(timestampMs);
    QCoreApplication::sendEvent(&target, &event);
}

inline void SendMouse(QWidget& target, QEvent::Type type, Qt::MouseButton button, std::uint64_t timestampMs = 0)
{
    const QPointF at(5, 5);
    QMouseEvent event(type, at, target.mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    event.setTimestamp(timestampMs);
    QCoreApplication::sendEvent(&target, &event);
}

// The marks of `text` keyed as a straight key would key them, at `ditMs` a dit, from `startMs`: each element's
// press and release as (time [ms], closed). Returns where the keying ends.
struct Press {
    double ms;
    bool closed;
};
inline double StraightKeying(const std::string& text, double ditMs, double startMs, std::vector<Press>& out)
{
    double t = startMs;
    for (char c : text) {
        if (c == ' ') {
            t += 4 * ditMs;  // with the 3 after the character before: a word space of 7
            continue;
        }
        const auto pattern = engine::StandardPattern(static_cast<std::uint8_t>(c));
        if (!pattern)
            continue;
        for (char e : *pattern) {
            const double length = e == '.' ? ditMs : 3 * ditMs;
            out.push_back({t, true});
            out.push_back({t + length, false});
            t += length + ditMs;
        }
        t += 2 * ditMs;
    }
    return t;
}

// Runs the test that `filter` names again in a child of this program on Qt's offscreen platform with one screen of
// `size` logical pixels at whatever scale factor this run has (the test main's own screen is 800 x 600), with
// TAVO_TEST_SCREEN set so that the test knows it is the child; expects it to run and pass.
inline void RunOnScreen(QSize size, const QString& filter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const double scale =
        qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1.0;
    QFile conf(dir.filePath(QStringLiteral("screen.json")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write(QStringLiteral("{\"screens\": [{\"name\": \"tests\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                              "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n")
                   .arg(std::ceil(size.width() * scale))
                   .arg(std::ceil(size.height() * scale))
                   .toUtf8());
    conf.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + conf.fileName());
    env.insert(QStringLiteral("TAVO_TEST_SCREEN"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    if (!child.waitForFinished(120'000)) {
        child.kill();
        child.waitForFinished(10'000);
        FAIL() << "the child did not end within 120 s";
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

}  // namespace tavo::test
