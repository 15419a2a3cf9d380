// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "analyzer/fake_transport.h"
#include "document/cquorvel_doc.h"
#include "document/scripted_operator.h"
#include "files/curve_file_loader.h"
#include "files/measurement_journal.h"
#include "files/volt_append.h"

namespace quorvel {
namespace {

// Exercises the measurement journal from its raw bytes up to the recovery dialog, with a folder on
// disk as the state that passes between objects. The lower tests write a small journal with
// JournalWriter and read it back whole, cut short or damaged. The upper ones drive a document
// through a fake transport, drop it or end its run, and look at which journal files remain.
// Recovery needs that order: the first document must be gone before a second one on the same
// folder calls OfferRecovery. Folder names carry the process id and the test name, so parallel
// runs do not meet.
std::filesystem::path FreshDir() {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("qv_journal_" + std::to_string(::getpid()) + "_" +
                      testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> JournalsIn(const std::filesystem::path& dir) {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".qvj") found.push_back(e.path().string());
    return found;
}

TEST(Journal, DataFolderFollowsTheDesktopSettingsRule) {
    EXPECT_EQ(UserDataFolder("/x/data", "/home/a"), "/x/data/Quorvel/Quorvel");
    EXPECT_EQ(UserDataFolder(nullptr, "/home/a"), "/home/a/.local/share/Quorvel/Quorvel");
    // A relative or empty XDG_DATA_HOME is ignored, as the desktop's settings ignore it.
    EXPECT_EQ(UserDataFolder("", "/home/a"), "/home/a/.local/share/Quorvel/Quorvel");
    EXPECT_EQ(UserDataFolder("rel", "/home/a"), "/home/a/.local/share/Quorvel/Quorvel");
    // With neither variable set there is no base folder, and the result is empty rather than a
    // path relative to the working directory.
    EXPECT_EQ(UserDataFolder(nullptr, nullptr), "");
}

// A journal of two curves; the second curve's point 1 is written twice (a point redone).
std::string WriteSample(const std::filesystem::path& dir) {
    JournalWriter w;
    const std::string path = NewJournalPath(dir.string());
    EXPECT_TRUE(w.Open(path));
    CurveParams a{};
    a[slot::PointCount] = 3;
    CurveParams b{};
    b[slot::PointCount] = 2;
    b[slot::Technique] = 7;
    w.AddCurve(0, a);
    w.AddCurve(1, b);
    // The last three arguments are time, potential and current, so curve 0 holds (0, -100, 0),
    // (10, -99, 0.5) and (20, -98, 1).
    for (int i = 0; i < 3; ++i) w.AddPoint(0, i, i * 10.0, -100.0 + i, 0.5 * i);
    w.AddPoint(1, 0, 1.0, 2.0, 3.0);
    w.AddPoint(1, 1, 4.0, 5.0, 6.0);
    // The journal grows by a sixth point record here, but the reader lets the later record replace
    // the earlier one: curve 1 still has two points and its second current reads 7.5.
    w.AddPoint(1, 1, 4.0, 5.0, 7.5);
    EXPECT_TRUE(w.Finish());
    return path;
}

TEST(Journal, ReadsBackWhatWasWrittenAndStopsAtATornOrDamagedTail) {
    const auto dir = FreshDir();
    const std::string path = WriteSample(dir);
    const std::vector<JournalCurve> all = ReadJournalFile(path);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].params[slot::PointCount], 3);
    EXPECT_EQ(all[1].params[slot::Technique], 7);
    EXPECT_EQ(all[0].current, (std::vector<double>{0.0, 0.5, 1.0}));
    EXPECT_EQ(all[0].time, (std::vector<double>{0.0, 10.0, 20.0}));
    EXPECT_EQ(all[0].potential, (std::vector<double>{-100.0, -99.0, -98.0}));
    EXPECT_EQ(all[1].current, (std::vector<double>{3.0, 7.5}));

