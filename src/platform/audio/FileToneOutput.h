#pragma once

#include "platform/audio/ToneOutput.h"
#include "platform/audio/ToneRenderer.h"

#include <memory>
#include <string>
#include <vector>

struct sf_private_tag;

namespace tavo::platform {

class Clock;
class ReplacingFile;

// The tone rendered into a sound file instead of played: the same renderer as the live outputs, driven by a
// program clock that needs no real time (ManualClock moved by InstantEventPump), so a text renders far faster
// than it would sound. Samples are written as soon as no later edge can change them.
//
// The file is written whole or not at all (ReplacingFile): an existing file keeps its old content until the
// new one is complete. A WAV file that outgrows the 4 GiB a WAV header can count becomes RF64; a shorter one
// stays plain WAV.
class FileToneOutput : public ToneOutput {
public:
    static constexpr int kDefaultSampleRate = 48000;

    struct Opened {
        std::unique_ptr<FileToneOutput> output;  // nothing when the file cannot be written
        std::string error;                       // why, as a message for the user (Windows-1252)
    };

    // The format follows the extension: .wav (16-bit PCM), .flac, .ogg (Vorbis) and .mp3 where this system's
    // libsndfile can write them at `sampleRate`. `path` is a native file name. The file's first sample plays
    // at the clock's present reading.
    static Opened open(const std::string& path, const Clock& clock, int sampleRate = kDefaultSampleRate);
    // What open() would refuse for the name and rate alone, before any file is touched: a message, or "".
    static std::string check(const std::string& path, int sampleRate);
    // The extensions (with the dot, lower case) that open() can write here at `sampleRate`.
    static std::vector<std::string> supportedExtensions(int sampleRate = kDefaultSampleRate);

    ~FileToneOutput() override;
    FileToneOutput(const FileToneOutput&) = delete;
    FileToneOutput& operator=(const FileToneOutput&) = delete;

    void toneOn(double frequencyHz, double stamp) override;
    void toneOff(double stamp) override;
    // The band for the samples not yet written; a render with none is the clean tone, bit for bit.
    void setMixer(const SignalMixerFactory& make) override;
    // Half a rise: an edge stamped at the very start still has room for its ramp.
    double latency() const override;
    // Any stamp no older than the previous one is placed exactly.
    double maxStampLag() const override;

    // Renders up to the clock's present, ending a sounding tone there, closes the file and puts it in place.
    // Returns a message for the user when the file could not be written completely (then nothing was
    // replaced), or an empty string. Later calls return the same.
    std::string finish();

private:
    FileToneOutput(std::unique_ptr<ReplacingFile> file, sf_private_tag* sound, const Clock& clock, int sampleRate,
                   std::string path);
    double positionOf(double stamp) const;  // [samples]
    void renderBefore(double position);

    std::unique_ptr<ReplacingFile> file_;
    sf_private_tag* sound_;
    const Clock& clock_;
    std::string path_;
    ToneRenderer renderer_;
    double origin_;     // [program s] when sample 0 plays
    double lastStamp_;  // [program s]
    std::vector<float> buffer_;
    std::unique_ptr<SignalMixer> mixer_;
    std::vector<float> gain_;  // the band's, for buffer_
    std::vector<float> added_;
    std::string error_;
    bool finished_ = false;
};

}  // namespace tavo::platform
