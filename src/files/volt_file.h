// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/curve.h"
#include "core/curve_store.h"
#include "files/curve_file_index.h"
#include "files/point_memory_pool.h"

namespace quorvel {

// The .volt curve file: int32 recordCount, then the records back to back. A record holds its
// own byte length, the name and comment (NUL-terminated, Windows-1250), slotCount and the
// slots, PointCount points of three doubles (time ms, potential mV, current µA) and, when
// RawDataFlag is set, rawCount and the raw samples as floats (µA). All little-endian.

// The shortest record that can be walked: length, two empty strings and slotCount.
inline constexpr int64_t kMinVoltRecordLength = 10;
// The slots a record written by this program carries.
inline constexpr int32_t kVoltSlotCount = 64;

// Reads the directory: recordCount and, for each record, its name and offset.
FileIndex ReadVoltIndex(std::span<const uint8_t> file);

// Reads the record at offset into a new curve (name, comment, slots, PointCount points with
// room for 10 more, raw samples); nothing is read past the record or the file.
enum class RecordStatus { Ok, Incompatible, Damaged };
struct VoltRecord {
    RecordStatus status = RecordStatus::Damaged;
    std::unique_ptr<Curve> curve;
};
// The curve's point columns come from pool when it is given and has memory for them.
VoltRecord ReadVoltRecord(std::span<const uint8_t> file, size_t offset,
                          PointMemoryPool* pool = nullptr);
// True when the length and the name of the record at offset can be read, as the directory
// needs them.
bool VoltRecordHeadReadable(std::span<const uint8_t> file, size_t offset);

// Reads the first record whose name equals name exactly into the store; the curve's fileName
// becomes path and the store takes the curve's unit code.
CurveReadResult ReadVoltCurve(std::span<const uint8_t> file, const std::string& name,
                              const std::string& path, CurveStore& store);
// The same for entry k of an index read from the same bytes.
CurveReadResult ReadVoltEntry(std::span<const uint8_t> file, const FileIndex& index, int entry,
                              const std::string& path, CurveStore& store);
// The same for the record at the first byte of record (its bytes up to its stated length or the
// file's end), its columns from pool when given.
CurveReadResult ReadVoltRecordInto(std::span<const uint8_t> record, const std::string& path,
                                   CurveStore& store, PointMemoryPool* pool = nullptr);

// Byte length of the record of curve under the Windows-1250 name nameBytes.
int64_t VoltRecordLength(const Curve& curve, const std::string& nameBytes);
// Appends that record: the curve's count points and, with RawDataFlag, its raw samples.
void AppendVoltRecord(std::vector<uint8_t>& out, const Curve& curve, const std::string& nameBytes);

// Gives the little-endian int32 at offset of a file; false when it cannot be read. The checks
// below walk a file in memory or on disk through it.
using VoltWordReader = std::function<bool(int64_t offset, int32_t& word)>;

// Walks recordCount records from offset 4 of a file of size bytes; gives the offset after the
// last, or -1 when a word cannot be read or a length is below the minimum or passes the end.
int64_t WalkVoltRecords(int64_t size, const VoltWordReader& readWord);
int64_t WalkVoltRecords(std::span<const uint8_t> file);
// True when the file forms a whole .volt file: at least 240 bytes, recordCount >= 1, and the
// records walked by their lengths end exactly at the end.
bool CheckVoltFile(int64_t size, const VoltWordReader& readWord);
bool CheckVoltBytes(std::span<const uint8_t> file);

}  // namespace quorvel
