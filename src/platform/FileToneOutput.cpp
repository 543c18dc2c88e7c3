/*
 * Writes the keyed tone to a mono sound file through libsndfile. open() chooses the format from
 * the path's extension and refuses one the library cannot write at the rate. Each edge renders
 * every sample the renderer has settled, in chunks, and finish() renders up to the present and
 * closes the file. error_ keeps the first write or close failure, and finish() returns it.
 */
#include "platform/FileToneOutput.h"

#include "platform/Clock.h"
#include "platform/Cp1252.h"

#include <sndfile.h>

#include <QString>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>

namespace tavo::platform {

namespace {

// Size of the reused buffer, so writing never allocates per edge.
constexpr std::size_t kChunk = 8192;  // [samples] written at a time

struct FileType {
    const char* extension;
    int format;
};

// This order is the order of extensions in error messages and in supportedExtensions().
constexpr std::array kFileTypes{
    FileType{".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    FileType{".flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    FileType{".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    FileType{".mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
};

// Asks libsndfile whether a mono file of this format can be written at this rate; a format that
// cannot is left out everywhere.
bool writable(int format, int sampleRate)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = format;
    return sf_format_check(&info) != 0;
}

std::optional<int> formatFor(const std::string& path, int sampleRate)
{
    // Only a dot after the last slash starts an extension: "a.d/file" has none, and "take.WAV"
    // gives ".wav" after lowercasing.
    const auto dot = path.find_last_of('.');
    const auto slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::nullopt;
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const FileType& type : kFileTypes) {
        if (extension == type.extension && writable(type.format, sampleRate))
            return type.format;
    }
    return std::nullopt;
}

std::string quoted(const std::string& path)
{
    return "\"" + fromQString(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()))) + "\"";
}

std::string extensionList(int sampleRate)
{
    std::string list;
    for (const FileType& type : kFileTypes) {
        if (!writable(type.format, sampleRate))
            continue;
        // Joins with commas, for example ".wav, .flac".
        list += list.empty() ? "" : ", ";
        list += type.extension;
    }
    return list;
}

}  // namespace

std::vector<std::string> FileToneOutput::supportedExtensions()
{
    std::vector<std::string> result;
    for (const FileType& type : kFileTypes) {
        // Checked at the default rate, so a format refused only at other rates still appears here.
        if (writable(type.format, kDefaultSampleRate))
            result.emplace_back(type.extension);
    }
    return result;
}

FileToneOutput::Opened FileToneOutput::open(const std::string& path, const Clock& clock, int sampleRate)
{
    Opened result;
    const std::optional<int> format = formatFor(path, sampleRate);
    if (!format) {
        // The message names the extensions writable at this rate, so the user can pick one that
        // works.
        result.error = "Cannot write " + quoted(path) + ": sound files at " + std::to_string(sampleRate) +
                       " Hz can be " + extensionList(sampleRate) + " files.";
        return result;
    }
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = *format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        // With no file handle, sf_strerror reports why the last open failed.
        result.error = "Cannot write " + quoted(path) + ": " + sf_strerror(nullptr) + ".";
        return result;
    }
    // Float samples beyond full scale are clipped rather than wrapped when converted to integer
    // PCM.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    if ((*format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC) {
        double fastest = 0.0;  // a keyed sine packs well at any level; the lowest encodes several times faster
        sf_command(file, SFC_SET_COMPRESSION_LEVEL, &fastest, sizeof fastest);
    }
    result.output.reset(new FileToneOutput(file, clock, sampleRate, path));
    return result;
}

// origin_ is the program time of sample 0. lastStamp_ starts there, so maxStampLag() counts from
// the moment the file opened.
FileToneOutput::FileToneOutput(sf_private_tag* file, const Clock& clock, int sampleRate, std::string path)
    : file_(file),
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
    // finish() returns at once when already finished, so an earlier explicit finish is not
    // repeated.
    finish();
}

double FileToneOutput::latency() const
{
    // Half the rise: an edge's rise is centred on its stamp. A 240-sample rise at 48 kHz gives 2.5
    // ms real, scaled to program seconds.
    return renderer_.riseSamples() / 2 / renderer_.sampleRate() * kClockScale;
}

double FileToneOutput::maxStampLag() const
{
    // The time since the latest stamp seen, or 0 when that stamp lies in the future.
    return std::max(0.0, clock_.now() - lastStamp_);
}

double FileToneOutput::positionOf(double stamp) const
{
    // The sample at which stamp + L plays, counted from origin_; the fraction is kept for the
    // renderer.
    return programToRealSeconds(stamp + latency() - origin_) * renderer_.sampleRate();
}

void FileToneOutput::toneOn(double frequencyHz, double stamp)
{
    if (finished_)
        return;
    // Kept as a maximum, so an edge with an older stamp never lowers it.
    lastStamp_ = std::max(lastStamp_, stamp);
    renderer_.toneOn(frequencyHz, positionOf(stamp));
    // Writes only the samples no later edge can change.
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

void FileToneOutput::renderBefore(double position)
{
    // Rounding up writes every sample below the position: 100.3 writes up to sample 100.
    const auto end = static_cast<std::int64_t>(std::ceil(position));
    // Stops at the first failed write; error_ keeps that first message.
    while (renderer_.position() < end && error_.empty()) {
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(end - renderer_.position(), kChunk));
        renderer_.render(buffer_.data(), count);
        if (sf_write_float(file_, buffer_.data(), static_cast<sf_count_t>(count)) != static_cast<sf_count_t>(count))
            error_ = "Error writing " + quoted(path_) + ": " + sf_strerror(file_) + ".";
    }
}

std::string FileToneOutput::finish()
{
    if (finished_)
        return error_;
    // The file runs up to the moment of finishing, and a tone still on is ended there.
    const double end = positionOf(clock_.now());
    if (renderer_.sounding())
        renderer_.toneOff(end);
    renderBefore(std::max(end, renderer_.stillFrom() + 1));  // the last sample is a silent one
    close();
    finished_ = true;
    return error_;
}

void FileToneOutput::close()
{
    // A close failure is recorded only when no earlier error was.
    if (sf_close(file_) != 0 && error_.empty())
        error_ = "Error writing " + quoted(path_) + ".";
    file_ = nullptr;
}

}  // namespace tavo::platform
