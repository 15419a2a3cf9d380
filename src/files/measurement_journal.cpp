// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/measurement_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/byte_io.h"
#include "files/file_io.h"

namespace quorvel {

namespace {

// Keeps a running measurement in an append-only file and rebuilds its curves from whatever part of
// that file is intact. The file is this magic followed by records of type, payload size, payload
// and checksum. JournalWriter collects records in memory and hands them to the system in batches,
// holding an exclusive lock on the file while it is open; AbandonedJournals probes that lock to
// leave running measurements out. ReadJournal checks each record and lets ApplyRecord add it to
// the curves, so a curve must be recorded before its points.
constexpr char kMagic[8] = {'Q', 'V', 'J', 'R', 'N', 'L', '0', '1'};
constexpr uint8_t kCurveRecord = 1;
constexpr uint8_t kPointRecord = 2;
constexpr size_t kCurvePayload = 4 + 4 * kSlotCount;
constexpr size_t kPointPayload = 4 + 4 + 3 * 8;
// Type, payload size and checksum. A point's payload is 4 + 4 + 24 = 32 bytes, so its whole record
// takes 41.
constexpr size_t kRecordOverhead = 1 + 4 + 4;
// Bounds that keep a damaged journal from asking for more memory than a measurement can use.
constexpr size_t kMaxCurves = 4096;
// 8388608 points of three doubles each come to 192 MiB.
constexpr size_t kMaxPoints = size_t{1} << 23;
constexpr size_t kFlushBytes = 64 * 1024;
constexpr auto kFlushInterval = std::chrono::milliseconds(250);
constexpr const char* kPrefix = "measurement-";
constexpr const char* kSuffix = ".qvj";

// Writer and reader share this function, so a change to it makes the reader reject the records of
// existing journals. The arithmetic is unsigned and wraps.
uint32_t Checksum(const uint8_t* data, size_t size, uint32_t hash = 2166136261u) {
    for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 counts as failure, otherwise the loop could spin without progress.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool IsJournalName(const std::string& name) {
    const std::string prefix = kPrefix;
    const std::string suffix = kSuffix;
    return name.size() > prefix.size() + suffix.size() && name.starts_with(prefix) &&
           name.ends_with(suffix);
}

// Applies one record's payload; false when it does not fit the curves read so far.
bool ApplyRecord(uint8_t type, bytes::ByteReader& in, std::vector<JournalCurve>& curves,
                 size_t& points) {
    const auto curve = in.Read<int32_t>();
    if (!curve || *curve < 0) return false;
    const auto k = static_cast<size_t>(*curve);
    if (type == kCurveRecord) {
        // Curves must be numbered 0, 1, 2 and so on in the order they were recorded; a repeated or
        // skipped number ends the reading.
        if (k != curves.size() || k >= kMaxCurves) return false;
        JournalCurve c;
        for (int32_t& value : c.params) value = in.Read<int32_t>().value_or(0);
        curves.push_back(std::move(c));
        return true;
    }
    const auto index = in.Read<int32_t>();
    const auto t = in.Read<double>();
    const auto e = in.Read<double>();
    const auto i = in.Read<double>();
    if (k >= curves.size() || !index || !t || !e || !i || *index < 0) return false;
    JournalCurve& c = curves[k];
    const auto at = static_cast<size_t>(*index);
    // An index may name an existing point, which is then replaced, or the next free one. With 5
    // points stored, 0 to 5 are accepted and 6 is refused, so the three columns never have gaps.
    if (at > c.current.size()) return false;
    if (at == c.current.size()) {
        // Counts appended points over all curves together; replacing a point costs no memory and
        // is not counted.
        if (++points > kMaxPoints) return false;
        c.time.push_back(*t);
        c.potential.push_back(*e);
        c.current.push_back(*i);
    } else {
        c.time[at] = *t;
        c.potential[at] = *e;
        c.current[at] = *i;
    }
    return true;
}

}  // namespace

std::string UserDataFolder(const char* xdgDataHome, const char* home) {
    std::string base;
    // A relative XDG_DATA_HOME is passed over in favour of HOME.
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
        base = xdgDataHome;
    } else if (home != nullptr && home[0] != '\0') {
        base = std::string(home) + "/.local/share";
    } else {
        return {};
    }
    return base + "/Quorvel/Quorvel";
}

std::string NewJournalPath(const std::string& folder) {
    static std::atomic<unsigned> serial{0};
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    // The serial number separates journals named by one process within the same millisecond, the
    // process id those of different processes.
    return folder + "/" + kPrefix + std::to_string(ms) + "-" + std::to_string(::getpid()) + "-" +
           std::to_string(serial++) + kSuffix;
}

std::vector<std::string> AbandonedJournals(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    // With an error code a folder that cannot be opened gives an empty range, hence an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec) || !IsJournalName(entry.path().filename().string()))
            continue;
        const std::string path = entry.path().string();
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        // The writer of a measurement still running holds its journal locked.
        const bool free = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
        ::close(fd);
        if (free) found.push_back(path);
    }
    // Directory order is unspecified, so sorting gives callers a stable order.
    std::sort(found.begin(), found.end());
    return found;
}

// --- writer ----------------------------------------------------------------------------------

JournalWriter::~JournalWriter() {
    if (fd_ >= 0) Finish();
}

