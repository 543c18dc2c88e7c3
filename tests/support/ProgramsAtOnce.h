#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace tavo::test {

// Runs `writer(w)` in `count` forked processes at once, as that many copies of the program would, and expects
// each to end with true. A writer that hangs is ended after two minutes rather than holding the test.
inline void RunProgramsAtOnce(int count, const std::function<bool(int)>& writer)
{
    std::vector<pid_t> writers;
    for (int w = 0; w < count; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::alarm(120);
            ::_exit(writer(w) ? 0 : 1);
        }
        writers.push_back(pid);
    }
    for (const pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

}  // namespace tavo::test
