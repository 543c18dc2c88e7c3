#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tavo::test {

// A named pipe that nobody writes to: a reader that opens it as a file waits in open() for a writer, for ever.
// So that such a reader fails a test rather than hangs it, a watchdog opens the pipe for writing after a bound,
// which lets the reader's open() return (it then meets the pipe's end), and notes that it had to.
class PipeWithoutWriter {
public:
    explicit PipeWithoutWriter(std::string path) : path_(std::move(path))
    {
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
        watchdog_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (done_.wait_for(lock, std::chrono::seconds(20), [this] { return finished_; }))
                return;
            fired_ = true;
            // Not blocking: with a reader waiting this opens at once; without one it fails, which is as well.
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        });
    }
    ~PipeWithoutWriter()
    {
        finish();
        watchdog_.join();
    }
    PipeWithoutWriter(const PipeWithoutWriter&) = delete;
    PipeWithoutWriter& operator=(const PipeWithoutWriter&) = delete;

    bool made() const { return made_; }
    // Ends the watch; true when a reader had to be let go of.
    bool finish()
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        done_.notify_one();
        return fired_;
    }

private:
    std::string path_;
    bool made_ = false;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    bool fired_ = false;
    std::thread watchdog_;
};

}  // namespace tavo::test
