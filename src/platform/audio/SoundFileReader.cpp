/*
 * Opens a sound file through FileToRead, which refuses pipes, then hands its descriptor to
 * libsndfile and checks rate, channels and length before keeping it, so isOpen() is true only when
 * every check passed. read() then pulls interleaved frames into a reused buffer and averages them
 * to mono, capped at kMaxSeconds in total. A read error stops all later reads.
 */
#include "platform/audio/SoundFileReader.h"

#include "platform/files/FileSystem.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace tavo::platform {

struct SoundFileReader::File {
    explicit File(const std::string& path) : opened(path, FileToRead::Pipes::Refused, "sound file") {}
    ~File()
    {
        if (sound != nullptr)
            sf_close(sound);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    FileToRead opened;
    SNDFILE* sound = nullptr;
};

SoundFileReader::SoundFileReader(const std::string& path)
{
    // On any early return this File is destroyed, closing what it opened, and file_ stays null.
    auto file = std::make_unique<File>(path);
    if (!file->opened.isOpen()) {
        reason_ = file->opened.reason();
        return;
    }
    if (file->opened.size() == 0) {
        reason_ = "It is empty.";
        return;
    }
    SF_INFO info{};
    // SF_FALSE leaves the descriptor open after sf_close, so FileToRead still owns and closes it.
    file->sound = sf_open_fd(file->opened.fd(), SFM_READ, &info, SF_FALSE);
    if (file->sound == nullptr) {
        reason_ = "It is no sound file that can be read (" + std::string(sf_strerror(nullptr)) + ").";
        return;
    }
    if (info.samplerate <= 0 || info.channels <= 0) {
        reason_ = "It holds no sound.";
        return;
    }
    sampleRate_ = info.samplerate;
    channels_ = info.channels;
    frames_ = info.frames;
    // At 48000 Hz, 1,000,000,000 frames last about 20833 s, nearly six hours, and are refused.
    if (seconds() > kMaxSeconds) {
        reason_ = "It lasts " + std::to_string(std::lround(seconds() / 3600.0)) + " hours; at most " +
                  std::to_string(std::lround(kMaxSeconds / 3600.0)) + " hours of sound are read.";
        return;
    }
    file_ = std::move(file);
}

SoundFileReader::~SoundFileReader() = default;

double SoundFileReader::seconds() const { return sampleRate_ > 0 ? static_cast<double>(frames_) / sampleRate_ : 0.0; }

void SoundFileReader::read(std::vector<float>& mono, std::size_t frames)
{
    mono.clear();
    if (!file_ || failed_)
        return;
    const auto limit = static_cast<std::int64_t>(kMaxSeconds * sampleRate_);
    // Clamps to the frames left under the cap; once framesRead_ reaches the limit, frames becomes
    // 0 and read returns nothing.
    frames = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(frames), limit - framesRead_));
    if (frames == 0)
        return;
    const auto channels = static_cast<std::size_t>(channels_);
    interleaved_.resize(frames * channels);
    const sf_count_t got = sf_readf_float(file_->sound, interleaved_.data(), static_cast<sf_count_t>(frames));
    if (got < 0 || sf_error(file_->sound) != SF_ERR_NO_ERROR) {
        failed_ = true;
        reason_ = "It could not be read to its end (" + std::string(sf_strerror(file_->sound)) + ").";
        return;
    }
    framesRead_ += got;
    mono.resize(static_cast<std::size_t>(got));
    // A stereo frame (0.4, 0.2) becomes 0.3.
    for (std::size_t i = 0; i < mono.size(); ++i) {
        float sum = 0.0F;
        for (std::size_t c = 0; c < channels; ++c)
            sum += interleaved_[i * channels + c];
        mono[i] = sum / static_cast<float>(channels);
    }
}

}  // namespace tavo::platform