    // Every cut of the file reads as a prefix of what was written, never as something else.
    const std::vector<uint8_t> bytes = Bytes(path);
    size_t lastPoints = 0;
    // The range includes both ends: n = 0 is an empty file and n = bytes.size() is the whole
    // journal.
    for (size_t n = 0; n <= bytes.size(); ++n) {
        const auto cut = ReadJournal(std::span(bytes.data(), n));
        size_t points = 0;
        for (size_t k = 0; k < cut.size(); ++k) {
            ASSERT_LE(cut[k].current.size(), all[k].current.size()) << n;
            for (size_t i = 0; i < cut[k].current.size(); ++i) {
                // A cut that falls between the two records of curve 1, point 1 still shows the
                // first value, 6.0, where the full file gives 7.5. That is a valid earlier state,
                // so it is let through.
                const bool redone = k == 1 && i == 1 && cut[k].current[i] == 6.0;
                if (!redone) {
                    ASSERT_EQ(cut[k].current[i], all[k].current[i]) << n;
                }
            }
            points += cut[k].current.size();
        }
        // The count may stand still, since a cut inside a record adds nothing and the redone point
        // replaces a value, but a longer file must not yield fewer points.
        ASSERT_GE(points, lastPoints) << n;
        lastPoints = points;
    }
    // Six point records were written, yet 3 + 2 = 5 points remain because one of them is a
    // rewrite.
    EXPECT_EQ(lastPoints, 5u);

