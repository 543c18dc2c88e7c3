#pragma once

// What the sending windows' tests share: the platform doubles, a serial key double, the user's configuration in
// a file of the test's own, and scripted keying on virtual time (keys sent to a window as the desktop sends them,
// with the side of Ctrl and Shift as X reports it).
#include "engine/CharacterSender.h"
#include "platform/SerialKey.h"
#include "records/CodeAttributes.h"
#include "sending/SendingRecords.h"
#include "support/FakeServices.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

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
    // A raw edge as the watcher thread would post it.
    void edge(platform::KeyContact contact, bool closed, double stamp) const { edge_({contact, closed, stamp}); }
    // The adapter goes: the watcher posts the release of every contact, then its one message.
    void unplug(double stamp)
    {
        for (auto c : {platform::KeyContact::Dit, platform::KeyContact::Dah, platform::KeyContact::Straight})
            edge_({c, false, stamp});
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

// Sends a key event to `target` as the window system delivers it.
inline void SendKey(QWidget& target, QEvent::Type type, int key, std::uint32_t keysym, bool autoRepeat = false)
{
    QKeyEvent event(type, key, Qt::NoModifier, 0, keysym, 0, QString(), autoRepeat);
    QCoreApplication::sendEvent(&target, &event);
}

inline void SendMouse(QWidget& target, QEvent::Type type, Qt::MouseButton button)
{
    const QPointF at(5, 5);
    QMouseEvent event(type, at, target.mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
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

}  // namespace tavo::test
