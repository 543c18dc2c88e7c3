/*
 * Writes the keyed tone to a sound file through libsndfile, with the encoder chosen by the file
 * name's extension. check() and supportedExtensions() try each encoder against a sink that stores
 * nothing, so a name or rate is refused before any file is touched. open() then writes through a
 * ReplacingFile's descriptor. Each toneOn/toneOff turns its stamp into a sample position, hands it
 * to the renderer and writes every sample the renderer reports as settled. The first write error
 * is kept and stops all further writing; finish() commits the file only when no error was kept.
 */
#include "platform/audio/FileToneOutput.h"

#include "platform/time/Clock.h"
#include "platform/files/FileSystem.h"
#include "platform/files/ReplacingFile.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>

namespace tavo::platform {

namespace {

// Also the size of buffer_, gain_ and added_: renderBefore never renders more than this at once,
// so they are never resized while writing.
constexpr std::size_t kChunk = 8192;  // [samples] written at a time

struct FileType {
    const char* extension;
    int format;
};

// RF64 with the automatic downgrade: plain WAV unless the data outgrows the 4 GiB a WAV header can count.
constexpr std::array kFileTypes{
    FileType{".wav", SF_FORMAT_RF64 | SF_FORMAT_PCM_16},
    FileType{".flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    FileType{".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    FileType{".mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
};

SF_INFO infoFor(int format, int sampleRate)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = format;
    return info;
}

// libsndfile's message as a plain sentence: "Error : flac does not support..." becomes "Flac does not...".
std::string plainReason(const char* message)
{
    std::string text = message == nullptr ? "" : message;
    for (const char* prefix : {"System error : ", "Error : "})
        if (text.starts_with(prefix))
            text.erase(0, std::char_traits<char>::length(prefix));
    // Nothing left after the prefix is returned as is, with no period added.
    if (text.empty())
        return text;
    // The cast to unsigned char keeps toupper away from negative values, which it does not accept.
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (text.back() != '.')
        text += '.';
    return text;
}

// A sink that keeps nothing, for trying an encoder without touching a file.
struct NullSink {
    // Position and length are kept so that seeks from the end and rewrites of the header behave as
    // on a real file.
    sf_count_t position = 0;
    sf_count_t length = 0;
};
SF_VIRTUAL_IO nullSinkIo()
{
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* d) { return static_cast<NullSink*>(d)->length; };
    io.seek = [](sf_count_t offset, int whence, void* d) {
        auto* s = static_cast<NullSink*>(d);
        // For example, at length 40 a SEEK_END by -4 gives 36; seeking never changes the length,
        // only writing does.
        s->position = (whence == SEEK_SET ? 0 : whence == SEEK_END ? s->length : s->position) + offset;
        return s->position;
    };
    io.read = [](void*, sf_count_t, void*) -> sf_count_t { return 0; };
    io.write = [](const void*, sf_count_t count, void* d) {
        auto* s = static_cast<NullSink*>(d);
        s->position += count;
        // Writing 100 bytes at 36 of a 40-byte sink makes it 136 long.
        s->length = std::max(s->length, s->position);
        return count;
    };
    io.tell = [](void* d) { return static_cast<NullSink*>(d)->position; };
    return io;
}

// Whether this libsndfile encodes `format` at `sampleRate`: some encoders accept a rate when opened and fail
// only at the first samples, so a few are written. Nothing when it works, else libsndfile's reason (which may
// be empty).
std::optional<std::string> encoderProblem(int format, int sampleRate)
{
    SF_INFO info = infoFor(format, sampleRate);
    // A combination libsndfile rejects outright gives an empty reason: still a problem, just
    // without a message.
    if (sf_format_check(&info) == 0)
        return std::string{};
    SF_VIRTUAL_IO io = nullSinkIo();
    NullSink sink;
    SNDFILE* trial = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
    // With a null handle sf_strerror reports the failure of the latest open.
    if (trial == nullptr)
        return plainReason(sf_strerror(nullptr));
    const std::array<float, 1024> silence{};
    const bool wrote = sf_write_float(trial, silence.data(), silence.size()) == static_cast<sf_count_t>(silence.size());
    // Closed before the result is used, so the trial encoder is released either way.
    sf_close(trial);
    if (!wrote)
        return std::string{};
    return std::nullopt;
}

std::optional<FileType> typeFor(const std::string& path)
{
    const auto dot = path.find_last_of('.');
    const auto slash = path.find_last_of('/');
    // The dot must come after the last '/', so "take.v2/tone" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::nullopt;
    std::string extension = path.substr(dot);
    // Compared in lower case, so ".WAV" matches ".wav".
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const FileType& type : kFileTypes)
        if (extension == type.extension)
            return type;
    return std::nullopt;
}

std::string cannotWrite(const std::string& path) { return "Cannot write " + QuotedName(path); }

std::string extensionList(int sampleRate)
{
    const auto extensions = FileToneOutput::supportedExtensions(sampleRate);
    std::string list;
    for (std::size_t i = 0; i < extensions.size(); ++i)
        list += (i == 0 ? "" : i + 1 == extensions.size() ? " or " : ", ") + extensions[i];
    return list;
}

}  // namespace

