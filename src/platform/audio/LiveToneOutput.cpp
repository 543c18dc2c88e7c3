/*
 * Chooses the live tone output and switches it only where a schedule starts. The constructor
 * starts an opener thread that runs the device opener without the lock and then, under `mutex_`,
 * leaves its device in `candidate_` unless the attempt was already given up. `settle()`, called
 * from `newSchedule()` and `ready()`, takes the candidate once it plays steadily, or falls back to
 * the silent sink when the opener fails or the `ready` span runs out. `route()` can only drop a
 * device that stopped, and a later `newSchedule()` looks for it again once the `retry` span has
 * passed. The keying members are touched without the lock, from the user-interface thread.
 */
#include "platform/audio/LiveToneOutput.h"

#include "platform/audio/EdgeQueue.h"
#include "platform/audio/PortAudioToneOutput.h"
#include "platform/audio/PulseToneOutput.h"
#include "platform/audio/SilentToneOutput.h"
#include "platform/time/SteadyClock.h"
#include "platform/audio/ToneRenderer.h"

#include <cstdio>

namespace tavo::platform {

namespace {

// Used only for `provisional_`, the plan reported before any output is in use.
constexpr double kTypicalLookahead = 0.025;  // [real s] a sound server's buffer and a request

}  // namespace

// `provisional_` gives `latency()` and `maxStampLag()` an answer while the opener is still running
// and `active_` is null.
LiveToneOutput::LiveToneOutput(const SteadyClock& clock, DeviceOpener openDevice, std::optional<double> latency,
                               Notice notice, Timing timing)
    : clock_(clock),
      openDevice_(std::move(openDevice)),
      requestedLatency_(latency),
      notice_(std::move(notice)),
      timing_(std::move(timing)),
      provisional_(planLatency(kTypicalLookahead, ToneRenderer::kDefaultRiseSeconds, latency))
{
    // Held while the thread starts, so `opening_` and `attemptStart_` are set before the opener
    // can write its result.
    Lock lock(mutex_);
    startOpening(lock);
}

// The opener's lambda captures `this`, so it must be joined before the members go.
LiveToneOutput::~LiveToneOutput()
{
    // The opener gives up by itself in bounded time.
    if (opener_.joinable())
        opener_.join();
}

// The caller holds `mutex_`. `attemptStart_` anchors both the `ready` deadline and the `retry`
// spacing.
void LiveToneOutput::startOpening(Lock&)
{
    if (opener_.joinable())
        opener_.join();  // finished: only a finished attempt is followed by another
    opening_ = true;
    openerDone_ = false;
    attemptStart_ = timing_.now();
    // `openDevice_` runs unlocked, so a slow open never blocks the user-interface thread's calls.
    opener_ = std::thread([this] {
        std::string whyNot;
        std::unique_ptr<RealtimeToneOutput> device = openDevice_(whyNot);
        {
            Lock lock(mutex_);
            openerDone_ = true;
            // When `settle()` has already ended the attempt, the result is neither stored nor its
            // reason recorded.
            if (opening_) {
                candidate_ = std::move(device);
                whyNot_ = whyNot;
            }
        }
        openerFinished_.notify_all();
        // A device given up meanwhile closes here.
    });
}

bool LiveToneOutput::waitForOpening(std::chrono::milliseconds limit)
{
    Lock lock(mutex_);
    // Wakes when the opener returned or `settle()` gave up the attempt; returns false on timeout.
    return openerFinished_.wait_for(lock, limit, [this] { return !opening_ || openerDone_; });
}

void LiveToneOutput::settle(Lock&)
{
    const bool late = timing_.now() - attemptStart_ > timing_.ready;
    // An attempt ends when its opener has returned or when it has run past `timing_.ready`, 4000
    // ms by default.
    if (opening_ && (openerDone_ || late)) {
        opening_ = false;
        // An opener that returned nothing in time leaves `lost_` as it was: the first attempt then
        // stays silent, while a reopening keeps `lost_` set and is tried again.
        if (!candidate_ && !openerDone_)
            lost_ = true;  // a device late to open (a busy machine) is looked for again at a later run
        // While reopening, silence already sounds and was announced, so no second notice is given.
        if (!candidate_ && !reopening_) {
            useSilence(openerDone_ ? "No sound device: Zarelo runs silently (" + whyNot_ + ")."
                                   : "The sound device did not open in time: Zarelo runs silently.");
        }
    }
    if (candidate_) {
        // A candidate that is healthy but not yet steady, and not late, is kept and asked again at
        // the next call.
        if (candidate_->steady() && candidate_->healthy()) {
            device_ = std::move(candidate_);
            if (mixer_)
                device_->setMixer(mixer_);
            active_ = device_.get();
            lost_ = false;
        } else if (late || !candidate_->healthy()) {
            candidate_.reset();
            lost_ = true;  // it may play at a later look, once the machine or the server has settled
            if (!reopening_)
                useSilence("The sound device does not play: Zarelo runs silently.");
        }
    }
    // Cleared only once the attempt is wholly resolved, so a later loss gives its notice again.
    if (!opening_ && !candidate_)
        reopening_ = false;
    dropStoppedDevice();
    if (device_) {
        if (const std::string trade = device_->takeNotice(); !trade.empty())
            notice_(trade);
    }
}

void LiveToneOutput::dropStoppedDevice()
{
    if (!device_ || device_->healthy())
        return;
    device_.reset();
    lost_ = true;
    useSilence("The sound stopped: Zarelo goes on silently and looks for the sound again at the next sound.");
}

// The silent sink is made once, with the requested L and the current mixer, and reused at every
// later loss.
void LiveToneOutput::useSilence(const std::string& notice)
{
    if (!silent_) {
        SilentToneOutput::Options options;
        options.latency = requestedLatency_;
        silent_ = std::make_unique<SilentToneOutput>(clock_, options);
        if (mixer_)
            silent_->setMixer(mixer_);
    }
    active_ = silent_.get();
    notice_(notice);
    // A tone left on is restarted on the silent sink at the present time, not at its original
    // stamp.
    if (on_)
        silent_->toneOn(frequency_, clock_.now());
}

void LiveToneOutput::setMixer(const SignalMixerFactory& make)
{
    Lock lock(mutex_);
    mixer_ = make;
    if (device_)
        device_->setMixer(make);
    if (silent_)
        silent_->setMixer(make);
    if (candidate_)
        candidate_->setMixer(make);
}

void LiveToneOutput::setKeyingOpener(DeviceOpener openKeying, Notice notice)
{
    openKeying_ = std::move(openKeying);
    keyingNotice_ = std::move(notice);
}

// Counts uses: the first positive count opens a keying output with its own opener thread and no
// requested L, and a count of zero or below closes it.
void LiveToneOutput::useKeying(bool use)
{
    keyingUses_ += use ? 1 : -1;
    if (keyingUses_ > 0 && !keying_ && openKeying_)
        keying_ = std::make_unique<LiveToneOutput>(clock_, openKeying_, std::nullopt, keyingNotice_, timing_);
    else if (keyingUses_ <= 0)
        keying_.reset();  // the server goes back to the text's longer requests
}

ToneOutput& LiveToneOutput::keying() { return keying_ ? static_cast<ToneOutput&>(*keying_) : *this; }

void LiveToneOutput::newSchedule()
{
    Lock lock(mutex_);
    settle(lock);
    // Measured from the start of the last attempt, 3000 ms by default.
    const bool due = timing_.now() - attemptStart_ >= timing_.retry;
    // A new attempt only when a device was lost and no attempt or candidate is pending.
    if (lost_ && !opening_ && !candidate_ && due) {
        reopening_ = true;
        startOpening(lock);
    }
    if (active_ != nullptr)
        active_->newSchedule();
}

bool LiveToneOutput::ready()
{
    Lock lock(mutex_);
    settle(lock);
    // False while an attempt or candidate is pending, so a caller about to sound keeps waiting.
    if (opening_ || candidate_)
        return false;
    // A device paused while the program was idle is woken here; it plays again within milliseconds, or
    // turns unhealthy and is given up above.
    return active_ == nullptr || active_->ready();
}

void LiveToneOutput::toneOn(double frequencyHz, double stamp)
{
    // A frequency of zero or below is ignored here, since those values mean off or a cut in
    // `route()`.
    if (frequencyHz > 0.0)
        route(frequencyHz, stamp);
}

void LiveToneOutput::toneOff(double stamp) { route(0.0, stamp); }

void LiveToneOutput::cut(double stamp) { route(ToneEdge::kCut, stamp); }

// The edge kind is carried in `frequency`: above zero is on, zero is off, any other value is a
// cut. Edges arriving while `active_` is null are dropped, but `on_` and `frequency_` still record
// them.
void LiveToneOutput::route(double frequency, double stamp)
{
    Lock lock(mutex_);
    // A device is only ever taken up where a schedule starts; here it can only be given up.
    dropStoppedDevice();
    if (active_ != nullptr) {
        if (frequency > 0.0)
            active_->toneOn(frequency, stamp);
        else if (frequency == 0.0)
            active_->toneOff(stamp);
        else
            active_->cut(stamp);
    }
    on_ = frequency > 0.0;
    if (on_)
        frequency_ = frequency;
}

double LiveToneOutput::latency() const
{
    std::lock_guard lock(mutex_);
    return active_ != nullptr ? active_->latency() : provisional_.latency;
}

double LiveToneOutput::maxStampLag() const
{
    std::lock_guard lock(mutex_);
    return active_ != nullptr ? active_->maxStampLag() : provisional_.maxStampLag;
}

bool LiveToneOutput::silent() const
{
    std::lock_guard lock(mutex_);
    return active_ != nullptr && active_ == silent_.get();
}

RealtimeToneOutput* LiveToneOutput::device() const
{
    std::lock_guard lock(mutex_);
    return device_.get();
}

std::unique_ptr<LiveToneOutput> createLiveToneOutput(const SteadyClock& clock)
{
    const std::optional<double> latency = latencyFromEnvironment();
    // `clock` is captured by reference; the header requires it to outlive the output. The server's
    // failure reason is kept apart so both reasons reach `whyNot`.
    auto openDevice = [&clock, latency](std::string& whyNot) -> std::unique_ptr<RealtimeToneOutput> {
        std::string noServer;
        if (auto server = PulseToneOutput::open(clock, latency, noServer))
            return server;
        if (auto device = PortAudioToneOutput::open(clock, latency, whyNot))
            return device;
        whyNot = noServer + "; " + whyNot;
        return nullptr;
    };
    auto printNotice = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
    auto output = std::make_unique<LiveToneOutput>(clock, openDevice, latency, printNotice);
    // No latency is passed, so the keying stream uses its own default L.
    auto openKeying = [&clock](std::string& whyNot) -> std::unique_ptr<RealtimeToneOutput> {
        std::string noServer;
        if (auto server = PulseToneOutput::open(clock, std::nullopt, noServer, PulseToneOutput::Use::Sidetone))
            return server;
        if (auto device = PortAudioToneOutput::open(clock, std::nullopt, whyNot))
            return device;
        whyNot = noServer + "; " + whyNot;
        return nullptr;
    };
    // The text's output already told whether there is sound at all.
    auto keyingNotice = [](std::string text) {
        const std::string silent = "Zarelo runs silently";
        if (const auto at = text.find(silent); at != std::string::npos)
            text.replace(at, silent.size(), "the sidetone is silent");
        std::fprintf(stderr, "Sidetone: %s\n", text.c_str());
    };
    output->setKeyingOpener(openKeying, keyingNotice);
    return output;
}

}  // namespace tavo::platform
