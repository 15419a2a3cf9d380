// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/volt_file.h"

#include <cstring>

#include "core/byte_io.h"
#include "core/curve_params.h"
#include "core/text_codec.h"

namespace quorvel {

using bytes::ByteReader;

namespace {

// Reads and writes .volt records and checks how they chain together. Every record starts with its
// own length, so ReadVoltIndex and WalkVoltRecords step from one to the next without decoding the
// points. ReadVoltRecord decodes a single record into a curve, and AddToStore passes it on to the
// store or translates the failure into a read code. In the other direction VoltRecordLength sizes
// a record and AppendVoltRecord fills exactly that many bytes, so these two and the reader must
// change together.
constexpr size_t kPointBytes = 3 * sizeof(double);

// Reads the length and name of the record at pos; false when either runs past the file.
bool ReadRecordHead(std::span<const uint8_t> file, size_t pos, int32_t& length,
                    std::string& rawName) {
    ByteReader head(file, pos);
    const auto len = head.Read<int32_t>();
    // The stored length includes its own 4 bytes, which the reader has already passed, hence the +
    // 4. The lower limit also guarantees that a walk over the records advances.
    if (!len || *len < kMinVoltRecordLength || static_cast<uint64_t>(*len) > head.Remaining() + 4)
        return false;
    // The name has to end inside its own record: at pos 4 with length 1000 the search covers bytes
    // 8 to 1003.
    ByteReader inRecord(file, pos + 4, pos + static_cast<size_t>(*len));
    auto name = inRecord.ReadCString();
    if (!name) return false;
    length = *len;
    rawName = std::move(*name);
    return true;
}

// Spreads the points stored as (time, potential, current) triples over the three columns.
void SplitPoints(const uint8_t* p, const Curve::PointColumns& columns) {
    // The columns must have equal lengths, since the current column's size sets the count for all
    // three, and p must have 24 readable bytes for each point.
    double* time = columns.time.data();
    double* potential = columns.potential.data();
    double* current = columns.current.data();
    const size_t n = columns.current.size();
    for (size_t k = 0; k < n; ++k, p += kPointBytes) {
        time[k] = bytes::Load<double>(p);
        potential[k] = bytes::Load<double>(p + 8);
        current[k] = bytes::Load<double>(p + 16);
    }
}

CurveReadResult AddToStore(VoltRecord record, const std::string& path, CurveStore& store) {
    CurveReadResult result;
    if (record.status != RecordStatus::Ok) {
        // An incompatible record shares the NoRecords code with an empty file; the incompatible
        // flag is what tells them apart.
        result.incompatible = record.status == RecordStatus::Incompatible;
        result.code = result.incompatible ? read_code::NoRecords : read_code::Damaged;
        return result;
    }
    Curve& curve = *record.curve;
    curve.SetFileName(path);
    // Done before the move, while the record still owns the curve that the reference points to.
    store.SetUnitCode(
        UnitCodeFor(curve.GetParam(slot::CurrentRange), curve.GetParam(slot::Electrode)));
    result.first = store.AddExisting(std::move(record.curve));
    result.code = 1;
    return result;
}

}  // namespace

FileIndex ReadVoltIndex(std::span<const uint8_t> file) {
    FileIndex index;
    ByteReader reader(file);
    const auto count = reader.Read<int32_t>();
    if (!count) {
        // Zero bytes mean no curves; one to three bytes are a truncated count.
        index.damaged = !file.empty();
        return index;
    }
    index.fileCurveCount = *count;
    if (*count < 0) {
        index.damaged = true;
        return index;
    }
    size_t pos = 4;
    for (int32_t k = 0; k < *count; ++k) {
        int32_t length = 0;
        FileIndexEntry entry;
        // The walk cannot resume after a bad head, because the length that leads to the next
        // record is unreliable. Entries found so far are kept, and a count far too high ends here
        // once the bytes run out.
        if (!ReadRecordHead(file, pos, length, entry.rawName)) {
            index.damaged = true;
            break;
        }
        entry.name = Cp1250ToUtf8(entry.rawName);
        // Here position is the byte offset of the record, whereas the .vol index keeps the
        // record's size in the same field.
        entry.position = static_cast<int64_t>(pos);
        index.entries.push_back(std::move(entry));
        pos += static_cast<size_t>(length);
    }
    return index;
}

bool VoltRecordHeadReadable(std::span<const uint8_t> file, size_t offset) {
    int32_t length = 0;
    std::string rawName;
    return ReadRecordHead(file, offset, length, rawName);
}

VoltRecord ReadVoltRecord(std::span<const uint8_t> file, size_t offset, PointMemoryPool* pool) {
    VoltRecord result;
    int32_t length = 0;
    std::string rawName;
    // The early returns, here and below, carry no curve; the status stays at its default except
    // for the Incompatible case.
    if (!ReadRecordHead(file, offset, length, rawName)) return result;
    ByteReader r(file, offset + 4, offset + static_cast<size_t>(length));
    r.ReadCString();  // the name, read above
    const auto comment = r.ReadCString();
    const auto slotCount = r.Read<int32_t>();
    if (!comment || !slotCount || *slotCount < 0) return result;
    // A record with more slots than this program knows is refused rather than cut short. One with
    // fewer is accepted, and the slots it lacks keep the values of a new Curve.
    if (*slotCount > kSlotCount) {
        result.status = RecordStatus::Incompatible;
        return result;
    }
    if (!r.Has(static_cast<size_t>(*slotCount) * 4)) return result;

    auto curve = std::make_unique<Curve>(1);
    curve->SetName(Cp1250ToUtf8(rawName));
    curve->SetComment(Cp1250ToUtf8(*comment));
    for (int s = 0; s < *slotCount; ++s) curve->SetParam(s, *r.Read<int32_t>());

    // The point count comes from the slots, so it is checked against what the record holds
    // before it sizes anything.
    const int32_t pointCount = curve->GetParam(slot::PointCount);
    // Dividing avoids an overflowing product: 100 remaining bytes hold 100 / 24 = 4 points, so a
    // count of 5 is refused.
    if (pointCount < 0 || r.Remaining() / kPointBytes < static_cast<size_t>(pointCount))
        return result;
    const int capacity = pointCount + kSparePointCapacity;
    // Without a pool the empty PointMemory makes the curve use memory of its own, the same answer
    // the pool gives when it declines.
    const Curve::PointColumns columns = curve->StartPoints(
        pointCount, capacity,
        pool != nullptr ? pool->Take(static_cast<size_t>(capacity)) : PointMemory{});
    // SplitPoints works on the bytes at the reader's position without moving it, so the Skip that
    // follows is needed to reach the raw data.
    SplitPoints(r.Here(), columns);
    r.Skip(kPointBytes * static_cast<size_t>(pointCount));

    const int32_t rawFlag = curve->GetParam(slot::RawDataFlag);
    if (rawFlag != 0) {
        const auto rawCount = r.Read<int32_t>();
        if (!rawCount || *rawCount < 0 || r.Remaining() / 4 < static_cast<size_t>(*rawCount))
            return result;
        if (*rawCount == 0) {
            // With no raw values the flag is dropped, so a later save writes no raw section for
            // this curve.
            curve->SetParam(slot::RawDataFlag, 0);
        } else {
            // The count was checked against the bytes left in the record, so the loop can load
            // floats directly from the reader's position.
            curve->PrepareRaw(*rawCount, rawFlag);
            for (int32_t k = 0; k < *rawCount; ++k) {
                curve->AddRaw(bytes::Load<float>(r.Here()));
                r.Skip(4);
            }
        }
    }
    result.status = RecordStatus::Ok;
    result.curve = std::move(curve);
    return result;
}

CurveReadResult ReadVoltCurve(std::span<const uint8_t> file, const std::string& name,
                              const std::string& path, CurveStore& store) {
    const FileIndex index = ReadVoltIndex(file);
    if (index.fileCurveCount <= 0) return {read_code::NoRecords};
    for (size_t k = 0; k < index.entries.size(); ++k) {
        // The comparison is exact on the UTF-8 names, unlike the .vol lookup, which ignores case.
        // Among duplicates the first entry wins.
        if (index.entries[k].name == name)
            return ReadVoltEntry(file, index, static_cast<int>(k), path, store);
    }
    // In a damaged index the wanted record may lie beyond the point where the walk stopped, so its
    // absence is not reported as NotFound.
    return {index.damaged ? read_code::Damaged : read_code::NotFound};
}

CurveReadResult ReadVoltEntry(std::span<const uint8_t> file, const FileIndex& index, int entry,
                              const std::string& path, CurveStore& store) {
    if (index.fileCurveCount <= 0) return {read_code::NoRecords};
    if (entry < 0 || entry >= static_cast<int>(index.entries.size())) return {read_code::Damaged};
    const auto offset = static_cast<size_t>(index.entries[static_cast<size_t>(entry)].position);
    // The index supplies just the offset; ReadVoltRecord checks the head again against these
    // bytes.
    return AddToStore(ReadVoltRecord(file, offset), path, store);
}

// The span must begin at the record's length field, since the record is read at offset 0.
CurveReadResult ReadVoltRecordInto(std::span<const uint8_t> record, const std::string& path,
                                   CurveStore& store, PointMemoryPool* pool) {
    return AddToStore(ReadVoltRecord(record, 0, pool), path, store);
}

int64_t VoltRecordLength(const Curve& curve, const std::string& nameBytes) {
    const std::string comment = Utf8ToCp1250(curve.GetComment());
    // Mirrors the field order of AppendVoltRecord: length, name and NUL, comment and NUL, slot
    // count, slots, points. A 5-byte name, an empty comment and 10 points take 4 + 5 + 1 + 0 + 1 +
    // 4 + 240 = 255 bytes plus the slots. The sum is 64-bit so that a caller can notice a record
    // too long for the int32 field.
    int64_t length = 4 + static_cast<int64_t>(nameBytes.size()) + 1 +
                     static_cast<int64_t>(comment.size()) + 1 + 4 + 4 * kVoltSlotCount +
                     static_cast<int64_t>(kPointBytes) * curve.GetCount();
    // The raw section has a count of its own: 100 values add 404 bytes.
    if (curve.GetParam(slot::RawDataFlag) != 0) length += 4 + 4 * int64_t{curve.GetRawCount()};
    return length;
}

namespace {

// Stores little-endian values at a cursor into a buffer sized beforehand.
struct Cursor {
    // Nothing checks the end of the buffer, and growing the vector would leave this pointer
    // dangling, so the full size must be set before the cursor is made.
    uint8_t* p;
    template <typename T>
    void Put(T value) {
        bytes::Store(p, value);
        p += sizeof(T);
    }
    void PutCString(const std::string& text) {
        std::memcpy(p, text.data(), text.size());
        p += text.size();
        *p++ = 0;
    }
};

}  // namespace

// The record goes after whatever out already holds, so several can be gathered in one buffer. The
// caller must have made sure that the length fits an int32, as the append planning does, because
// it is narrowed here.
void AppendVoltRecord(std::vector<uint8_t>& out, const Curve& curve, const std::string& nameBytes) {
    const int64_t length = VoltRecordLength(curve, nameBytes);
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(length));
    Cursor c{out.data() + start};
    c.Put<int32_t>(static_cast<int32_t>(length));
    c.PutCString(nameBytes);
    c.PutCString(Utf8ToCp1250(curve.GetComment()));
    c.Put<int32_t>(kVoltSlotCount);
    for (int s = 0; s < kVoltSlotCount; ++s) c.Put<int32_t>(curve.GetParam(s));
    const CurvePoints& pts = curve.Points();
    for (int k = 0; k < curve.GetCount(); ++k) {
        const auto i = static_cast<size_t>(k);
        c.Put<double>(pts.time[i]);
        c.Put<double>(pts.potential[i]);
        c.Put<double>(pts.current[i]);
    }
    // Must test the same flag as VoltRecordLength; otherwise the bytes written would not match the
    // size reserved.
    if (curve.GetParam(slot::RawDataFlag) != 0) {
        c.Put<int32_t>(curve.GetRawCount());
        for (int k = 0; k < curve.GetRawCount(); ++k) c.Put<float>(pts.raw[static_cast<size_t>(k)]);
    }
}

