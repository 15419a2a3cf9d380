// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/locked_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "files/file_io.h"

namespace quorvel {

namespace {

// Short steps catch the moment between two appends of another program.
constexpr auto kRetryStep = std::chrono::milliseconds(2);

// Compares device and inode, since a rename over path leaves fd on the old file while the name
// leads to a new one. A path that has vanished also counts as different, and the next open in
// LockedFile::Open then reports NotFound.
bool SameFile(int fd, const std::string& path) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace

LockedFile::~LockedFile() {
    Close();
}

void LockedFile::Close() {
    // Resetting fd_ afterwards makes a second Close harmless, as when the destructor follows an
    // explicit one.
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    fd_ = -1;
}

LockStatus LockedFile::Open(const std::string& path, int waitMs) {
    Close();
    // The deadline is checked only after a failed attempt, so a waitMs of 0 still tries the lock
    // once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (true) {
        // O_NONBLOCK keeps a named pipe in the file's place from blocking the open.
        int fd;
        do {
            fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) return errno == ENOENT ? LockStatus::NotFound : LockStatus::CannotOpen;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return LockStatus::CannotOpen;
        }
        // A file system without advisory locks still takes the save, unserialised as before.
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        const bool noLocks = !locked && (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS);
        if (locked || noLocks) {
            // Checked only once the lock is held: a lock on a file that lost its name would not
            // keep out programs that open the new one.
            if (SameFile(fd, path)) {
                fd_ = fd;
                return LockStatus::Ok;
            }
            ::close(fd);  // replaced while we waited: lock the new file
            continue;
        }
        // Saved first because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK && error != EINTR) return LockStatus::CannotOpen;
        if (std::chrono::steady_clock::now() >= deadline) return LockStatus::Busy;
        std::this_thread::sleep_for(kRetryStep);
    }
}

int64_t LockedFile::Size() const {
    return FileSizeOf(fd_);
}

bool LockedFile::ReadAt(int64_t offset, void* out, size_t n) const {
    return ReadFullyAt(fd_, offset, out, n);
}

bool LockedFile::WriteAt(int64_t offset, const void* data, size_t n) {
    const auto* src = static_cast<const uint8_t*>(data);
    // pwrite may take only part of the data, so the loop goes on behind it. On failure the part
    // already written stays in the file.
    while (n > 0) {
        const ssize_t put = ::pwrite(fd_, src, n, static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        src += put;
        offset += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

bool LockedFile::Truncate(int64_t size) {
    int r;
    do {
        // A size beyond the current end extends the file with zeros.
        r = ::ftruncate(fd_, static_cast<off_t>(size));
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

bool LockedFile::Sync() {
    return ::fdatasync(fd_) == 0;
}

}  // namespace quorvel
