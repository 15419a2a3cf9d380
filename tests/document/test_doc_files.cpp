// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "core/curve_params.h"
#include "document/cquorvel_doc.h"
#include "document/scripted_operator.h"
#include "files/file_builder.h"

namespace quorvel {
namespace {

using Messages = std::vector<std::string>;

// Checks loading, appending, saving, raw export and parameter files through the document's file
// commands. Each test works in its own temporary folder, puts small curves into the store, and
// compares the files written with the messages the scripted operator recorded. Files to be read
// are built byte by byte with the helpers from the test namespace, which allows damaged ones.
// Chosen file names are taken from the operator's queue in order, and the selection in the store
// decides which curves a command handles.
class DocFiles : public ::testing::Test {
  protected:
    Curve& Add(const std::string& name, int points = 2) {
        Curve& curve = *doc.Store().At(doc.Store().AddNew(points + 1));
        curve.SetName(name);
        curve.SetParam(slot::PointCount, points);
        for (int k = 0; k < points; ++k) curve.AddPoint(k * 10.0, k * 5.0, k + 0.5);
        return curve;
    }
    std::string Path(const std::string& leaf) const { return (dir / leaf).string(); }
    std::vector<std::string> NamesIn(const std::string& path) {
        const auto rows = doc.Files().CurvePreview(path);
        if (!rows) return {};
        return {rows->begin() + 1, rows->end()};
    }

