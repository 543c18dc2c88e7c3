#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tavo::test {

// Holds a named pipe open for writing and writes nothing, as a program that opened it and went quiet would:
// a reader that waits for data on it waits for ever. So that such a reader fails a test rather than hangs it,
// the writer lets go after a bound; the reader then meets the pipe's end.
class SilentPipeWriter {
public:
    explicit SilentPipeWriter(const std::string& pipe) : fd_(::open(pipe.c_str(), O_RDWR | O_CLOEXEC))
    {
        watchdog_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (!done_.wait_for(lock, std::chrono::seconds(20), [this] { return finished_; }))
                closeNow();
        });
    }
    ~SilentPipeWriter()
    {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        watchdog_.join();
        closeNow();
    }
    SilentPipeWriter(const SilentPipeWriter&) = delete;
    SilentPipeWriter& operator=(const SilentPipeWriter&) = delete;

    bool isOpen() const { return fd_ >= 0; }

private:
    void closeNow()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    int fd_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread watchdog_;
};

}  // namespace tavo::test
