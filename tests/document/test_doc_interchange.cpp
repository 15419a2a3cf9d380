// SPDX-License-Identifier: GPL-3.0-or-later
// Data packages, text import and the automatic evaluation through the document.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "calibration/calibration_file.h"
#include "core/curve_params.h"
#include "document/cquorvel_doc.h"
#include "document/doc_evaluation.h"
#include "document/doc_interchange.h"
#include "document/scripted_operator.h"
#include "files/file_builder.h"

namespace quorvel {
namespace {

// Takes curves out of a document and back in by three routes: data packages, plain text files, and
// the evaluation of peak heights against a calibration file. The fixture stacks a scripted
// operator that records messages, a document that uses it and an interchange that uses the
// document, with files kept in a temporary directory. Tests build curves, write or damage files,
// run a command, then compare the store and the recorded messages. The message list keeps growing
// until a test clears it, so message counts are checked after a clear or on a fresh operator.
class DocInterchangeTest : public ::testing::Test {
  protected:
    // A DP-like curve with a Gaussian peak of height h at -500 mV on a sloped line.
    Curve& AddPeakCurve(const std::string& name, double h) {
        // 301 points in 2 mV steps run from -800 to -800 + 2 * 300 = -200, matching the two
        // potential slots below; the top of the peak falls exactly on k = 150.
        constexpr int kPoints = 301;
        Curve& c = *doc.Store().At(doc.Store().AddNew(kPoints));
        c.SetName(name);
        // The comma, the quotes and the Polish letters would reveal a slip in escaping or encoding
        // when comments are compared after the round trip.
        c.SetComment("komentarz, \"ważny\"");
        c.SetParam(slot::Technique, technique::DifferentialPulse);
        c.SetParam(slot::StartPotential, -800);
        c.SetParam(slot::EndPotential, -200);
        c.SetParam(slot::PointCount, kPoints);
        c.SetParam(slot::Year, 2026);
        c.SetParam(17, -3);  // an unnamed slot travels too
        for (int k = 0; k < kPoints; ++k) {
            const double e = -800.0 + 2.0 * k;
            c.AddPoint(40.0 * k + 0.125, e,
                       0.1 + 0.0003 * e + h * std::exp(-0.5 * std::pow((e + 500) / 20, 2)));
        }
        return c;
    }
    std::string Path(const std::string& leaf) const { return (dir / leaf).string(); }
    void Write(const std::string& leaf, const std::string& text) {
        // Binary mode keeps CRLF line ends as written. The temporary stream closes at the end of
        // the statement, so the file is complete before a test reads it.
        std::ofstream(Path(leaf), std::ios::binary) << text;
    }

