// SPDX-License-Identifier: GPL-3.0-or-later
// The listing from record headers must agree with a full read of the same file: the same
// directory, the same slots and counts, and "sound" exactly when every record reads.
#include <gtest/gtest.h>

#include "core/curve_params.h"
#include "core/curve_store.h"
#include "files/curve_file_listing.h"
#include "files/curve_file_loader.h"
#include "files/file_builder.h"
#include "files/volt_file.h"

namespace quorvel {
namespace {

using test::VoltFile;
using test::VoltRecord;
using test::VoltRecordFields;

// PointCount is left at 0, so VoltRecord fills in 3; a case that needs a wrong count sets the slot
// itself.
VoltRecordFields Curve3(const std::string& name) {
    VoltRecordFields fields;
    fields.name = name;
    fields.comment = "opis";
    fields.params[slot::Technique] = 2;
    fields.points = {{0, -100, 1.5}, {40, -99, 2.0}, {80, -98, 2.25}};
    return fields;
}

struct ListingCase {
    const char* label;
    std::vector<uint8_t> file;
};

// Most faulty files change one thing in a sound record. Several put a good record before or after
// it, to show how far reading gets.
std::vector<ListingCase> Cases() {
    std::vector<ListingCase> cases;
    const auto good = VoltRecord(Curve3("k1"));
    cases.push_back({"two sound records", VoltFile({good, VoltRecord(Curve3("k2"))})});
    VoltRecordFields withRaw = Curve3("raw");
    withRaw.params[slot::RawDataFlag] = 1;
    withRaw.raw = {1.0F, 2.0F, 3.0F};
    cases.push_back({"raw samples", VoltFile({good, VoltRecord(withRaw)})});
    VoltRecordFields rawPastEnd = withRaw;
    // Only three samples are written, so a fourth would be taken from the first bytes of the good
    // record that follows.
    rawPastEnd.rawCountField = 4;
    cases.push_back({"raw count past the record", VoltFile({VoltRecord(rawPastEnd), good})});
    VoltRecordFields pointsPastEnd = Curve3("p");
    // Four points need 96 bytes, but the record holds the 72 of three.
    pointsPastEnd.params[slot::PointCount] = 4;
    cases.push_back({"points past the record", VoltFile({good, VoltRecord(pointsPastEnd)})});
    VoltRecordFields wide = Curve3("wide");
    // Six zero slots follow the 64 known ones. A reader that did not skip them would start the
    // points 24 bytes too early.
    wide.slotCount = 70;
    cases.push_back({"more slots than known", VoltFile({VoltRecord(wide)})});
    VoltRecordFields negativeSlots = Curve3("neg");
    negativeSlots.slotCount = -1;
    cases.push_back({"negative slot count", VoltFile({good, VoltRecord(negativeSlots)})});
    // Name and comment with their NULs take 4502 bytes, all of them before the slot count.
    VoltRecordFields longName = Curve3(std::string(3000, 'n'));
    longName.comment = std::string(1500, 'c');
    cases.push_back({"head longer than one read", VoltFile({VoltRecord(longName), good})});
    cases.push_back({"count beyond the records", VoltFile({good}, 2)});
    auto lengthPastFile = Curve3("x");
    // The length counts its own 4 bytes. This record is one byte shorter than good, because its
    // name is, so the field points 6 bytes past the end of the file.
    lengthPastFile.lengthField = static_cast<int32_t>(good.size() + 5);
    cases.push_back({"length past the file", VoltFile({good, VoltRecord(lengthPastFile)})});
    cases.push_back({"negative count", VoltFile({}, -1)});
    cases.push_back({"no curves", VoltFile({})});
    cases.push_back({"empty file", {}});
    return cases;
}

TEST(CurveListing, AgreesWithAFullReadOfTheFile) {
    test::TempDir dir;
    for (const ListingCase& c : Cases()) {
        SCOPED_TRACE(c.label);
        const auto path = (dir / "f.volt").string();
        test::WriteFile(path, c.file);
        const std::optional<VoltListing> listing = ListVoltFile(path);
        // Damage is reported inside the listing, even for an empty file; only the missing file at
        // the end gives no listing at all.
        ASSERT_TRUE(listing.has_value());

        const FileIndex index = ReadVoltIndex(c.file);
        EXPECT_EQ(listing->index.fileCurveCount, index.fileCurveCount);
        EXPECT_EQ(listing->index.damaged, index.damaged);
        // The sizes are asserted, not just expected, because the loops below index both lists by
        // the same number.
        ASSERT_EQ(listing->index.entries.size(), index.entries.size());
        ASSERT_EQ(listing->headers.size(), index.entries.size());
        for (size_t k = 0; k < index.entries.size(); ++k) {
            EXPECT_EQ(listing->index.entries[k].name, index.entries[k].name);
            EXPECT_EQ(listing->index.entries[k].rawName, index.entries[k].rawName);
            EXPECT_EQ(listing->index.entries[k].position, index.entries[k].position);
        }

        CurveStore store;
        const LoadResult load = LoadCurveFile(path, 0, CurveFileKind::Volt, store);
        const bool everyCurveRead =
            load.status == LoadResult::Status::Done && store.Count() == index.fileCurveCount;
        // For a file without curves the left side is false whatever sound says, so its load must
        // not count as a full read either.
        EXPECT_EQ(listing->sound && index.fileCurveCount > 0, everyCurveRead);
        // Curves and headers are paired by position, so a load that skipped a bad record and went
        // on to the next would fail here.
        for (int k = 0; k < store.Count(); ++k) {
            const CurveHeader& header = listing->headers[static_cast<size_t>(k)];
            const Curve& curve = *store.At(k);
            EXPECT_EQ(header.name, curve.GetName());
            EXPECT_EQ(header.comment, curve.GetComment());
            EXPECT_EQ(header.params, curve.Params());
            EXPECT_EQ(header.pointCount, curve.GetCount());
            EXPECT_EQ(header.rawCount, curve.GetRawCount());
        }
        // The plain index of the file must find as many entries too, for damaged files as well.
        EXPECT_EQ(ReadCurveFileIndex(path, CurveFileKind::Volt)->entries.size(),
                  index.entries.size());
    }
    EXPECT_FALSE(ListVoltFile((dir / "missing.volt").string()).has_value());
}

}  // namespace
}  // namespace quorvel
