#pragma once

#include <sndfile.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tavo::test {

// A sound file's samples (its first channel's, as floats) read back through libsndfile; nothing when it does
// not read. `info` gets its format, rate and length.
inline std::vector<float> readSoundFile(const std::string& path, SF_INFO& info)
{
    info = SF_INFO{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return {};
    // libsndfile reads whole frames: one sample of every channel each.
    const auto channels = static_cast<std::size_t>(std::max(info.channels, 1));
    std::vector<float> frames(static_cast<std::size_t>(info.frames) * channels);
    const sf_count_t read = sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    std::vector<float> samples;
    samples.reserve(static_cast<std::size_t>(std::max<sf_count_t>(read, 0)));
    for (sf_count_t i = 0; i < read; ++i)
        samples.push_back(frames[static_cast<std::size_t>(i) * channels]);
    return samples;
}

}  // namespace tavo::test
