// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/vol_file.h"

#include <memory>

#include "core/byte_io.h"
#include "core/curve_params.h"
#include "core/text_codec.h"

namespace quorvel {

using bytes::ByteReader;

namespace {

// Rebuilds curves from a format that stores little more than currents. ReadVolIndex reads the
// directory; ReadVolCurve finds a name in it and hands the entry to ReadVolEntry, which sums the
// preceding record sizes to locate the record. The shared slots are loaded first and the record's
// overrides laid over them, and from the result come the point count, the time step and the
// potential step that ReadBranch needs. The store is touched only after the whole record has been
// read, so a damaged one leaves it unchanged.
constexpr size_t kNameWidth = 10;
constexpr size_t kCommentWidth = 50;

// Milliseconds between two points of a legacy curve.
double TimeStep(const Curve& curve) {
    if (curve.GetParam(slot::Technique) == technique::LinearSweep)
        return MsPerPointForScanRate(curve.GetParam(slot::StepOrRate));
    // The cast comes before the addition so that the sum of two large slots cannot overflow int32.
    // A pulse of 40 and a wait of 60 give 200 ms a point.
    return 2.0 *
           (static_cast<double>(curve.GetParam(slot::PulseTime)) + curve.GetParam(slot::WaitTime));
}

// The whole-millivolt potential step (End - Start) / PointCount, truncated toward zero.
int64_t PotentialStep(const Curve& curve) {
    const int64_t n = curve.GetParam(slot::PointCount);
    if (n == 0) return 0;
    // Subtracting in 64 bits keeps extreme slot values from overflowing. From -500 to 500 in 300
    // points the step is 3, not 3.33, so the last point lies at -500 + 299 * 3 = 397, short of the
    // end potential.
    return (int64_t{curve.GetParam(slot::EndPotential)} - curve.GetParam(slot::StartPotential)) / n;
}

// The caller must have checked that n doubles remain, since the reads are dereferenced untested.
// Both branches run upward from the start potential in steps of dE; only the times differ. With n
// = 100 and step = 10 the first branch has times 0 to 990, the returning one 2000 down to 1010.
void ReadBranch(ByteReader& r, Curve& curve, int32_t n, double step, int64_t dE, bool returning) {
    const double start = curve.GetParam(slot::StartPotential);
    for (int32_t k = 0; k < n; ++k) {
        const double current = *r.Read<double>();
        const double time = returning ? (2.0 * n - k) * step : k * step;
        curve.AddPoint(time, start + static_cast<double>(k * dE), current);
    }
}

}  // namespace

FileIndex ReadVolIndex(std::span<const uint8_t> file) {
    FileIndex index;
    ByteReader r(file);
    const auto count = r.Read<int16_t>();
    if (!count) {
        // An empty file counts as having no curves, while a single byte is a cut-off count.
        index.damaged = !file.empty();
        return index;
    }
    index.fileCurveCount = *count;
    // The whole directory of 600 bytes must be present even for a small count, which lets the loop
    // dereference its reads untested.
    if (*count < 0 || *count > kVolDirectoryEntries || !r.Has(kVolDirectoryEntries * 12)) {
        index.damaged = true;
        return index;
    }
    for (int k = 0; k < *count; ++k) {
        FileIndexEntry entry;
        entry.rawName = *r.ReadFixedText(kNameWidth);
        entry.name = Cp1250ToUtf8(entry.rawName);
        entry.position = *r.Read<int16_t>();
        // Later records are located by adding up the sizes before them, so nothing after a
        // negative size can be placed. The entries before it stay usable.
        if (entry.position < 0) {
            index.damaged = true;
            break;
        }
        index.entries.push_back(std::move(entry));
    }
    return index;
}

CurveReadResult ReadVolCurve(std::span<const uint8_t> file, const std::string& name,
                             const std::string& path, CurveStore& store) {
    const FileIndex index = ReadVolIndex(file);
    if (index.fileCurveCount <= 0) return {read_code::NoRecords};
    // Both sides are compared as folded Windows-1250 bytes, so the UTF-8 name is converted first.
    const std::string wanted = FoldCaseCp1250(Utf8ToCp1250(name));
    for (size_t k = 0; k < index.entries.size(); ++k) {
        if (FoldCaseCp1250(index.entries[k].rawName) == wanted)
            return ReadVolEntry(file, index, static_cast<int>(k), path, store);
    }
    return {index.damaged ? read_code::Damaged : read_code::NotFound};
}

CurveReadResult ReadVolEntry(std::span<const uint8_t> file, const FileIndex& index, int entry,
                             const std::string& path, CurveStore& store) {
    if (index.fileCurveCount <= 0) return {read_code::NoRecords};
    if (entry < 0 || entry >= static_cast<int>(index.entries.size()) ||
        file.size() < kVolRecordsOffset)
        return {read_code::Damaged};

    size_t offset = kVolRecordsOffset;
    for (int k = 0; k < entry; ++k)
        offset += static_cast<size_t>(index.entries[static_cast<size_t>(k)].position);
    const auto size = static_cast<size_t>(index.entries[static_cast<size_t>(entry)].position);
    // Written as a subtraction after the first test, so neither side can wrap around.
    if (offset > file.size() || size > file.size() - offset) return {read_code::Damaged};

    // The point count is not known until the slots are read, so the curve starts with a token
    // capacity and is resized by ResetPoints.
    auto first = std::make_unique<Curve>(1);
    ByteReader shared(file, kVolSharedSlotsOffset);
    for (int s = 0; s < kVolSharedSlots; ++s) first->SetParam(s, *shared.Read<int32_t>());

    // Bounding the reader to this record keeps a wrong count from reaching into the next one.
    ByteReader r(file, offset, offset + size);
    const bool headOk = r.Skip(2);
    const auto curveName = r.ReadFixedText(kNameWidth);
    const auto comment = r.ReadFixedText(kCommentWidth);
    const auto overrides = r.Read<int16_t>();
    // An override takes 6 bytes, an int16 slot number and an int32 value; checking them together
    // makes the reads in the loop below succeed.
    if (!headOk || !curveName || !comment || !overrides || *overrides < 0 ||
        !r.Has(static_cast<size_t>(*overrides) * 6))
        return {read_code::Damaged};
    first->SetName(Cp1250ToUtf8(*curveName));
    first->SetComment(Cp1250ToUtf8(*comment));
    for (int k = 0; k < *overrides; ++k) {
        const int16_t slotNumber = *r.Read<int16_t>();
        const int32_t value = *r.Read<int32_t>();
        if (slotNumber >= 0 && slotNumber < kSlotCount) first->SetParam(slotNumber, value);
    }

    const int32_t n = first->GetParam(slot::PointCount);
    const bool cyclic = first->GetParam(slot::SweepMode) >= 1;
    const size_t branches = cyclic ? 2 : 1;
    // Dividing avoids overflow in the size. A cyclic record with 1600 bytes left holds at most
    // 1600 / 16 = 100 points a branch.
    if (n < 0 || r.Remaining() / (8 * branches) < static_cast<size_t>(n))
        return {read_code::Damaged};

    first->ResetPoints(n);
    // Cleared whatever the file's slots say: no raw values are read here, and a set RawDataFlag
    // would make the .volt writer add a raw section.
    first->SetParam(slot::ChannelMask, 0);
    first->SetParam(slot::RawDataFlag, 0);
    first->SetParam(slot::ProgramFlag, 0);
    const double step = TimeStep(*first);
    const int64_t dE = PotentialStep(*first);
    ReadBranch(r, *first, n, step, dE, false);
    first->SetFileName(path);

    std::unique_ptr<Curve> second;
    if (cyclic) {
        // Sized by the N points the record holds, whatever the shared block says.
        second = std::make_unique<Curve>(n);
        second->SetName(first->GetName());
        second->SetComment(first->GetComment());
        second->SetFileName(path);
        for (int s = 0; s < kVolSharedSlots; ++s) second->SetParam(s, first->GetParam(s));
        ReadBranch(r, *second, n, step, dE, true);
    }

    CurveReadResult result;
    // The unit code is taken from first before the move below gives the curve away.
    store.SetUnitCode(
        UnitCodeFor(first->GetParam(slot::CurrentRange), first->GetParam(slot::Electrode)));
    result.first = store.AddExisting(std::move(first));
    result.code = 1;
    if (second) {
        result.second = store.AddExisting(std::move(second));
        result.code = 2;
    }
    return result;
}

}  // namespace quorvel