    // A flipped byte in the third point's record keeps the two points before it.
    const size_t header = 8;
    // These sizes mirror the journal's layout, and a change of format has to be followed here, or
    // the flipped byte lands in another record.
    const size_t curveRecord = 9 + 4 + 4 * kSlotCount;
    const size_t pointRecord = 9 + 32;
    std::vector<uint8_t> flipped = bytes;
    // Both curve records come before the points, so this skips the header, two curve records and
    // two point records, then goes 20 bytes into the third point record.
    flipped[header + 2 * curveRecord + 2 * pointRecord + 20] ^= 0x40;
    const auto damaged = ReadJournal(flipped);
    ASSERT_EQ(damaged.size(), 2u);
    EXPECT_EQ(damaged[0].current.size(), 2u);
    // Reading ends at the damaged record. Curve 1 is still listed because its curve record lies
    // earlier, but its points come later in the file and are lost with the tail.
    EXPECT_TRUE(damaged[1].current.empty());
    // Not a journal at all.
    std::vector<uint8_t> foreign = bytes;
    foreign[0] = 'X';
    EXPECT_TRUE(ReadJournal(foreign).empty());
    std::filesystem::remove_all(dir);
}

TEST(Journal, LiveJournalIsNotOfferedAndRemoveDeletesIt) {
    const auto dir = FreshDir();
    JournalWriter live;
    ASSERT_TRUE(live.Open(NewJournalPath(dir.string())));
    const std::string finished = WriteSample(dir);
    // Two journals are in the folder now. The one that the live writer still holds open must be
    // left out of the list.
    EXPECT_EQ(AbandonedJournals(dir.string()), std::vector<std::string>{finished});
    live.Remove();
    EXPECT_EQ(JournalsIn(dir), std::vector<std::string>{finished});
    // A journal whose folder cannot be created is refused, and writing to it does nothing.
    std::ofstream(dir / "plik") << "x";
    JournalWriter none;
    EXPECT_FALSE(none.Open((dir / "plik" / "y.qvj").string()));
    EXPECT_FALSE(none.IsOpen());
    none.AddPoint(0, 0, 1.0, 2.0, 3.0);
    none.Flush();
    EXPECT_FALSE(none.Finish());
    std::filesystem::remove_all(dir);
}

struct RecoveryOperator : test::ScriptedOperator {
    // Fills the form with save each time, up to maxForms times; then cancels it.
    std::optional<MeasurementSave> ChooseMeasurementSave(const MeasurementSave&) override {
        // The counter also goes up on the call that cancels, so with maxForms = 2 a form that
        // keeps failing ends with forms == 3.
        if (++forms > maxForms) return std::nullopt;
        return save;
    }
    // While this is unset the operator returns nothing, which also cancels the form.
    std::optional<MeasurementSave> save;
    int forms = 0;
    int maxForms = 2;
};

// A document measuring 20 points, with its journal in a test folder.
struct MeasuringDoc {
    explicit MeasuringDoc(const std::filesystem::path& dir) : doc(op) {
        doc.AddView(&view);
        doc.Measurement().SetAnalyzerTransport(&transport);
        doc.Measurement().SetDataFolder(dir.string());
        doc.Measurement().MeasurementParams().pulse[slot::StepOrRate] = 10;
    }
    // Detaches the transport in the destructor body, before the members are destroyed, so the
    // document no longer points at it during its own teardown.
    ~MeasuringDoc() { doc.Measurement().SetAnalyzerTransport(nullptr); }
    void Measure(int points) {
        const int samples = doc.Measurement().MeasurementParams().pulse[slot::PulseTime];
        transport.Deliver(protocol::EncodeZeroLevel(0));
        for (int p = 0; p < points; ++p) {
            // One frame carries all samples of a point, and the value 100 + p makes the points'
            // currents differ, so a mixed-up order would show. The last point stays open until a
            // frame with a later index arrives, which is why tests that finish a run send an end
            // frame with index 20.
            transport.Deliver(protocol::EncodePulseSamples(
                false, p, 0, std::vector<int16_t>(samples, static_cast<int16_t>(100 + p))));
            doc.Measurement().MeasurementRepainted();
        }
    }
    RecoveryOperator op;
    View view;
    test::FakeTransport transport;
    // Declared last, so the operator, view and transport it refers to are built before it and
    // destroyed after it.
    CQuorvelDoc doc;
};

TEST(Journal, InterruptedMeasurementIsOfferedAtTheNextStart) {
    const auto dir = FreshDir();
    struct Case {
        const char* name;
        bool recover;
        bool save;
        bool journalLeft;
        int curvesInStore;
    };
    // The journal outlives the offer just in the middle case, where the recovered curve exists in
    // memory alone. Saving makes it redundant, and declining discards it.
    const Case cases[] = {
        {"recovered and saved", true, true, false, 1},
        {"recovered, form cancelled", true, false, true, 1},
        {"declined", false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> measured;
        {
            // The program dies mid-measurement: nothing ends the run.
            MeasuringDoc before(dir);
            ASSERT_TRUE(before.doc.Measurement().StartMeasurement());
            before.Measure(9);
            measured = before.doc.Measurement().Measurement().run.CurveAt(0)->CopyCurrents();
            // The copied currents are cut to the number of points measured, so that the later
            // comparison covers no unused places of the curve.
            measured.resize(static_cast<size_t>(
                before.doc.Measurement().Measurement().run.CurveAt(0)->GetCount()));
        }
        ASSERT_EQ(JournalsIn(dir).size(), 1u);
        MeasuringDoc after(dir);
        after.op.answers.push_back(c.recover);
        const std::string out = (dir / (std::string(c.name) + ".volt")).string();
        after.op.save = Operator::MeasurementSave{out, "odzysk", "", c.save};
        EXPECT_EQ(after.doc.Measurement().OfferRecovery(), c.recover);
        EXPECT_EQ(after.op.questions, std::vector<std::string>{"Odzyskać przerwany pomiar?"});
        ASSERT_EQ(after.doc.Store().Count(), c.curvesInStore);
        EXPECT_EQ(after.doc.Store().PendingCount(), 0);
        EXPECT_EQ(JournalsIn(dir).size(), c.journalLeft ? 1u : 0u);
        if (c.curvesInStore > 0) {
            const Curve& restored = *after.doc.Store().At(0);
            std::vector<double> currents = restored.CopyCurrents();
            currents.resize(static_cast<size_t>(restored.GetCount()));
            EXPECT_EQ(currents, measured);
            // The run was planned for 20 points but broke off earlier, so the restored curve's
            // planned count must be brought down to what it really holds.
            EXPECT_EQ(restored.GetParam(slot::PointCount), restored.GetCount());
            EXPECT_GT(restored.GetParam(slot::Year), 2000);
            EXPECT_EQ(restored.GetFileName(), c.save ? out : "(nie zapisano w pliku)");
        }
        if (c.save) {
            CurveStore reread;
            ASSERT_EQ(LoadCurveFile(out, 0, CurveFileKind::Volt, reread).status,
                      LoadResult::Status::Done);
            EXPECT_EQ(reread.At(0)->GetCount(), static_cast<int>(measured.size()));
        }
        // The cancelled form leaves its journal behind. Without this removal the next case would
        // find two journals and fail its check for one.
        for (const std::string& j : JournalsIn(dir)) std::filesystem::remove(j);
    }
    std::filesystem::remove_all(dir);
}

TEST(Journal, CyclicMeasurementKilledOnItsWayOutIsRestoredAsItsForwardSweep) {
    const auto dir = FreshDir();
    {
        MeasuringDoc before(dir);
        before.doc.Measurement().MeasurementParams().pulse[slot::SweepMode] = sweep::Cyclic;
        ASSERT_TRUE(before.doc.Measurement().StartMeasurement());
        ASSERT_EQ(before.doc.Measurement().Measurement().run.CurveCount(), 2);
        // The fed frames all name curve 0, so the second of the two curves gets no points.
        before.Measure(6);
    }
    MeasuringDoc after(dir);
    after.op.answers.push_back(true);
    after.op.save = Operator::MeasurementSave{(dir / "c.volt").string(), "cykl", ""};
    ASSERT_TRUE(after.doc.Measurement().OfferRecovery());
    // The return sweep measured nothing: only the forward curve is kept, under its own name.
    ASSERT_EQ(after.doc.Store().Count(), 1);
    EXPECT_EQ(after.doc.Store().At(0)->GetName(), "cykl");
    EXPECT_GT(after.doc.Store().At(0)->GetCount(), 0);
    EXPECT_TRUE(JournalsIn(dir).empty());
    std::filesystem::remove_all(dir);
}

TEST(Journal, FailedSaveKeepsTheCurvesUnsavedAndTheirJournal) {
    const auto dir = FreshDir();
    std::ofstream(dir / "plik") << "x";
    std::ofstream(dir / "uszkodzony.volt") << "ab";
    std::filesystem::create_directories(dir / "ro");
    // The targets fail in different ways: a parent that is not a folder, a name over the usual
    // 255-byte limit, and an existing file that does not hold a valid curve file.
    std::vector<std::pair<const char*, std::filesystem::path>> targets = {
        {"under a regular file", dir / "plik" / "x.volt"},
        {"name too long", dir / (std::string(300, 'n') + ".volt")},
        {"damaged target", dir / "uszkodzony.volt"},
    };
    // Root ignores permission bits and could write into the folder, so this target is added for
    // ordinary users alone.
    if (::geteuid() != 0) {
        std::filesystem::permissions(
            dir / "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        targets.emplace_back("read-only folder", dir / "ro" / "x.volt");
    }
    for (const auto& [name, target] : targets) {
        SCOPED_TRACE(name);
        MeasuringDoc m(dir);
        ASSERT_TRUE(m.doc.Measurement().StartMeasurement());
        m.Measure(20);
        m.op.answers.push_back(true);
        m.op.save = Operator::MeasurementSave{target.string(), "x", ""};
        // The form opens again after each failure; the operator cancels the third.
        m.transport.Deliver(protocol::EncodePulseSamples(true, 20, 0, {}));
        EXPECT_EQ(m.op.forms, 3);
        // Two attempts fail with one message for each, and the third form is cancelled without a
        // message.
        EXPECT_EQ(m.op.messages,
                  std::vector<std::string>(2, "Błąd podczas zapisu krzywej do pliku"));
        ASSERT_EQ(m.doc.Store().Count(), 1);
        EXPECT_EQ(m.doc.Store().At(0)->GetCount(), 20);
        EXPECT_EQ(m.doc.Store().At(0)->GetFileName(), "(nie zapisano w pliku)");
        EXPECT_EQ(JournalsIn(dir).size(), 1u);
        for (const std::string& j : JournalsIn(dir)) std::filesystem::remove(j);
    }
    std::filesystem::permissions(dir / "ro", std::filesystem::perms::owner_all);
    // A failed save must leave the existing target byte for byte as it was, neither emptied nor
    // extended.
    EXPECT_EQ(Bytes((dir / "uszkodzony.volt").string()), (std::vector<uint8_t>{'a', 'b'}));
    std::filesystem::remove_all(dir);
}

TEST(Journal, EndedMeasurementLeavesNoJournalUnlessItsCurvesAreOnlyInMemory) {
    const auto dir = FreshDir();
    struct Case {
        const char* name;
        bool saveQuestion;
        bool formConfirmed;
        size_t journals;
    };
    const Case cases[] = {
        {"saved", true, true, 0},
        {"not wanted", false, false, 0},
        {"kept unsaved", true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeasuringDoc m(dir);
        ASSERT_TRUE(m.doc.Measurement().StartMeasurement());
        m.Measure(5);
        // A second document starting meanwhile is not offered the live journal.
        {
            MeasuringDoc other(dir);
            EXPECT_FALSE(other.doc.Measurement().OfferRecovery());
            EXPECT_TRUE(other.op.questions.empty());
        }
        m.op.answers.push_back(c.saveQuestion);
        // The last field says whether the form was confirmed. With false the curves stay in the
        // store unsaved, and the journal must remain as their copy on disk.
        m.op.save = Operator::MeasurementSave{(dir / "k.volt").string(), "", "", c.formConfirmed};
        m.doc.Measurement().StopMeasurement();
        // The end frame follows the stop request, and the run is checked as ended after it. Its
        // index 20 lies past the fifth point, which was still waiting.
        m.transport.Deliver(protocol::EncodePulseSamples(true, 20, 0, {}));
        EXPECT_FALSE(m.doc.Measurement().IsMeasuring());
        EXPECT_EQ(JournalsIn(dir).size(), c.journals);
        for (const std::string& j : JournalsIn(dir)) std::filesystem::remove(j);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quorvel
