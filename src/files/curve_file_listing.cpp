// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/curve_file_listing.h"

#include <algorithm>
#include <vector>

#include "core/byte_io.h"
#include "core/text_codec.h"
#include "files/file_io.h"
#include "files/vol_file.h"
#include "files/volt_file.h"

namespace quorvel {

namespace {

using bytes::ByteReader;

// Bytes read at the start of a record in one go: length, name, comment and the 64 slots of
// any record this program writes with names and comments of ordinary length.
constexpr int64_t kHeadChunk = 2048;
constexpr size_t kPointBytes = 3 * sizeof(double);

enum class HeadStatus { Ok, Incompatible, Damaged, NeedMore };

// What reading one record's header found.
struct HeadRead {
    bool named = false;  // the name ends inside the record (the directory needs no more)
    bool whole = false;  // the record can be read in full by this program
};

// Parses the head of a record from its first bytes (head.size() <= length). NeedMore when the
// name, the comment or the slots run past the bytes given but not past the record.
HeadStatus ParseHead(const std::vector<uint8_t>& head, int64_t length, CurveHeader& out,
                     std::string& rawName, int64_t& pointsOffset, HeadRead& read) {
    const HeadStatus cut =
        static_cast<int64_t>(head.size()) >= length ? HeadStatus::Damaged : HeadStatus::NeedMore;
    ByteReader r(head, 4);
    const auto name = r.ReadCString();
    if (!name) return cut;
    rawName = *name;
    out.name = Cp1250ToUtf8(*name);
    read.named = true;
    const auto comment = r.ReadCString();
    const auto slotCount = comment ? r.Read<int32_t>() : std::nullopt;
    if (!slotCount) return cut;
    if (*slotCount < 0) return HeadStatus::Damaged;
    if (*slotCount > kSlotCount) return HeadStatus::Incompatible;
    if (!r.Has(static_cast<size_t>(*slotCount) * 4)) return cut;
    out.comment = Cp1250ToUtf8(*comment);
    for (int s = 0; s < *slotCount; ++s) out.params[static_cast<size_t>(s)] = *r.Read<int32_t>();
    pointsOffset = static_cast<int64_t>(r.Pos());
    return HeadStatus::Ok;
}

// Checks that the points and raw samples the slots announce lie inside the record, as a full
// read of the record does.
bool CheckBody(const ReadOnlyFile& file, int64_t pos, int64_t length, int64_t pointsOffset,
               CurveHeader& out) {
    const int32_t points = out.params[slot::PointCount];
    if (points < 0 || (length - pointsOffset) / static_cast<int64_t>(kPointBytes) < points)
        return false;
    out.pointCount = points;
    if (out.params[slot::RawDataFlag] == 0) return true;
    const int64_t rawAt = pointsOffset + static_cast<int64_t>(kPointBytes) * points;
    uint8_t word[4];
    if (length - rawAt < 4 || !file.ReadAt(pos + rawAt, word, 4)) return false;
    const auto rawCount = bytes::Load<int32_t>(word);
    if (rawCount < 0 || (length - rawAt - 4) / 4 < rawCount) return false;
    out.rawCount = rawCount;
    return true;
}

// Reads the header of the record of length bytes at pos.
HeadRead ReadHeader(const ReadOnlyFile& file, int64_t pos, int64_t length, CurveHeader& out,
                    std::string& rawName) {
    HeadRead read;
    std::vector<uint8_t> head(static_cast<size_t>(std::min(length, kHeadChunk)));
    if (!file.ReadAt(pos, head.data(), head.size())) return read;
    int64_t pointsOffset = 0;
    HeadStatus status = ParseHead(head, length, out, rawName, pointsOffset, read);
    if (status == HeadStatus::NeedMore) {
        head.resize(static_cast<size_t>(length));
        if (!file.ReadAt(pos, head.data(), head.size())) return read;
        status = ParseHead(head, length, out, rawName, pointsOffset, read);
    }
    read.whole = status == HeadStatus::Ok && CheckBody(file, pos, length, pointsOffset, out);
    return read;
}

}  // namespace

std::optional<VoltListing> ListVoltFile(const std::string& path) {
    const ReadOnlyFile file(path);
    if (!file.IsOpen()) return std::nullopt;
    const int64_t size = file.Size();
    if (size < 0) return std::nullopt;
    VoltListing listing;
    FileIndex& index = listing.index;
    uint8_t word[4];
    if (size < 4 || !file.ReadAt(0, word, 4)) {
        index.damaged = size > 0;
        listing.sound = !index.damaged;  // an empty file holds no broken record
        return listing;
    }
    index.fileCurveCount = bytes::Load<int32_t>(word);
    if (index.fileCurveCount < 0) {
        index.damaged = true;
        return listing;
    }
    bool sound = true;
    int64_t pos = 4;
    for (int32_t k = 0; k < index.fileCurveCount; ++k) {
        // The same walk as the directory of a file in memory: a length below the minimum or
        // past the end, or a name without its end, ends the directory as damaged.
        int32_t length = 0;
        if (size - pos < 4 || !file.ReadAt(pos, word, 4)) {
            index.damaged = true;
            break;
        }
        length = bytes::Load<int32_t>(word);
        if (length < kMinVoltRecordLength || length > size - pos) {
            index.damaged = true;
            break;
        }
        CurveHeader header;
        header.length = length;
        std::string rawName;
        const HeadRead read = ReadHeader(file, pos, length, header, rawName);
        if (!read.named) {
            index.damaged = true;
            break;
        }
        sound = sound && read.whole;
        FileIndexEntry entry;
        entry.name = header.name;
        entry.rawName = std::move(rawName);
        entry.position = pos;
        index.entries.push_back(std::move(entry));
        listing.headers.push_back(std::move(header));
        pos += length;
    }
    listing.sound = sound && !index.damaged;
    return listing;
}

bool ForEachVoltCurve(const std::string& path, const VoltListing& listing,
                      const std::string& fileName, const std::function<bool(const Curve&)>& visit) {
    const ReadOnlyFile file(path);
    if (!file.IsOpen()) return false;
    std::vector<uint8_t> record;
    for (size_t k = 0; k < listing.headers.size(); ++k) {
        record.resize(static_cast<size_t>(listing.headers[k].length));
        if (!file.ReadAt(listing.index.entries[k].position, record.data(), record.size()))
            return false;
        VoltRecord read = ReadVoltRecord(record, 0);
        if (read.status != RecordStatus::Ok) return false;
        read.curve->SetFileName(fileName);
        if (!visit(*read.curve)) return false;
    }
    return true;
}

std::optional<FileIndex> ReadVolFileIndex(const std::string& path) {
    const ReadOnlyFile file(path);
    if (!file.IsOpen()) return std::nullopt;
    const int64_t size = file.Size();
    if (size < 0) return std::nullopt;
    // The count and the fixed directory are all a listing needs.
    const int64_t directory = 2 + int64_t{kVolDirectoryEntries} * 12;
    std::vector<uint8_t> head(static_cast<size_t>(std::min(size, directory)));
    if (!head.empty() && !file.ReadAt(0, head.data(), head.size())) return std::nullopt;
    return ReadVolIndex(head);
}

}  // namespace quorvel
