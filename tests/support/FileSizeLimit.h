#pragma once

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace tavo::test {

// Runs `action` with the process's file-size limit at `bytes`: any write past it fails, even for root, which
// is how the tests make a save fail halfway.
inline void WithFileSizeLimit(rlim_t bytes, const std::function<void()>& action)
{
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
    action();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
}

}  // namespace tavo::test
