#include "sending/SendingWindows.h"

#include "platform/desktop/MessageBoxes.h"
#include "platform/desktop/Services.h"
#include "sending/EchoDrillForm.h"
#include "sending/SendingRecords.h"

#include <QDateTime>

namespace tavo::sending {

SendingWindows::SendingWindows(platform::Services& services, const records::CodeAttributes& live,
                               engine::CodeEngine& engine, engine::CharacterSender& sender, records::RunState& run,
                               EchoSources sources, SettingsOpener openSettings, QWidget* parent)
    : services_(services),
      live_(live),
      engine_(engine),
      sender_(sender),
      run_(run),
      sources_(std::move(sources)),
      openSettings_(std::move(openSettings)),
      parent_(parent),
      serial_(services.clock)
{
}

SendingWindows::~SendingWindows()
{
    // The program closes. A window still open ends as its Close button ends it: Send Practice keeps the
    // session's fist summary, both keep their place. Then what could not be saved so far is tried once more,
    // as no next change will bring it, and the user is told when it is lost.
    if (sendPractice_ != nullptr && !sendPractice_->isHidden())
        sendPractice_->closeWithProgram();
    if (echoDrill_ != nullptr && !echoDrill_->isHidden())
        echoDrill_->close();
    if (records_) {
        const std::string message = records_->saveBeforeClosing();
        if (!message.empty())
            services_.boxes.error(message);
    }
    // The windows use the serial key and the results kept here: they go first.
    delete sendPractice_.data();
    delete echoDrill_.data();
}

SendingRecords& SendingWindows::records()
{
    if (!records_) {
        records_ =
            std::make_unique<SendingRecords>(sessions::RecordsPath(QString::fromLatin1(SendingRecords::kFileName)),
                                             [] { return QDateTime::currentDateTime(); });
        const std::string message = records_->load();
        if (!message.empty())
            services_.boxes.error(message);
    }
    return *records_;
}

void SendingWindows::SendPractice1Click()
{
    if (echoDrill_ != nullptr && echoDrill_->isVisible())
        echoDrill_->close();
    if (sendPractice_ == nullptr)
        sendPractice_ = new TSendPracticeForm(services_, live_, serial_, openSettings_, records(), parent_);
    sendPractice_->open();
}

void SendingWindows::EchoDrill1Click()
{
    if (sendPractice_ != nullptr && sendPractice_->isVisible())
        sendPractice_->close();
    if (echoDrill_ == nullptr)
        echoDrill_ =
            new TEchoDrillForm(services_, live_, engine_, sender_, run_, serial_, openSettings_, records(), sources_,
                               static_cast<std::uint32_t>(QDateTime::currentMSecsSinceEpoch()), parent_);
    echoDrill_->open();
}

}  // namespace tavo::sending