// Opens a trial encoder for every type on each call; the result keeps the order of kFileTypes.
std::vector<std::string> FileToneOutput::supportedExtensions(int sampleRate)
{
    std::vector<std::string> result;
    for (const FileType& type : kFileTypes)
        if (!encoderProblem(type.format, sampleRate))
            result.emplace_back(type.extension);
    return result;
}

std::string FileToneOutput::check(const std::string& path, int sampleRate)
{
    const std::optional<FileType> type = typeFor(path);
    const std::string rate = std::to_string(sampleRate) + " Hz";
    if (!type) {
        const std::string list = extensionList(sampleRate);
        return cannotWrite(path) + ": " +
               (list.empty()
                    ? "this system can write no sound files at " + rate + "."
                    : "the name must end in " + list + ", the sound files this system can write at " + rate + ".");
    }
    // An empty reason still refuses the name.
    if (const auto problem = encoderProblem(type->format, sampleRate))
        return WithReason(
            cannotWrite(path) + ": this system cannot encode " + type->extension + " files at " + rate + ".", *problem);
    return {};
}

FileToneOutput::Opened FileToneOutput::open(const std::string& path, const Clock& clock, int sampleRate)
{
    Opened result;
    // The same check as check(), so open() refuses exactly what check() reports; after it passes,
    // typeFor() below cannot be empty.
    result.error = check(path, sampleRate);
    if (!result.error.empty())
        return result;
    const int format = typeFor(path)->format;
    auto file = std::make_unique<ReplacingFile>(path);
    if (!file->isOpen()) {
        result.error = WithReason(cannotWrite(path) + ".", file->reason());
        return result;
    }
    SF_INFO info = infoFor(format, sampleRate);
    // SF_FALSE leaves the descriptor open when libsndfile closes, since the ReplacingFile still
    // owns it.
    SNDFILE* sound = sf_open_fd(file->descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (sound == nullptr) {
        result.error = WithReason(cannotWrite(path) + ".", plainReason(sf_strerror(nullptr)));
        return result;
    }
    // Samples beyond ±1 (a mixer may add to the tone) are clipped instead of wrapping when stored
    // as 16-bit.
    sf_command(sound, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64)
        sf_command(sound, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC) {
        double fastest = 0.0;  // a keyed sine packs well at any level; the lowest encodes several times faster
        sf_command(sound, SFC_SET_COMPRESSION_LEVEL, &fastest, sizeof fastest);
    }
    // The constructor is private, hence reset(new …) rather than make_unique.
    result.output.reset(new FileToneOutput(std::move(file), sound, clock, sampleRate, path));
    return result;
}

FileToneOutput::FileToneOutput(std::unique_ptr<ReplacingFile> file, sf_private_tag* sound, const Clock& clock,
                               int sampleRate, std::string path)
    : file_(std::move(file)),
      sound_(sound),
      clock_(clock),
      path_(std::move(path)),
      renderer_(sampleRate),
      origin_(clock.now()),
      lastStamp_(origin_),
      buffer_(kChunk)
{
}

FileToneOutput::~FileToneOutput()
{
    // Destroyed without finish(): the partial file is dropped.
    if (!finished_) {
        sf_close(sound_);
        file_->cancel();  // never completed: the old file stays
    }
}

// Half a rise in samples, turned into real seconds and then program seconds: with a 240-sample
// rise at 48000 Hz, 120 / 48000 = 2.5 ms real.
double FileToneOutput::latency() const { return renderer_.riseSamples() / 2 / renderer_.sampleRate() * kClockScale; }

double FileToneOutput::maxStampLag() const { return std::max(0.0, clock_.now() - lastStamp_); }

double FileToneOutput::positionOf(double stamp) const
{
    // A stamp equal to origin_ lands half a rise in, so a ramp centred on it still starts at or
    // after sample 0.
    return programToRealSeconds(stamp + latency() - origin_) * renderer_.sampleRate();
}

void FileToneOutput::toneOn(double frequencyHz, double stamp)
{
    // After finish() the handle is closed, so edges are dropped.
    if (finished_)
        return;
    // Only moves forward: an older stamp does not pull it back.
    lastStamp_ = std::max(lastStamp_, stamp);
    renderer_.toneOn(frequencyHz, positionOf(stamp));
    // Only the samples no later edge can change are written; the rest wait for the next edge or
    // finish().
    renderBefore(renderer_.settledBefore());
}

void FileToneOutput::toneOff(double stamp)
{
    if (finished_)
        return;
    lastStamp_ = std::max(lastStamp_, stamp);
    renderer_.toneOff(positionOf(stamp));
    renderBefore(renderer_.settledBefore());
}

void FileToneOutput::setMixer(const SignalMixerFactory& make)
{
    mixer_ = make ? make(renderer_.sampleRate()) : nullptr;
    // Band buffers are kept only while a mixer exists, since only then are they written.
    gain_.resize(mixer_ ? kChunk : 0);
    added_.resize(gain_.size());
}

void FileToneOutput::renderBefore(double position)
{
    // Rounded up: a position of 100.3 writes samples up to 100, including the one the position
    // falls in.
    const auto end = static_cast<std::int64_t>(std::ceil(position));
    // Once a write has failed nothing more is written, so the first error is the one reported.
    while (renderer_.position() < end && error_.empty()) {
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(end - renderer_.position(), kChunk));
        renderer_.render(buffer_.data(), count);
        if (mixer_) {
            mixer_->mix(renderer_.toneFrequency(), buffer_.data(), gain_.data(), added_.data(), count);
            ApplyBand(buffer_.data(), gain_.data(), added_.data(), count);
        }
        if (sf_write_float(sound_, buffer_.data(), static_cast<sf_count_t>(count)) != static_cast<sf_count_t>(count))
            error_ = WithReason(cannotWrite(path_) + ".", plainReason(sf_strerror(sound_)));
    }
}

std::string FileToneOutput::finish()
{
    if (finished_)
        return error_;
    const double end = positionOf(clock_.now());
    if (renderer_.sounding())
        renderer_.toneOff(end);
    // At least one sample past renderer_.stillFrom() is written, so the file ends on a silent
    // sample even when the clock has not moved past the tone's end.
    renderBefore(std::max(end, renderer_.stillFrom() + 1));  // the last sample is a silent one
    // Set before closing, so a later call returns error_ at once and the destructor does not close
    // again.
    finished_ = true;
    // Closing writes the header, which may fail on a full disk too.
    if (sf_close(sound_) != 0 && error_.empty())
        error_ = WithReason(cannotWrite(path_) + ".", plainReason(sf_strerror(nullptr)));
    sound_ = nullptr;
    // An error from writing or closing cancels the file and leaves the old one in place; only a
    // clean file is committed.
    if (!error_.empty())
        file_->cancel();
    else if (!file_->commit())
        error_ = WithReason(cannotWrite(path_) + ".", file_->reason());
    return error_;
}

}  // namespace tavo::platform
