#pragma once

#include "platform/input/SerialKey.h"
#include "sending/EchoDrill.h"
#include "sending/EchoDrillForm.h"
#include "sending/SendPracticeForm.h"

#include <QPointer>

#include <memory>

class QWidget;

namespace tavo::engine {
class CharacterSender;
class CodeEngine;
}  // namespace tavo::engine

namespace tavo::records {
struct RunState;
}

namespace tavo::sending {

class SendingRecords;

// The Train menu's sending items: the Send Practice and Echo Drill windows, made when first chosen, with the
// serial key they share and the sending results. One of the two keys at a time (they share the sidetone and
// the serial port): opening one closes the other.
class SendingWindows {
public:
    SendingWindows(platform::Services& services, const records::CodeAttributes& live, engine::CodeEngine& engine,
                   engine::CharacterSender& sender, records::RunState& run, EchoSources sources,
                   SettingsOpener openSettings, QWidget* parent);
    ~SendingWindows();
    SendingWindows(const SendingWindows&) = delete;
    SendingWindows& operator=(const SendingWindows&) = delete;

    void SendPractice1Click();
    void EchoDrill1Click();

    TSendPracticeForm* sendPractice() const { return sendPractice_; }
    TEchoDrillForm* echoDrill() const { return echoDrill_; }

private:
    SendingRecords& records();

    platform::Services& services_;
    const records::CodeAttributes& live_;
    engine::CodeEngine& engine_;
    engine::CharacterSender& sender_;
    records::RunState& run_;
    EchoSources sources_;
    SettingsOpener openSettings_;
    QWidget* parent_;
    platform::SerialPortKeys serial_;
    std::unique_ptr<SendingRecords> records_;
    QPointer<TSendPracticeForm> sendPractice_;
    QPointer<TEchoDrillForm> echoDrill_;
};

}  // namespace tavo::sending
