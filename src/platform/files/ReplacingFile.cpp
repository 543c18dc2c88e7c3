#include "platform/files/ReplacingFile.h"

#include "platform/files/FileSystem.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tavo::platform {

namespace {

// The file a link finally names; the path itself when it is no link or cannot be resolved (then writing it
// fails with the system's own reason).
std::string followLinks(const std::string& path)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {  // the system's own limit on links in a row
        struct stat s {};
        if (::lstat(current.c_str(), &s) != 0 || !S_ISLNK(s.st_mode))
            return current;
        std::vector<char> target(static_cast<std::size_t>(PATH_MAX) + 1);
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size() - 1);
        if (length < 0)
            return current;
        std::string next(target.data(), static_cast<std::size_t>(length));
        current = next.starts_with('/') ? next : FolderOf(current) + "/" + next;
    }
    return current;
}

unsigned newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

constexpr unsigned kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

// The temporary files' names where a signal handler can read them: fixed buffers, allocated before any signal,
// each marked in use only while its name is complete. A handler may run on any thread at any moment, so it
// only reads the marks and calls unlink(), which is safe in a handler.
constexpr int kSlots = 8;  // ReplacingFiles open at once; more than the program ever holds
struct Slot {
    std::atomic<bool> used{false};
    std::atomic<bool> named{false};
    char path[PATH_MAX + 1] = {};
};
Slot slots[kSlots];
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

void removeTemporaryFilesAndDie(int signal)
{
    const int saved = errno;
    for (Slot& slot : slots)
        if (slot.named.load())
            ::unlink(slot.path);
    // SA_RESETHAND has put the default action back; the signal raised again takes effect once this handler
    // returns and unblocks it, and ends the process with the status that signal gives.
    ::raise(signal);
    errno = saved;
}

// Holds the signals off while a temporary file comes into being and is named for the handler, so that none
// can strike between the two.
class SignalsHeld {
public:
    SignalsHeld()
    {
        sigset_t set;
        ::sigemptyset(&set);
        for (int s : kCleanupSignals)
            ::sigaddset(&set, s);
        ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_{};
};

// Names `path` for the handler; -1 when every slot is taken or the name is too long (the file is then only
// removed by the program itself).
int keepForSignals(const std::string& path)
{
    if (path.size() > PATH_MAX)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (slots[i].used.compare_exchange_strong(expected, true)) {
            std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
            slots[i].named.store(true);
            return i;
        }
    }
    return -1;
}

void forgetForSignals(int& slot)
{
    if (slot < 0)
        return;
    slots[slot].named.store(false);
    slots[slot].used.store(false);
    slot = -1;
}

// A rename is written to the folder that holds the name: until the folder is on disk, a power cut may bring
// back the old file. Returns the error number of a failed sync, 0 when it worked. A folder that this user may
// write but not read cannot be opened to be synced, and a file system that cannot sync a folder says so with
// EINVAL: the rename then lasts as the system makes it last, which is no error of this file.
int syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES ? 0 : errno;
    int error = 0;
    if (::fsync(fd) != 0 && errno != EINVAL)
        error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    return error;
}

}  // namespace

void ReplacingFile::RemoveTemporaryFilesOnSignals()
{
    for (int s : kCleanupSignals) {
        struct sigaction current {};
        if (::sigaction(s, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = removeTemporaryFilesAndDie;
        ::sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(s, &action, nullptr);
    }
}

ReplacingFile::ReplacingFile(const std::string& path) : target_(followLinks(path))
{
    struct stat s {};
    if (::stat(target_.c_str(), &s) == 0) {
        if (S_ISDIR(s.st_mode)) {
            fail(EISDIR);
            return;
        }
        if (!S_ISREG(s.st_mode)) {
            reason_ = "It is not a regular file.";
            return;
        }
        if ((s.st_mode & kAnyWrite) == 0) {
            reason_ = "The file is read-only.";
            return;
        }
        if (::access(target_.c_str(), W_OK) != 0) {
            fail(errno);
            return;
        }
        mode_ = s.st_mode & 07777u;
    } else if (errno != ENOENT) {
        fail(errno);
        return;
    } else {
        mode_ = newFileMode();
    }

    // A short, hidden name: the target's own name may already be as long as a name can be.
    std::string pattern = FolderOf(target_) + "/.tavow-XXXXXX";
    const SignalsHeld held;
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) {
        fail(errno);
        return;
    }
    temporary_ = pattern;
    slot_ = keepForSignals(temporary_);
}

ReplacingFile::~ReplacingFile() { cancel(); }

bool ReplacingFile::fail(int error)
{
    reason_ = SystemReason(error);
    return false;
}

bool ReplacingFile::write(const char* data, std::size_t size)
{
    if (fd_ < 0)
        return false;
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return fail(written < 0 ? errno : ENOSPC);
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool ReplacingFile::commit()
{
    if (fd_ < 0)
        return false;
    int error = 0;
    if (::fchmod(fd_, static_cast<mode_t>(mode_)) != 0)
        error = errno;
    if (error == 0 && ::fsync(fd_) != 0)
        error = errno;
    if (::close(fd_) != 0 && error == 0)
        error = errno;
    fd_ = -1;
    if (error == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary_.c_str());
        // Only now: a signal before the rename must still find the temporary file's name.
        forgetForSignals(slot_);
        temporary_.clear();
        return fail(error);
    }
    forgetForSignals(slot_);
    temporary_.clear();  // it is the target now
    if (const int folderError = syncFolder(FolderOf(target_)); folderError != 0)
        return fail(folderError);
    reason_.clear();
    return true;
}

void ReplacingFile::cancel()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        forgetForSignals(slot_);
        temporary_.clear();
    }
}

}  // namespace tavo::platform
