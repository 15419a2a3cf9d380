// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <new>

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

SafeFileWriter::SafeFileWriter(std::string target)
    : target_(std::move(target)), temp_(target_ + ".tmp") {}

SafeFileWriter::~SafeFileWriter() {
    if (fd_ >= 0) ::close(fd_);
}

bool SafeFileWriter::Open() {
    if (fd_ >= 0) ::close(fd_);
    mode_t mode = 0666;
    struct stat st {};
    const bool targetExists = ::stat(target_.c_str(), &st) == 0;
    if (targetExists) mode = st.st_mode & 07777;
    fd_ = OpenRetrying(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd_ < 0) return false;
    // An existing temporary file keeps its old permissions through O_TRUNC.
    if (targetExists) ::fchmod(fd_, mode);
    return true;
}

bool SafeFileWriter::Write(std::span<const uint8_t> data) {
    return fd_ >= 0 && WriteAll(fd_, data.data(), data.size());
}

bool SafeFileWriter::Finish() {
    if (fd_ < 0) return false;
    const bool synced = ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return synced && closed;
}

bool SafeFileWriter::Replace() {
    if (fd_ >= 0) return false;  // not finished
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return false;
    SyncFolderOf(target_);
    return true;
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

int64_t ReadOnlyFile::Size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool ReadOnlyFile::ReadAt(int64_t offset, void* out, size_t n) const {
    auto* dst = static_cast<uint8_t*>(out);
    while (n > 0) {
        const ssize_t got = ::pread(fd_, dst, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        dst += got;
        offset += got;
        n -= static_cast<size_t>(got);
    }
    return true;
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
