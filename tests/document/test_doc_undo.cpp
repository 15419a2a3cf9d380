// SPDX-License-Identifier: GPL-3.0-or-later
// The undo history through the document's commands: several steps back and forth, the redo
// list, the step and memory bounds and the texts of the undo and redo commands.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/cquorvel_doc.h"
#include "document/scripted_operator.h"

namespace quorvel {
namespace {

constexpr int kPoints = 4;

// A document with the curves a, b and c of kPoints points, every current 1 µA.
struct Bench {
    Bench() {
        for (const char* n : {"a", "b", "c"}) {
            Curve* curve = doc.Store().At(doc.Store().AddNew(kPoints));
            curve->SetName(n);
            for (int k = 0; k < kPoints; ++k) curve->AddPoint(k, k, 1.0);
        }
    }
    // Names with the first current of each curve, then the current index: "a1 b1 c1 |0".
    std::string State() const {
        std::string text;
        const CurveStore& store = doc.Store();
        for (int i = 0; i < store.Count(); ++i)
            text += store.At(i)->GetName() + std::to_string(int(store.At(i)->GetCurrent(0))) + " ";
        return text + "|" + std::to_string(store.CurrentIndex());
    }
    // One command of a sequence: "sel N", "del", "delall", "delinactive", "ren X", "shift",
    // "undo", "redo".
    void Run(const std::string& step) {
        if (step.rfind("sel ", 0) == 0) {
            doc.Select(std::stoi(step.substr(4)));
        } else if (step == "del") {
            doc.DeleteActive();
        } else if (step == "delall") {
            op.answers.push_back(true);
            doc.DeleteAll();
        } else if (step == "delinactive") {
            op.answers.push_back(true);
            doc.DeleteInactive();
        } else if (step.rfind("ren ", 0) == 0) {
            doc.Rename(step.substr(4), "");
        } else if (step == "shift") {
            doc.Processing().ShiftActiveCurve(1.0);
        } else if (step == "undo") {
            doc.Undo();
        } else if (step == "redo") {
            doc.Redo();
        } else {
            ADD_FAILURE() << "unknown step " << step;
        }
    }
    test::ScriptedOperator op;
    CQuorvelDoc doc{op};
};

TEST(DocUndo, SequencesOfCommandsUndoAndRedoStepByStep) {
    struct Step {
        const char* command;
        const char* state;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a shift after a deletion leaves the deletion undoable",
         {{"sel 0", "a1 b1 c1 |0"},
          {"del", "b1 c1 |-1"},
          {"sel 0", "b1 c1 |0"},
          {"shift", "b2 c1 |0"},
          {"undo", "b1 c1 |0"},
          {"undo", "a1 b1 c1 |0"},
          {"undo", "a1 b1 c1 |0"},
          {"redo", "b1 c1 |0"},
          {"redo", "b2 c1 |0"},
          {"redo", "b2 c1 |0"}}},
        {"a new command after an undo drops the redo list",
         {{"sel 1", "a1 b1 c1 |1"},
          {"ren x", "a1 x1 c1 |1"},
          {"ren y", "a1 y1 c1 |1"},
          {"undo", "a1 x1 c1 |1"},
          {"shift", "a1 x2 c1 |1"},
          {"redo", "a1 x2 c1 |1"},
          {"undo", "a1 x1 c1 |1"},
          {"undo", "a1 b1 c1 |1"},
          {"redo", "a1 x1 c1 |1"}}},
        {"deletions of other and of all curves, with the selection",
         {{"sel 2", "a1 b1 c1 |2"},
          {"delinactive", "c1 |0"},
          {"delall", "|-1"},
          {"undo", "c1 |0"},
          {"undo", "a1 b1 c1 |2"},
          {"redo", "c1 |0"},
          {"redo", "|-1"}}},
        {"all curves active; the undone deletion is gone once the shifts are made",
         {{"sel -2", "a1 b1 c1 |-2"},
          {"del", "|-1"},
          {"undo", "a1 b1 c1 |-2"},
          {"sel 2", "a1 b1 c1 |2"},
          {"shift", "a1 b1 c2 |2"},
          {"redo", "a1 b1 c2 |2"},
          {"shift", "a1 b1 c3 |2"},
          {"undo", "a1 b1 c2 |2"},
          {"undo", "a1 b1 c1 |2"},
          {"undo", "a1 b1 c1 |2"},
          {"redo", "a1 b1 c2 |2"}}},
    };
    for (const Case& c : cases) {
        Bench fixture;
        for (size_t k = 0; k < c.steps.size(); ++k) {
            fixture.Run(c.steps[k].command);
            EXPECT_EQ(fixture.State(), c.steps[k].state)
                << c.what << ", step " << k << " (" << c.steps[k].command << ")";
        }
    }
}

TEST(DocUndo, TextsNameTheNextStepEachWay) {
    Bench bench;
    CQuorvelDoc& doc = bench.doc;
    auto texts = [&doc] { return doc.UndoText() + " / " + doc.RedoText(); };
    EXPECT_EQ(texts(), "Cofnij / Ponów");
    doc.Select(0);
    doc.Processing().ShiftActiveCurve(2.0);
    doc.Rename("x", "");
    EXPECT_EQ(texts(), "Cofnij: zmiana nazwy / Ponów");
    doc.Undo();
    EXPECT_EQ(texts(), "Cofnij: przesunięcie / Ponów: zmiana nazwy");
    doc.Undo();
    EXPECT_EQ(texts(), "Cofnij / Ponów: przesunięcie");
    doc.Redo();
    EXPECT_EQ(texts(), "Cofnij: przesunięcie / Ponów: zmiana nazwy");
    doc.DeleteActive();
    EXPECT_EQ(texts(), "Cofnij: usunięcie krzywej / Ponów");
}

TEST(DocUndo, KeepsTheLastTwentySteps) {
    Bench bench;
    CQuorvelDoc& doc = bench.doc;
    doc.Select(0);
    for (int k = 0; k < 25; ++k) doc.Rename("n" + std::to_string(k), "");
    EXPECT_EQ(doc.Store().History().UndoCount(), kUndoStepLimit);
    int undone = 0;
    while (doc.Store().History().CanUndo()) {
        doc.Undo();
        ++undone;
    }
    EXPECT_EQ(undone, 20);
    // The oldest steps went first: the name before the 21st rename from the end stays.
    EXPECT_EQ(doc.Store().At(0)->GetName(), "n4");
    for (int k = 0; k < 20; ++k) doc.Redo();
    EXPECT_EQ(doc.Store().At(0)->GetName(), "n24");
    EXPECT_FALSE(doc.Store().History().CanRedo());
}

// A step costs only the columns the store no longer shares with it.
TEST(DocUndoMemory, StepsCountTheColumnsTheyNoLongerShare) {
    constexpr int kBig = 10000;
    constexpr size_t kColumn = kBig * sizeof(double);
    test::ScriptedOperator op;
    CQuorvelDoc doc{op};
    Curve* curve = doc.Store().At(doc.Store().AddNew(kBig));
    for (int k = 0; k < kBig; ++k) curve->AddPoint(k, k, 0.0);
    doc.Select(0);
    doc.Store().ArmUndo("test");
    EXPECT_LT(doc.Store().UndoBytes(), kColumn / 4);  // everything shared
    doc.Processing().ShiftActiveCurve(1.0);
    const size_t one = doc.Store().UndoBytes();
    // Both steps hold the old currents, counted once; potential and time are still shared.
    EXPECT_GE(one, kColumn);
    EXPECT_LT(one, 2 * kColumn);
}

TEST(DocUndoMemory, ATinyLimitDropsTheOldestStepsButKeepsTheNewest) {
    constexpr int kBig = 10000;
    constexpr size_t kColumn = kBig * sizeof(double);
    struct Case {
        size_t limit;
        bool dropsSteps;
    };
    for (const Case c : {Case{kColumn * 7 / 2, true}, Case{kColumn * 40, false}}) {
        test::ScriptedOperator op;
        CQuorvelDoc doc{op};
        doc.Store().History().SetLimits(kUndoStepLimit, c.limit);
        Curve* curve = doc.Store().At(doc.Store().AddNew(kBig));
        for (int k = 0; k < kBig; ++k) curve->AddPoint(k, k, 0.0);
        doc.Select(0);
        for (int k = 0; k < 6; ++k) doc.Processing().ShiftActiveCurve(1.0);
        const UndoHistory& history = doc.Store().History();
        EXPECT_EQ(history.UndoCount() < 6, c.dropsSteps) << c.limit;
        EXPECT_LE(doc.Store().UndoBytes(), c.limit) << c.limit;
        // Every undo goes back exactly one shift, and what is left fits the limit.
        double expected = 6.0;
        while (history.CanUndo()) {
            doc.Undo();
            expected -= 1.0;
            EXPECT_EQ(doc.Store().At(0)->GetCurrent(0), expected) << c.limit;
            EXPECT_LE(doc.Store().UndoBytes(), c.limit) << c.limit;
        }
        EXPECT_EQ(expected > 0.0, c.dropsSteps) << c.limit;
    }
    // A limit below a single step still leaves the last command undoable.
    test::ScriptedOperator op;
    CQuorvelDoc doc{op};
    doc.Store().History().SetLimits(kUndoStepLimit, 1);
    doc.Store().At(doc.Store().AddNew(kPoints))->SetName("a");
    doc.Select(0);
    doc.Rename("b", "");
    doc.Rename("c", "");
    EXPECT_EQ(doc.Store().History().UndoCount(), 1);
    doc.Undo();
    EXPECT_EQ(doc.Store().At(0)->GetName(), "b");
}

}  // namespace
}  // namespace quorvel
