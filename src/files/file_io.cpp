// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <random>

namespace quorvel {

namespace {

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool WriteAll(int fd, const uint8_t* data, size_t n) {
    while (n > 0) {
        const ssize_t written = ::write(fd, data, n);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        n -= static_cast<size_t>(written);
    }
    return true;
}

// A rename is durable only once the folder that holds the entry is flushed as well.
void SyncFolderOf(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    const std::filesystem::path folder = parent.empty() ? std::filesystem::path(".") : parent;
    const int fd = OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Follows the symbolic links of the last component of path (a dangling link gives the path it
// points to, so that a save creates that file). Relative links count from the link's folder.
std::string ResolveLinks(const std::string& path) {
    std::filesystem::path current(path);
    for (int depth = 0; depth < 40; ++depth) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error))) break;
        const std::filesystem::path next = std::filesystem::read_symlink(current, error);
        if (error) break;
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current.string();
}

}  // namespace

ReadStatus ReadWholeFile(const std::string& path, FileBytes& out, uint64_t maxSize) {
    out = FileBytes{};
    // Without O_NONBLOCK opening a named pipe waits for a writer that may never come; only
    // regular files are read, so the flag matters for nothing else.
    const int fd = OpenRetrying(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? ReadStatus::NotFound : ReadStatus::CannotOpen;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadStatus::CannotOpen;
    }
    const auto size = static_cast<uint64_t>(st.st_size);
    if (size > maxSize) {
        ::close(fd);
        return ReadStatus::TooLarge;
    }
    try {
        out.data = std::make_unique_for_overwrite<uint8_t[]>(size > 0 ? size : 1);
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return ReadStatus::NoMemory;
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, out.data.get() + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // the file shrank while read: keep what is there
        done += static_cast<size_t>(got);
    }
    ::close(fd);
    out.size = done;
    return ReadStatus::Ok;
}

SafeFileWriter::SafeFileWriter(std::string target) : target_(std::move(target)) {}

SafeFileWriter::~SafeFileWriter() {
    Discard();
}

void SafeFileWriter::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool SafeFileWriter::Open() {
    Discard();
    resolved_ = ResolveLinks(target_);
    struct stat st {};
    const bool targetExists = ::stat(resolved_.c_str(), &st) == 0;
    const mode_t mode = st.st_mode & 07777;
    const std::filesystem::path resolved(resolved_);
    const std::string prefix =
        (resolved.parent_path() / ("." + resolved.filename().string() + ".")).string();
    std::random_device random;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%08x%08x.tmp", random(), random());
        const std::string candidate = prefix + suffix;
        fd_ = OpenRetrying(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                           targetExists ? 0600 : 0666);
        if (fd_ >= 0) {
            temp_ = candidate;
        } else if (errno != EEXIST) {
            return false;
        }
    }
    if (fd_ < 0) return false;
    // Over an existing file the new one was created private; it takes the target's permissions
    // and, where allowed, its owner and group, which matter in a shared folder.
    if (targetExists) {
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid())
            (void)::fchown(fd_, st.st_uid, st.st_gid);
        if (::fchmod(fd_, mode) != 0) {
            Discard();
            return false;
        }
    }
    return true;
}

bool SafeFileWriter::Write(std::span<const uint8_t> data) {
    if (fd_ < 0) return false;
    if (WriteAll(fd_, data.data(), data.size())) return true;
    Discard();
    return false;
}

bool SafeFileWriter::Finish() {
    if (fd_ < 0) return false;
    const bool synced = ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (synced && closed) return true;
    Discard();
    return false;
}

bool SafeFileWriter::Replace() {
    if (fd_ >= 0 || temp_.empty()) return false;  // not finished
    if (::rename(temp_.c_str(), resolved_.c_str()) != 0) {
        Discard();
        return false;
    }
    temp_.clear();
    SyncFolderOf(resolved_);
    return true;
}

bool SafeFileWriter::CreateTarget() {
    if (fd_ >= 0 || temp_.empty()) return false;
    // A hard link never replaces an existing name, unlike a rename.
    const bool linked = ::link(temp_.c_str(), resolved_.c_str()) == 0;
    Discard();
    if (linked) SyncFolderOf(resolved_);
    return linked;
}

bool WriteFileSafely(const std::string& path, std::span<const uint8_t> data) {
    SafeFileWriter writer(path);
    return writer.Open() && writer.Write(data) && writer.Finish() && writer.Replace();
}

ReadOnlyFile::ReadOnlyFile(const std::string& path)
    : fd_(OpenRetrying(path.c_str(), O_RDONLY | O_NONBLOCK)) {
    // As for ReadWholeFile: a pipe or device is never opened as a curve file, and opening it
    // must not wait for a writer.
    struct stat st {};
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd_);
        fd_ = -1;
    }
}

ReadOnlyFile::~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
}

int64_t FileSizeOf(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool ReadFullyAt(int fd, int64_t offset, void* out, size_t n) {
    auto* dst = static_cast<uint8_t*>(out);
    while (n > 0) {
        const ssize_t got = ::pread(fd, dst, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        dst += got;
        offset += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

int64_t ReadOnlyFile::Size() const {
    return FileSizeOf(fd_);
}

bool ReadOnlyFile::ReadAt(int64_t offset, void* out, size_t n) const {
    return ReadFullyAt(fd_, offset, out, n);
}

size_t ReadOnlyFile::ReadUpTo(int64_t offset, void* out, size_t n) const {
    auto* dst = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd_, dst + done, n - done, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
        offset += got;
    }
    return done;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool CanCreateFile(const std::string& path) {
    int fd = OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(path.c_str());
        return true;
    }
    if (errno != EEXIST) return false;
    // Only a regular file is replaced: a pipe, a device or a kernel file is never a curve file,
    // and opening a pipe without O_NONBLOCK would wait for a reader.
    fd = OpenRetrying(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

}  // namespace quorvel
