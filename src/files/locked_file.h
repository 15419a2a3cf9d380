// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvel {

// How long a save waits for another program's lock on its file before it gives up. Another
// program holds the lock only while it appends one batch of curves (milliseconds, seconds on a
// slow share); the wait runs on the thread of the window, so it stays short enough for the
// window to come back quickly with a message instead of hanging.
inline constexpr int kFileLockWaitMs = 2000;

enum class LockStatus { Ok, NotFound, CannotOpen, Busy };

// A regular file opened for reading and writing under an exclusive advisory lock (flock), so
// that two programs changing one curve file take turns. The lock is released when the object
// is destroyed.
class LockedFile {
  public:
    LockedFile() = default;
    ~LockedFile();
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    // Opens path and takes its lock, retrying for up to waitMs. A file that was replaced while
    // this waited (another program renamed a new version over it) is opened again, so the lock
    // always belongs to the file the path names.
    LockStatus Open(const std::string& path, int waitMs = kFileLockWaitMs);
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    int64_t Size() const;  // -1 when unknown
    bool ReadAt(int64_t offset, void* out, size_t n) const;
    bool WriteAt(int64_t offset, const void* data, size_t n);
    bool Truncate(int64_t size);
    bool Sync();
    void Close();

  private:
    int fd_ = -1;
};

}  // namespace quorvel
