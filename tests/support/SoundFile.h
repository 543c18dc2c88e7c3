#pragma once

#include <sndfile.h>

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
    std::vector<float> samples(static_cast<std::size_t>(info.frames));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

}  // namespace tavo::test