// Returns the offset just past the last counted record, or -1 when the chain breaks or a word
// cannot be read. With two records of 1000 and 1500 bytes pos goes 4, 1004, 2504. Bytes beyond
// that are not an error here.
int64_t WalkVoltRecords(int64_t size, const VoltWordReader& readWord) {
    int32_t count = 0;
    if (size < 4 || !readWord(0, count) || count < 0) return -1;
    int64_t pos = 4;
    for (int32_t k = 0; k < count; ++k) {
        int32_t length = 0;
        // The size test comes first, so readWord is not asked for a word that crosses the end of
        // the file.
        if (size - pos < 4 || !readWord(pos, length)) return -1;
        if (length < kMinVoltRecordLength || length > size - pos) return -1;
        pos += length;
    }
    return pos;
}

bool CheckVoltFile(int64_t size, const VoltWordReader& readWord) {
    int32_t count = 0;
    // Stricter than the walk alone: at least one record must be counted, and trailing bytes make
    // the check fail. Testing the size first also keeps the read at offset 0 in range.
    return size >= 240 && readWord(0, count) && count >= 1 &&
           WalkVoltRecords(size, readWord) == size;
}

namespace {

// Words of a file in memory; the walk never asks beyond its size.
VoltWordReader WordsOf(std::span<const uint8_t> file) {
    // The lambda copies the span, not the bytes, so the buffer must outlive the reader. It does no
    // range check of its own and relies on its callers testing the size first.
    return [file](int64_t offset, int32_t& word) {
        word = bytes::Load<int32_t>(file.data() + offset);
        return true;
    };
}

}  // namespace

int64_t WalkVoltRecords(std::span<const uint8_t> file) {
    return WalkVoltRecords(static_cast<int64_t>(file.size()), WordsOf(file));
}

bool CheckVoltBytes(std::span<const uint8_t> file) {
    return CheckVoltFile(static_cast<int64_t>(file.size()), WordsOf(file));
}

}  // namespace quorvel
