// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace quorvel {

// Whole-file reading and durable writing on the local file system.

// The bytes of a file, read at once.
struct FileBytes {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
    std::span<const uint8_t> Span() const { return {data.get(), size}; }
};

enum class ReadStatus { Ok, NotFound, CannotOpen, TooLarge, NoMemory };

// Reads the whole file; files above maxSize bytes are refused without being read.
ReadStatus ReadWholeFile(const std::string& path, FileBytes& out, uint64_t maxSize = UINT64_MAX);

// Writes a new version of a file beside it and puts it in place with one atomic rename after it
// has reached the disk, so that a crash or a power cut at any moment leaves either the old file
// or the new one, never none. The temporary file has a name of its own, created exclusively in
// the target's folder (a file or a link planted under any name is never written through); it
// takes the target's permissions and is removed again on every failure. A target that is a
// symbolic link is resolved: the file it points to is replaced, in its own folder, and the link
// stays.
class SafeFileWriter {
  public:
    explicit SafeFileWriter(std::string target);
    ~SafeFileWriter();  // removes the temporary file unless it took the target's place
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    const std::string& TempPath() const { return temp_; }
    // The file that will be replaced: the target with its symbolic links followed.
    const std::string& ResolvedTarget() const { return resolved_; }
    // Creates the temporary file, with the target's permissions when it exists.
    bool Open();
    bool Write(std::span<const uint8_t> data);
    bool Write(const std::string& text) {
        return Write({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    }
    // Flushes the temporary file to disk and closes it.
    bool Finish();
    // Renames the finished temporary file over the target and flushes the folder entry.
    bool Replace();
    // Gives the finished temporary file the target's name only when no file has it; false,
    // with the temporary file removed, when one does (or the link fails).
    bool CreateTarget();

  private:
    void Discard();

    std::string target_;
    std::string resolved_;
    std::string temp_;
    int fd_ = -1;
};

// Writes data as the whole new content of path through a SafeFileWriter.
bool WriteFileSafely(const std::string& path, std::span<const uint8_t> data);

// Size of an open file, -1 when unknown; reads exactly n bytes at offset (false on a short read
// or an error). Shared by the file classes below and the locked file of the appends.
int64_t FileSizeOf(int fd);
bool ReadFullyAt(int fd, int64_t offset, void* out, size_t n);

// A read-only regular file for positioned reads (a written file checked as it is on disk, a
// file listed from its headers); anything else (a pipe, a device, a folder) is not open.
class ReadOnlyFile {
  public:
    explicit ReadOnlyFile(const std::string& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    bool IsOpen() const { return fd_ >= 0; }
    int64_t Size() const;  // -1 when unknown
    // Reads exactly n bytes at offset; false on a short read or an error.
    bool ReadAt(int64_t offset, void* out, size_t n) const;
    // Reads up to n bytes at offset; gives how many were read, fewer at the end or on an error.
    size_t ReadUpTo(int64_t offset, void* out, size_t n) const;

  private:
    int fd_ = -1;
};

bool FileExists(const std::string& path);

// True when path can be written: a missing file is created and removed again, an existing one
// is opened for writing and left as it is.
bool CanCreateFile(const std::string& path);

}  // namespace quorvel
