#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavo::platform {

// A sound file read by name for what it holds (WAV, FLAC, OGG, MP3 and whatever else the sound-file library
// reads), at its own rate and with any number of channels, mixed down to one: opened without blocking, so
// that a named pipe cannot hold the program, and only when it is a regular file; a file that lasts longer than
// kMaxSeconds is refused before anything of it is read, so that time and memory stay bounded.
class SoundFileReader {
public:
    static constexpr double kMaxSeconds = 4.0 * 3600.0;

    explicit SoundFileReader(const std::string& path);
    ~SoundFileReader();
    SoundFileReader(const SoundFileReader&) = delete;
    SoundFileReader& operator=(const SoundFileReader&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    // Why the file cannot be read, a sentence in Windows-1252 (the file's name is the caller's to give).
    const std::string& reason() const { return reason_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    // [s] as the file's header says (a compressed file's may be an estimate).
    double seconds() const;

    // The next `frames` frames or fewer, each the mean of its channels, replacing `mono`'s content; none at the
    // end. After an error (reason() says it) or past kMaxSeconds, nothing more.
    void read(std::vector<float>& mono, std::size_t frames);
    bool failed() const { return failed_; }

private:
    struct File;
    std::unique_ptr<File> file_;
    std::string reason_;
    int sampleRate_ = 0;
    int channels_ = 0;
    std::int64_t frames_ = 0;
    std::int64_t framesRead_ = 0;
    bool failed_ = false;
    std::vector<float> interleaved_;
};

}  // namespace tavo::platform