    test::TempDir dir;
    // op, doc and interchange are each built from the one before, so their order of declaration
    // matters.
    test::ScriptedOperator op;
    CQuorvelDoc doc{op};
    DocInterchange interchange{doc};
};

TEST_F(DocInterchangeTest, CurveFileToDataPackageAndBackKeepsPointsNamesAndSlots) {
    AddPeakCurve("próbka 1", 1.0);
    AddPeakCurve("ślepa", 0.0);
    ASSERT_EQ(doc.Files().AppendToVolt(Path("in.volt"), CurveStore::AllCurves), 0);

    // The package is exported from a document that has itself read the volt file, and the
    // comparison below uses that document, so a change made by the volt format would not count as
    // a package error.
    test::ScriptedOperator op2;
    CQuorvelDoc source(op2);
    ASSERT_TRUE(source.Files().LoadAllFromFile(Path("in.volt")));
    source.ActivateAll();
    DocInterchange out(source);
    ASSERT_TRUE(out.ExportDataPackage(Path("pkg")));

    test::ScriptedOperator op3;
    CQuorvelDoc target(op3);
    DocInterchange in(target);
    ASSERT_TRUE(in.ImportDataPackage(Path("pkg")));
    EXPECT_TRUE(op3.messages.empty());
    ASSERT_EQ(target.Store().Count(), 2);
    for (int k = 0; k < 2; ++k) {
        const Curve& a = *source.Store().At(k);
        const Curve& b = *target.Store().At(k);
        EXPECT_EQ(b.GetName(), a.GetName());
        EXPECT_EQ(b.GetComment(), a.GetComment());
        EXPECT_EQ(b.GetFileName(), a.GetFileName());
        // The slots are compared as a whole, which covers the unnamed slot 17, and the doubles
        // below must match exactly, without a tolerance.
        EXPECT_EQ(b.Params(), a.Params());
        EXPECT_EQ(b.CopyTimes(), a.CopyTimes());
        EXPECT_EQ(b.CopyPotentials(), a.CopyPotentials());
        EXPECT_EQ(b.CopyCurrents(), a.CopyCurrents());
    }
    // The import is one undo step.
    target.Undo();
    EXPECT_EQ(target.Store().Count(), 0);
}

TEST_F(DocInterchangeTest, DamagedPackagesAreRefusedWithoutTouchingTheStore) {
    AddPeakCurve("a", 1.0);
    doc.Store().SelectCurve(0);
    ASSERT_TRUE(interchange.ExportDataPackage(Path("pkg")));
    const std::string descriptor = Path("pkg/datapackage.json");
    std::ifstream f(descriptor);
    // The intact text is kept so that a case starts from a good descriptor and carries a single
    // fault.
    const std::string good((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    struct Case {
        std::string from, to, message;
    };
    // In order: a path leading out of the package, a file that does not exist, a renamed resources
    // key, and a fractional value for an integer slot.
    const Case cases[] = {
        {"\"01_a.csv\"", "\"../01_a.csv\"", "Niepoprawny pakiet danych"},
        {"\"01_a.csv\"", "\"missing.csv\"", "Próba otwarcia pliku nie powiodła się"},
        {"\"resources\"", "\"zasoby\"", "Niepoprawny pakiet danych"},
        {"\"Technique\": 2", "\"Technique\": 2.5", "Niepoprawny pakiet danych"},
    };
    for (const Case& c : cases) {
        std::string text = good;
        // If the pattern were absent, find would give npos and replace would throw, so a changed
        // export format cannot let a case run on an undamaged descriptor.
        text.replace(text.find(c.from), c.from.size(), c.to);
        Write("pkg/datapackage.json", text);
        op.messages.clear();
        EXPECT_FALSE(interchange.ImportDataPackage(Path("pkg"))) << c.to;
        ASSERT_EQ(op.messages.size(), 1u) << c.to;
        // rfind at position 0 is a prefix test, so the message may go on with details.
        EXPECT_EQ(op.messages[0].rfind(c.message, 0), 0u) << op.messages[0];
        EXPECT_EQ(doc.Store().Count(), 1);
    }
    Write("pkg/datapackage.json", good);
    Write("pkg/01_a.csv", "time / ms,potential / mV,current / µA\n0,1,2\n1,2,x\n");
    op.messages.clear();
    EXPECT_FALSE(interchange.ImportDataPackage(Path("pkg/datapackage.json")));
    ASSERT_EQ(op.messages.size(), 1u);
    EXPECT_NE(op.messages[0].find("linia 3"), std::string::npos) << op.messages[0];
}

TEST_F(DocInterchangeTest, TextFileBecomesACurveWithTheConfirmedParameters) {
    // Semicolons separate the columns, commas are decimal marks and the blank line is skipped,
    // which leaves three points.
    Write("c.csv", "potencjał;prąd\r\n-500,5;0,25\r\n-499,5;0,5\r\n\r\n-498,5;1,5\r\n");
    const auto read = interchange.ReadTextFile(Path("c.csv"));
    ASSERT_TRUE(read);
    interchange.AddTextCurve(*read, {"import", "z pliku", technique::SquareWave});
    ASSERT_EQ(doc.Store().Count(), 1);
    const Curve& c = *doc.Store().Current();
    EXPECT_EQ(c.GetName(), "import");
    EXPECT_EQ(c.GetParam(slot::Technique), technique::SquareWave);
    EXPECT_EQ(c.GetParam(slot::PointCount), 3);
    EXPECT_EQ(c.GetParam(slot::StartPotential), -501);  // -500.5 rounds away from zero
    EXPECT_EQ(c.GetParam(slot::EndPotential), -499);
    EXPECT_EQ(c.CopyCurrents(), (std::vector<double>{0.25, 0.5, 1.5}));

    Write("bad.txt", "E I\n1 2\n3 4\n5 6 7\n");
    EXPECT_FALSE(interchange.ReadTextFile(Path("bad.txt")));
    ASSERT_EQ(op.messages.size(), 1u);
    EXPECT_EQ(op.messages[0], "Linia 4: oczekiwano dwóch lub trzech liczb (potencjał, prąd)");
    EXPECT_FALSE(interchange.ReadTextFile(Path("none.txt")));
    EXPECT_EQ(op.messages.back(), "Próba otwarcia pliku nie powiodła się");
}

TEST_F(DocInterchangeTest, EvaluationOfActiveCurvesWithACalibrationFile) {
    // Standards 1 and 2 µM gave 0.8 and 1.6 µA: 0.8 µA per µM through zero.
    Calibration cal;
    cal.unit = 1;
    cal.rows[0] = {1, 0.8, 1.0, 0.0};
    cal.rows[1] = {1, 1.6, 2.0, 0.0};
    ASSERT_EQ(WriteCalibrationFile(cal, Path("pb.cal")), CalibrationStatus::Ok);

    // At 0.8 µA per µM a height of 1.2 µA gives 1.2 / 0.8 = 1.5 µM, while 0.02 µA lies under the
    // minHeight of 0.1 set below.
    AddPeakCurve("s1", 1.2);
    AddPeakCurve("s2", 0.02);
    DocEvaluation evaluation(doc);
    // The table is empty too at this point, so the message shows that active curves are checked
    // first.
    EXPECT_FALSE(evaluation.Evaluate());  // nothing active yet
    EXPECT_EQ(op.messages.back(), "Brak krzywej / krzywych aktywnych");
    doc.ActivateAll();
    EXPECT_FALSE(evaluation.Evaluate());
    EXPECT_EQ(op.messages.back(), "Tabela substancji jest pusta");

    SubstanceTable table;
    Substance pb;
    pb.name = "Pb";
    // The nominal potential is 10 mV away from the real peak, which is still found; the exported
    // row gives -500.0.
    pb.potential = -490;
    pb.halfWindow = 150;
    pb.minHeight = 0.1;
    pb.calibrationFile = "pb.cal";  // beside the table
    Substance lost = pb;
    lost.name = "Cd";
    lost.calibrationFile = "cd.cal";
    table.substances = {pb, lost};
    evaluation.SetTable(table);
    ASSERT_TRUE(evaluation.SaveTable(Path("t.qvsub")));
    // A second evaluation loads the saved table, so its rows depend on what the file holds, and
    // the bare calibration name is looked up beside that file.
    DocEvaluation again(doc);
    ASSERT_TRUE(again.LoadTable(Path("t.qvsub")));
    op.messages.clear();
    ASSERT_TRUE(again.Evaluate());
    // The missing calibration is reported once; its substance is still measured.
    ASSERT_EQ(op.messages.size(), 1u);
    EXPECT_NE(op.messages[0].find("cd.cal"), std::string::npos);
    const auto& rows = again.Rows();
    // Two curves times two substances, curve by curve: s1/Pb, s1/Cd, s2/Pb, s2/Cd.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].curveName, "s1");
    EXPECT_EQ(rows[0].substance, "Pb");
    ASSERT_TRUE(rows[0].result.hasConcentration);
    EXPECT_NEAR(rows[0].result.estimate.concentration, 1.5, 1e-4);
    EXPECT_TRUE(rows[1].result.detected);
    EXPECT_FALSE(rows[1].result.hasConcentration);
    EXPECT_FALSE(rows[2].result.detected);  // 0.02 µA is below the minimum

    ASSERT_TRUE(again.ExportCsv(Path("r.csv")));
    std::ifstream csv(Path("r.csv"));
    std::string header, first, second, third;
    std::getline(csv, header);
    std::getline(csv, first);
    std::getline(csv, second);
    std::getline(csv, third);
    EXPECT_EQ(header.rfind("Krzywa,Substancja,", 0), 0u);
    EXPECT_EQ(first.rfind("s1,Pb,-500.0,1.2000,", 0), 0u) << first;
    EXPECT_NE(first.find(",1.5000,"), std::string::npos) << first;
    // An undetected peak keeps its row, with dashes in the remaining columns.
    EXPECT_EQ(third, "s2,Pb,nie wykryto,–,–,–,–,–,–");

    // The result file just written can be opened but is of the wrong kind, which gives a different
    // message from a failed open.
    EXPECT_FALSE(again.LoadTable(Path("r.csv")));
    EXPECT_EQ(op.messages.back(), "Niepoprawny plik tabeli substancji");
}

}  // namespace
}  // namespace quorvel
