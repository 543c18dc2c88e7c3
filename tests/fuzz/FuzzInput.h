#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::fuzz {

// The fuzzer's bytes as text.
inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// The bytes as command-line words: a NUL byte separates them, as it separates argv's strings.
inline std::vector<std::string> wordsOf(std::string_view bytes)
{
    std::vector<std::string> words;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i == bytes.size() || bytes[i] == '\0') {
            words.emplace_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    }
    if (!words.empty() && words.back().empty())
        words.pop_back();
    return words;
}

// Stops the run with the fuzzer's report when a property of the reader does not hold.
#define TAVO_FUZZ_CHECK(condition)                                                                                     \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            __builtin_trap();                                                                                          \
    } while (false)

}  // namespace tavo::fuzz