    test::TempDir dir;
    test::ScriptedOperator op;
    CQuorvelDoc doc{op};
};

TEST_F(DocFiles, LoadReportsEachFailureWithItsMessages) {
    test::VoltRecordFields wide;
    wide.slotCount = 65;
    test::VoltRecordFields cut;
    // Two faulty records: the first file declares 65 slots and is refused as incompatible, the
    // second gives a record 100 points and fails while being read.
    cut.params[slot::PointCount] = 100;
    test::WriteFile(dir / "wide.volt", test::VoltFile({test::VoltRecord(wide)}));
    test::WriteFile(dir / "cut.volt",
                    test::VoltFile({test::VoltRecord({}), test::VoltRecord(cut)}));
    test::WriteFile(dir / "empty.volt", test::VoltFile({}));
    struct Case {
        const char* file;
        bool ok;
        Messages messages;
        int curves;
    } cases[] = {
        {"missing.volt", false, {"Plik nie zawiera danych"}, 0},
        {"wide.volt",
         false,
         {"Krzywa niekompatybilna z tą wersją Quorvel", "Błąd odczytu krzywej z pliku"},
         0},
        {"cut.volt", false, {"Błąd odczytu krzywej z pliku"}, 1},
        {"empty.volt", true, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        op.messages.clear();
        // Curves from the previous case would otherwise be counted again.
        doc.Store().RemoveAll();
        EXPECT_EQ(doc.Files().LoadAllFromFile(Path(c.file)), c.ok);
        EXPECT_EQ(op.messages, c.messages);
        EXPECT_EQ(doc.Store().Count(), c.curves);
        // The working folder is taken from the path even when the load fails.
        EXPECT_EQ(doc.Files().State().workingFolder, dir.Path().string());
    }
}

TEST_F(DocFiles, LoadingCanBeUndone) {
    Add("old");
    doc.Select(0);
    test::WriteFile(dir / "two.volt", test::VoltFile({test::VoltRecord({}), test::VoltRecord({})}));
    ASSERT_TRUE(doc.Files().LoadCurveFile(Path("two.volt"), 0, CurveFileKind::Volt));
    EXPECT_EQ(doc.Store().Count(), 3);
    // A single selection moves to the last curve loaded; the two new ones are at 1 and 2.
    EXPECT_EQ(doc.Store().CurrentIndex(), 2);
    // One undo removes both loaded curves, because the file counts as a single step.
    doc.Undo();
    ASSERT_EQ(doc.Store().Count(), 1);
    EXPECT_EQ(doc.Store().At(0)->GetName(), "old");
    EXPECT_EQ(doc.Store().CurrentIndex(), 0);
}

// A window reads a large file on another thread: the read leaves the document alone, and taking
// it in gives what one load gives (all curves stay active; the last record's unit holds).
TEST_F(DocFiles, AReadTakenInLaterLoadsAsOneLoadDoes) {
    Add("old");
    doc.ActivateAll();
    test::VoltRecordFields first;
    first.params[slot::CurrentRange] = 1;
    test::VoltRecordFields last;
    last.name = "k2";
    last.params[slot::CurrentRange] = 3;
    test::WriteFile(dir / "two.volt",
                    test::VoltFile({test::VoltRecord(first), test::VoltRecord(last)}));
    // The read is a static call that gets no document, which is why it can run on another thread.
    // The two checks after it confirm that the store and the undo state are untouched.
    CurveFileContents read = FilesArea::ReadCurveFile(Path("two.volt"), 0, CurveFileKind::Volt);
    EXPECT_EQ(doc.Store().Count(), 1);
    EXPECT_FALSE(doc.Store().History().CanUndo());
    ASSERT_TRUE(doc.Files().TakeCurveFile(std::move(read)));
    ASSERT_EQ(doc.Store().Count(), 3);
    EXPECT_EQ(doc.Store().At(2)->GetName(), "k2");
    EXPECT_EQ(doc.Store().CurrentIndex(), CurveStore::AllCurves);
    // The records carry range 1 and then 3, so 3 shows that the last one decides.
    EXPECT_EQ(doc.Store().UnitCode(), 3);
    EXPECT_EQ(doc.Files().State().workingFolder, dir.Path().string());
    doc.Undo();
    EXPECT_EQ(doc.Store().Count(), 1);
}

TEST_F(DocFiles, AppendChecksWhatIsActiveAndTheIndexItIsGiven) {
    EXPECT_FALSE(doc.Files().CanSaveAs());
    // With an empty store, all active is still nothing to append, and the message is the same one
    // saving gives.
    doc.ActivateAll();
    EXPECT_FALSE(doc.Files().CanAppend());
    Add("a");
    doc.Select(CurveStore::NoCurve);
    EXPECT_FALSE(doc.Files().CanAppend());
    EXPECT_FALSE(doc.Files().CanSaveAs());
    EXPECT_EQ(op.messages, (Messages{"Brak krzywej / krzywych", "Brak krzywej / krzywych",
                                     "Brak krzywych do dołączenia", "Brak krzywej aktywnej"}));
    op.messages.clear();
    // The store holds one curve, so index 1 is just past the end. The call returns 0 and does not
    // create the file.
    EXPECT_EQ(doc.Files().AppendToVolt(Path("x.volt"), 1), 0);
    EXPECT_EQ(op.messages, Messages{"Niepoprawna liczba krzywych do zapisu."});
    EXPECT_FALSE(std::filesystem::exists(dir / "x.volt"));
}

TEST_F(DocFiles, AppendCommandAddsTheExtensionAndRecordsNameAndFile) {
    Add("abc");
    Add("ABC");
    doc.Select(0);
    // The first choice has no ending and the second has one, yet both lead to seria.volt, so the
    // second command appends to what the first wrote.
    op.files = {Path("seria"), Path("seria.volt")};
    doc.Files().AppendCommand();  // the first curve of the store, appended as it is
    doc.ActivateAll();
    doc.Files().AppendCommand();
    EXPECT_EQ(op.messages, Messages{});
    // Names in a file must differ even when case is ignored. abc is already there and becomes
    // abc00; ABC clashes with it too, and as 00 is taken it becomes ABC01.
    EXPECT_EQ(NamesIn(Path("seria.volt")), (std::vector<std::string>{"abc", "abc00", "ABC01"}));
    EXPECT_EQ(doc.Files().State().appendName, "ABC01");
    EXPECT_EQ(doc.Files().State().lastCurveFile, Path("seria.volt"));
    // The new name is also given to the curve in the store, not just to the record in the file.
    EXPECT_EQ(doc.Store().At(1)->GetName(), "ABC01");
    EXPECT_EQ(op.fileFilters[0], "Pliki Quorvel (*.volt)|*.volt||");
}

TEST_F(DocFiles, AppendFailureShowsTheWriteError) {
    Add("a");
    doc.Select(0);
    // A directory cannot be opened for writing, so this forces a write failure whatever rights the
    // test runs with. The result is -1, distinct from the 0 for a wrong index.
    std::filesystem::create_directory(dir / "f.volt");
    EXPECT_EQ(doc.Files().AppendToVolt(Path("f.volt"), 0), -1);
    EXPECT_EQ(op.messages, Messages{"Błąd podczas zapisu krzywej do pliku"});
}

TEST_F(DocFiles, SaveAsPicksTheFormatAndTheEnding) {
    Add("k1").SetParam(slot::CurrentRange, 5);
    doc.Select(0);
    struct Case {
        std::string chosen;
        SaveFormat format;
        // An ending already present is kept, also in capitals. Text still adds .txt to a.Txt,
        // while Volt accepts the mixed case of d.Volt.
        std::string written;
    } cases[] = {
        {"wyniki", SaveFormat::Csv, "wyniki.csv"}, {"wyniki.csv", SaveFormat::Csv, "wyniki.csv"},
        {"W.CSV", SaveFormat::Csv, "W.CSV"},       {"a.Txt", SaveFormat::Text, "a.Txt.txt"},
        {"b.TXT", SaveFormat::Text, "b.TXT"},      {"c", SaveFormat::Volt, "c.volt"},
        {"d.Volt", SaveFormat::Volt, "d.Volt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        doc.Files().SaveAs(Path(c.chosen), c.format);
        EXPECT_TRUE(std::filesystem::exists(dir / c.written));
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "wyniki.csv.csv"));
    EXPECT_FALSE(std::filesystem::exists(dir / "a.Txt"));
    // The first line holds the potentials of both points and the second their currents, with no
    // line break at the end.
    EXPECT_EQ(test::ReadText(dir / "wyniki.csv"), "0.0,5.0\r\n0.5000,1.5000");
    EXPECT_EQ(op.messages, Messages{});
}

TEST_F(DocFiles, SaveAsVoltReplacesTheFileAndAFailedSaveKeepsIt) {
    test::WriteFile(dir / "s.volt", test::VoltFile({test::VoltRecord({}), test::VoltRecord({})}));
    Add("k1");
    Add("K1");
    doc.ActivateAll();
    doc.Files().SaveAs(Path("s.volt"), SaveFormat::Volt);
    // The two records that were in the file are gone. K1 clashes with k1 once case is ignored, so
    // it gets 00 appended and becomes K100.
    EXPECT_EQ(NamesIn(Path("s.volt")), (std::vector<std::string>{"k1", "K100"}));

    const auto before = test::ReadFile(dir / "s.volt");
    {
        // Another program holds the file's lock for longer than a save waits.
        const int holder = ::open(Path("s.volt").c_str(), O_RDONLY);
        // A flock lock belongs to the open file description, so one taken through this separate
        // open blocks the save even though both run in the same process.
        ASSERT_EQ(::flock(holder, LOCK_EX), 0);
        doc.Files().SaveAs(Path("s.volt"), SaveFormat::Volt);
        ::close(holder);
    }
    EXPECT_EQ(op.messages, Messages{"Błąd podczas zapisu krzywej do pliku\nPlik jest właśnie "
                                    "zapisywany przez inny program. Spróbuj ponownie za chwilę."});
    EXPECT_EQ(test::ReadFile(dir / "s.volt"), before);

    op.messages.clear();
    // The folder does not exist, so the save fails on opening and shows a different text from the
    // one for a locked file.
    doc.Files().SaveAs(Path("none/s.volt"), SaveFormat::Volt);
    EXPECT_EQ(op.messages, Messages{"Błąd podczas otwierania pliku"});
}

TEST_F(DocFiles, RawExportStopsAtTheFirstCurveThatCannotBeExported) {
    Curve& a = Add("a");
    a.PrepareRaw(2, 1);
    a.AddRaw(1.0F);
    Add("b");
    Curve& c = Add("c");
    c.PrepareRaw(1, 1);
    c.AddRaw(2.0F);
    // The export path is built from the curve's file name, an underscore, its own name and .txt;
    // m.volt itself does not have to exist.
    for (int k = 0; k < 3; ++k) doc.Store().At(k)->SetFileName(Path("m.volt"));

    doc.Files().ExportRawSamplesCommand();
    EXPECT_EQ(op.messages, Messages{"Brak krzywej / krzywych aktywnych"});
    op.messages.clear();
    doc.ActivateAll();
    doc.Files().ExportRawSamplesCommand();
    // Curve b has no raw samples and ends the run: a, before it, is already written, and c, after
    // it, is not.
    EXPECT_EQ(op.messages, Messages{"Krzywa nie posiada danych dla 1 ms"});
    EXPECT_TRUE(std::filesystem::exists(dir / "m.volt_a.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "m.volt_c.txt"));

    op.messages.clear();
    doc.Select(2);
    doc.Files().ExportRawSamplesCommand();
    // The second export finds the file from the first and refuses to overwrite it.
    doc.Files().ExportRawSamplesCommand();
    EXPECT_EQ(op.messages,
              (Messages{"Wyeksportowano pomyślnie",
                        "Plik " + Path("m.volt_c.txt") + " istnieje, nie można eksportować"}));
    // Only the success is a report; the refusal is a warning.
    EXPECT_EQ(op.informations, Messages{"Wyeksportowano pomyślnie"});
}

TEST_F(DocFiles, ParameterFilesCarryTheMarkerAndThePulseSlots) {
    CurveParams pulse{};
    // Every slot gets a different value, so a shifted or skipped slot would be noticed.
    for (int s = 0; s < kSlotCount; ++s) pulse[size_t(s)] = 100 + s;
    ASSERT_TRUE(doc.Files().SaveParameters(Path("Param.CFG"), pulse));
    ASSERT_TRUE(doc.Files().SaveParameters(Path("param"), pulse));
    EXPECT_TRUE(std::filesystem::exists(dir / "Param.CFG"));
    EXPECT_TRUE(std::filesystem::exists(dir / "param.cfg"));

    test::Bytes other;
    // A parameter file is a 16-bit marker followed by 62 slots of 32 bits, 2 + 62 * 4 = 250 bytes
    // in all.
    other.I16(1999);
    for (int s = 0; s < 62; ++s) other.I32(-s);
    test::WriteFile(dir / "other.cfg", other.data);
    ASSERT_TRUE(doc.Files().ReadParameters(Path("other"), pulse));
    EXPECT_EQ(doc.Files().State().paramFileMarker, 1999);
    EXPECT_EQ(pulse[61], -61);
    EXPECT_EQ(pulse[62], 162);  // slots 62 and 63 are not in the file
    ASSERT_TRUE(doc.Files().SaveParameters(Path("again.cfg"), pulse));
    // The marker read from the file is kept in the state and written back; with another marker the
    // files would differ in their first bytes.
    EXPECT_EQ(test::ReadFile(dir / "again.cfg"), other.data);

    test::WriteFile(dir / "short.cfg", {1, 2, 3});
    EXPECT_FALSE(doc.Files().ReadParameters(Path("short.cfg"), pulse));
    EXPECT_FALSE(doc.Files().ReadParameters(Path("missing"), pulse));
    EXPECT_FALSE(doc.Files().SaveParameters(Path("none/p.cfg"), pulse));
    EXPECT_EQ(op.messages,
              (Messages{"Plik nie zawiera danych", "Próba otwarcia pliku nie powiodła się",
                        "Błąd podczas zapisu krzywej do pliku"}));
    // The failed reads and the failed save leave both the slots and the marker as they were.
    EXPECT_EQ(pulse[61], -61);
    EXPECT_EQ(doc.Files().State().paramFileMarker, 1999);
}

TEST_F(DocFiles, CopyingParametersFillsTheSetOfTheCurvesTechnique) {
    Curve& linear = Add("lin");
    linear.SetParam(slot::Technique, technique::LinearSweep);
    linear.SetParam(slot::SweepMode, 2);
    linear.SetParam(slot::Averaging, 5);
    linear.SetParam(slot::Day, 18);
    Curve& stair = Add("stair");
    stair.SetParam(slot::XRangeEnd, 77);
    CurveParams pulse{}, linearSet{};
    EXPECT_FALSE(doc.Files().CopyCurveParameters(pulse, linearSet));
    // All active is refused like none, because the parameters have to come from one curve.
    doc.ActivateAll();
    EXPECT_FALSE(doc.Files().CopyCurveParameters(pulse, linearSet));
    EXPECT_EQ(op.messages, (Messages{"Brak krzywej aktywnej", "Brak krzywej aktywnej"}));

    doc.Select(0);
    ASSERT_TRUE(doc.Files().CopyCurveParameters(pulse, linearSet));
    // The copy is not exact for a linear sweep: Averaging arrives as 0 although the curve has 5,
    // while Day is taken over unchanged.
    EXPECT_EQ(linearSet[slot::Averaging], 0);
    EXPECT_EQ(linearSet[slot::Day], 18);
    // Only the set matching the curve's technique is written; the other keeps its content.
    EXPECT_EQ(pulse, CurveParams{});
    doc.Select(1);
    ASSERT_TRUE(doc.Files().CopyCurveParameters(pulse, linearSet));
    // For the pulse set the curve's parameters are copied whole, and the linear set still holds
    // what the previous copy put there.
    EXPECT_EQ(pulse, stair.Params());
    EXPECT_EQ(linearSet[slot::Technique], technique::LinearSweep);
}

}  // namespace
}  // namespace quorvel
