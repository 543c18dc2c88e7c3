#pragma once

#include <string>

namespace tavo::platform {

// Writes a file whole or not at all. The bytes go to a temporary file beside the target, which is renamed over
// it only once everything is written and on disk, and the folder is then synced so that the rename lasts too;
// any failure before the rename removes the temporary file and leaves an existing target exactly as it was. A
// link is followed: its target is replaced and the link stays.
//
// Only a regular file is replaced, and only one that may be written: a folder, a device or a read-only file
// is refused before anything is written, even where the system would let the owner or the superuser rename
// over it.
class ReplacingFile {
public:
    // Prepares to write `path` (a native path); isOpen() tells whether that worked, and reason() why not.
    explicit ReplacingFile(const std::string& path);
    ~ReplacingFile();  // cancels unless committed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // The temporary file, for writers that need a descriptor of their own (such as a sound-file library).
    int descriptor() const { return fd_; }

    // Appends bytes; false (with a reason) when the system took fewer.
    bool write(const char* data, std::size_t size);
    // Makes the written bytes the file: flushed to disk, given the old file's permissions (or the usual ones
    // for a new file), renamed over the target, and the folder synced. False with a reason when any step fails;
    // the temporary file is gone either way. When only the folder's sync fails, the new file is in place but a
    // power cut may still bring back the old one, and the reason (the system's, such as an I/O error) says why.
    bool commit();
    // Drops everything written; the target stays as it was.
    void cancel();

    // Why the last step failed, as a sentence for the user (Windows-1252); empty after success.
    const std::string& reason() const { return reason_; }
    // The file that is replaced: the path given, or the target of the link it names.
    const std::string& target() const { return target_; }

    // From now on an interrupt, a termination request or a hang-up (SIGINT, SIGTERM, SIGHUP) first removes
    // the temporary files of the ReplacingFiles still open, then ends the process as the signal would have
    // ended it (same status). A signal the process was started with ignored stays ignored. For a command
    // that may spend minutes writing a large file, such as a sound file.
    static void RemoveTemporaryFilesOnSignals();

private:
    bool fail(int error);

    std::string target_;
    std::string temporary_;
    unsigned mode_ = 0;  // permissions the finished file gets
    int fd_ = -1;
    int slot_ = -1;  // where the signal handler finds the temporary file's name, or -1
    std::string reason_;
};

}  // namespace tavo::platform
