#pragma once

#include "platform/audio/DeviceToneStream.h"
#include "platform/audio/RealtimeToneOutput.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct pa_context;
struct pa_io_event;
struct pa_operation;
struct pa_stream;
struct pa_threaded_mainloop;

namespace tavo::platform {

class SteadyClock;
struct PulseCallbacks;

// The tone through the desktop's sound server (PulseAudio, or PipeWire's server of the same protocol) with
// its own client library: one mono float stream, opened at start-up and kept open, written 100 ms ahead so
// that the server asks seldom. The library's thread fills the buffer as the server asks; the stream's playback
// clock, read with each request, maps stamps to samples (DeviceToneStream). An edge that changes samples
// already written wakes that thread, which writes them again from 10 ms ahead of playing on (the server lets
// a client replace what it has not played), so keys and Pause are heard as soon as on a short buffer. Once the program
// has been idle for a while (DeviceToneStream::Settings::pauseAfter) the stream is corked, so that neither this program
// nor the server wakes while the program is idle; the next tone uncorks it, which takes a few milliseconds.
//
// Nothing here waits for the server except open(), which runs on a thread of its own and gives up after
// a bounded time; should the server stop or hang later, healthy() turns false and the caller goes on
// without it. Closing never waits on the server either.
class PulseToneOutput : public RealtimeToneOutput {
public:
    // Text runs: the stream written 100 ms ahead, as above. Sidetone: a stream of its own for a learner's keying
    // while a sending window is open, with a short buffer and small requests, written again from 2 ms ahead of
    // playing, so that a key is heard within milliseconds; it costs the server more wake-ups, so it is
    // opened only while it is used.
    enum class Use { Text, Sidetone };

    // Connects to the default server; nothing, with the reason in `whyNot`, when there is none or it does
    // not answer in time. `latency` [program s] replaces the planned L.
    static std::unique_ptr<PulseToneOutput> open(const SteadyClock& clock, std::optional<double> latency,
                                                 std::string& whyNot, Use use = Use::Text);
    ~PulseToneOutput() override;
    PulseToneOutput(const PulseToneOutput&) = delete;
    PulseToneOutput& operator=(const PulseToneOutput&) = delete;

    void toneOn(double frequencyHz, double stamp) override { stream_.toneOn(frequencyHz, stamp); }
    void toneOff(double stamp) override { stream_.toneOff(stamp); }
    void cut(double) override { stream_.cut(); }
    void newSchedule() override { stream_.newSchedule(); }
    void setMixer(const SignalMixerFactory& make) override { stream_.setMixer(make); }
    double latency() const override { return stream_.latency(); }
    double maxStampLag() const override { return stream_.maxStampLag(); }
    bool ready() override { return stream_.ready(); }
    bool steady() const override { return stream_.steady(); }
    bool healthy() override;
    std::string takeNotice() override;

    // What the server granted and reports (for the benchmarks): [real s].
    struct ServerFigures {
        double buffer = 0.0;   // the target length granted
        double latency = 0.0;  // the stream's latency as the server reports it
    };
    ServerFigures serverFigures();

private:
    friend struct PulseCallbacks;

    PulseToneOutput(const SteadyClock& clock, std::optional<double> latency, Use use);
    static DeviceToneStream::Settings settingsFor(std::optional<double> latency, Use use);
    bool connect(std::string& whyNot);
    // Library thread.
    void createStream();
    void fill(std::size_t bytes);
    std::optional<double> playingPosition(double& now);  // [real s] with `now` [program s] read just before
    void writeAgain(std::int64_t from);  // the samples from `from` to the written end, as they stand now
    void takeEdges();                    // between requests: the edges handed over, and what they change
    void timingAnswered();
    void askBuffer(double seconds);
    void woken();                    // the user-interface thread asked a corked stream to play again
    void updateTiming(double now);   // asks the server for its playback position when one is due
    void updateTimingSoon();         // ... from now on in quick succession (the position has changed)
    void requestTiming(double now);  // asks now, dropping an answer still awaited
    bool timingRequestRunning() const;
    void dropTimingRequest();

    const SteadyClock& clock_;
    Use use_;
    double requestShare_;  // of the buffer, asked at a time
    DeviceToneStream stream_;
    std::vector<float> again_;  // library thread: samples written again
    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* handle_ = nullptr;
    int wakeFd_ = -1;  // an eventfd the user-interface thread writes to wake a corked stream
    pa_io_event* wakeEvent_ = nullptr;
    // Library thread.
    double askedBuffer_ = 0.0;  // [real s]
    pa_operation* timingRequest_ = nullptr;
    double nextTimingUpdate_ = 0.0;  // [program s]
    double timingInterval_ = 0.0;    // [program s]
    bool awaitingTiming_ = false;    // uncorked; the answer to the timing request behind it has not come
    std::atomic<int> state_{0};      // 0 connecting, 1 stream ready, -1 failed
    std::atomic<bool> underflow_{false};
    std::atomic<std::int64_t> lastCallback_{0};  // [steady_clock ticks] the latest request of the server
    std::int64_t wokenAt_ = 0;  // user-interface thread [steady_clock ticks] the latest wake-up of a corked stream
    bool noticed_ = false;
};

}  // namespace tavo::platform