bool JournalWriter::Open(const std::string& path) {
    if (fd_ >= 0) Finish();
    failed_ = false;
    buffer_.clear();
    path_ = path;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // O_EXCL makes an existing file an error instead of overwriting a journal, and mode 0600 keeps
    // the data to its owner.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) return false;
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 ||
        !WriteAll(fd_, reinterpret_cast<const uint8_t*>(kMagic), sizeof kMagic)) {
        Remove();
        return false;
    }
    lastFlush_ = std::chrono::steady_clock::now();
    buffer_.reserve(kFlushBytes + 256);
    return true;
}

void JournalWriter::Record(uint8_t type, const uint8_t* payload, size_t size) {
    if (fd_ < 0 || failed_) return;
    const size_t start = buffer_.size();
    buffer_.push_back(type);
    bytes::Put(buffer_, static_cast<uint32_t>(size));
    buffer_.insert(buffer_.end(), payload, payload + size);
    // The checksum covers type and size as well as the payload, so it is taken after those are in
    // the buffer and before it is appended itself.
    bytes::Put(buffer_, Checksum(buffer_.data() + start, buffer_.size() - start));
}

void JournalWriter::AddCurve(int curve, const CurveParams& params) {
    uint8_t payload[kCurvePayload];
    bytes::Store(payload, static_cast<int32_t>(curve));
    for (int s = 0; s < kSlotCount; ++s) bytes::Store(payload + 4 + 4 * s, params[s]);
    Record(kCurveRecord, payload, sizeof payload);
}

void JournalWriter::AddPoint(int curve, int index, double time, double potential, double current) {
    uint8_t payload[kPointPayload];
    bytes::Store(payload, static_cast<int32_t>(curve));
    bytes::Store(payload + 4, static_cast<int32_t>(index));
    bytes::Store(payload + 8, time);
    bytes::Store(payload + 16, potential);
    bytes::Store(payload + 24, current);
    Record(kPointRecord, payload, sizeof payload);
}

// Adding records only fills the buffer; the time limit takes effect only when this is called, so
// it has to be called regularly during a measurement.
void JournalWriter::FlushIfDue() {
    if (buffer_.empty()) return;
    if (buffer_.size() >= kFlushBytes ||
        std::chrono::steady_clock::now() - lastFlush_ >= kFlushInterval)
        Flush();
}

void JournalWriter::Flush() {
    lastFlush_ = std::chrono::steady_clock::now();
    if (fd_ < 0 || buffer_.empty()) return;
    // A journal that cannot be written (a full disk) stops quietly: the measurement goes on.
    if (!failed_ && !WriteAll(fd_, buffer_.data(), buffer_.size())) failed_ = true;
    // Dropped after a failure too, so the buffer cannot keep growing. Since failed_ stays set
    // until the next Open, nothing is written behind a record that was cut short.
    buffer_.clear();
}

bool JournalWriter::Finish() {
    if (fd_ < 0) return false;
    Flush();
    const bool ok = !failed_ && ::fsync(fd_) == 0;
    ::close(fd_);
    fd_ = -1;
    return ok;
}

void JournalWriter::Remove() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    buffer_.clear();
    // path_ outlives the descriptor, so a journal already closed by Finish can still be deleted
    // here.
    if (!path_.empty()) ::unlink(path_.c_str());
}

// --- reader ----------------------------------------------------------------------------------

std::vector<JournalCurve> ReadJournal(std::span<const uint8_t> data) {
    std::vector<JournalCurve> curves;
    if (data.size() < sizeof kMagic || !std::equal(kMagic, kMagic + sizeof kMagic, data.begin()))
        return curves;
    size_t pos = sizeof kMagic;
    size_t points = 0;
    // pos never passes the end of the data, so the subtraction cannot wrap.
    while (data.size() - pos >= kRecordOverhead) {
        bytes::ByteReader head(data, pos);
        const uint8_t type = head.Read<uint8_t>().value_or(0);
        const uint32_t size = head.Read<uint32_t>().value_or(0);
        const size_t expected = type == kCurveRecord   ? kCurvePayload
                                : type == kPointRecord ? kPointPayload
                                                       : 0;
        // The size must match the type exactly before it is used in any offset, which keeps a
        // damaged size field from leading outside the data.
        if (expected == 0 || size != expected || data.size() - pos < kRecordOverhead + size) break;
        // The 5 bytes skipped are type and size. For a point at pos the checksum lies at pos + 37
        // and the next record at pos + 41.
        bytes::ByteReader sum(data, pos + 5 + size);
        if (sum.Read<uint32_t>().value_or(0) != Checksum(data.data() + pos, 5 + size)) break;
        bytes::ByteReader payload(data, pos + 5, pos + 5 + size);
        if (!ApplyRecord(type, payload, curves, points)) break;
        pos += kRecordOverhead + size;
    }
    return curves;
}

std::vector<JournalCurve> ReadJournalFile(const std::string& path) {
    FileBytes file;
    // Files above 4 GiB are refused, and the caller cannot tell a failed read from a journal
    // without curves.
    if (ReadWholeFile(path, file, uint64_t{1} << 32) != ReadStatus::Ok) return {};
    return ReadJournal(file.Span());
}

}  // namespace quorvel
