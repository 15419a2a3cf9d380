// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "document/cquorvel_doc.h"
#include "document/scripted_operator.h"

namespace quorvel {
namespace {

// Checks the commands that delete, rename and select curves, the single undo step behind them and
// the notices sent to views. A counting view is attached to a document holding curves a, b and c;
// the tests call commands on the document and then read the store, the operator's recorded
// messages and the view's counters. Selection is a curve index, -1 for none or -2 for all, and
// most commands branch on it.
class CountingView : public View {
  public:
    void Refresh() override { ++refreshes; }
    void AxisModeChanged(int mode, const std::string& caption) override {
        lastMode = mode;
        lastCaption = caption;
    }
    int refreshes = 0;
    int lastMode = -1;
    std::string lastCaption;
};

class DocCurves : public ::testing::Test {
  protected:
    void SetUp() override {
        doc.AddView(&view);
        // These curves go straight into the store, which neither refreshes the view nor arms undo;
        // the counts and undo checks below rely on both.
        for (const char* n : {"a", "b", "c"}) doc.Store().At(doc.Store().AddNew(2))->SetName(n);
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int i = 0; i < doc.Store().Count(); ++i) names.push_back(doc.Store().At(i)->GetName());
        return names;
    }
    test::ScriptedOperator op;
    CQuorvelDoc doc{op};
    CountingView view;
};

TEST_F(DocCurves, DeleteCommandsByCurrentCurve) {
    using V = std::vector<std::string>;
    struct Case {
        const char* what;
        int current;
        void (CQuorvelDoc::*command)();
        bool answer;
        // Names left in the store, in order, which shows both what was deleted and that the rest
        // kept its sequence.
        V remaining;
        int currentAfter;
        const char* message;
    };
    // The rows for deleting the active curves queue a No and still expect the deletion, so that
    // command must not ask first. With c current, deleting the others moves it from index 2 to 0,
    // and the selection has to follow it.
    const Case cases[] = {
        {"active, first current", 0, &CQuorvelDoc::DeleteActive, false, V{"b", "c"}, -1, nullptr},
        {"active, all active", -2, &CQuorvelDoc::DeleteActive, false, V{}, -1, nullptr},
        {"active, none current", -1, &CQuorvelDoc::DeleteActive, false, V{"a", "b", "c"}, -1,
         "Brak krzywej aktywnej"},
        {"all, yes", 1, &CQuorvelDoc::DeleteAll, true, V{}, -1, nullptr},
        {"all, no", 1, &CQuorvelDoc::DeleteAll, false, V{"a", "b", "c"}, 1, nullptr},
        {"inactive, third current", 2, &CQuorvelDoc::DeleteInactive, true, V{"c"}, 0, nullptr},
        {"inactive, all active", -2, &CQuorvelDoc::DeleteInactive, true, V{"a", "b", "c"}, -2,
         nullptr},
        {"inactive, none current", -1, &CQuorvelDoc::DeleteInactive, true, V{"a", "b", "c"}, -1,
         nullptr},
        {"inactive, no", 0, &CQuorvelDoc::DeleteInactive, false, V{"a", "b", "c"}, 0, nullptr},
    };
    for (const Case& c : cases) {
        // Each row starts from a fresh document, since the previous command has changed both the
        // curves and the selection.
        test::ScriptedOperator caseOp;
        CQuorvelDoc caseDoc(caseOp);
        for (const char* n : {"a", "b", "c"})
            caseDoc.Store().At(caseDoc.Store().AddNew(2))->SetName(n);
        caseDoc.Store().SelectCurve(c.current);
        caseOp.answers.push_back(c.answer);
        (caseDoc.*c.command)();
        V names;
        for (int i = 0; i < caseDoc.Store().Count(); ++i)
            names.push_back(caseDoc.Store().At(i)->GetName());
        EXPECT_EQ(names, c.remaining) << c.what;
        EXPECT_EQ(caseDoc.Store().CurrentIndex(), c.currentAfter) << c.what;
        if (c.message != nullptr) {
            EXPECT_EQ(caseOp.messages, std::vector<std::string>{c.message}) << c.what;
        } else {
            EXPECT_TRUE(caseOp.messages.empty()) << c.what;
        }
    }
}

TEST_F(DocCurves, DeleteAllAsksTheQuestionAndUndoRestores) {
    doc.Store().SelectCurve(1);
    op.answers.push_back(true);
    doc.DeleteAll();
    EXPECT_EQ(op.questions, std::vector<std::string>{"Czy na pewno usunąć wszystkie krzywe?"});
    EXPECT_EQ(op.questionCaptions, std::vector<std::string>{"Usuwanie krzywych"});
    EXPECT_EQ(doc.Store().Count(), 0);
    // Undo brings back the selection as well as the curves.
    doc.Undo();
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(doc.Store().CurrentIndex(), 1);
    // The one step is taken back; a second undo changes nothing.
    doc.Undo();
    EXPECT_EQ(doc.Store().Count(), 3);
}

TEST_F(DocCurves, RefusedCommandsDoNotArmUndo) {
    doc.Store().SelectCurve(0);
    // No answer is queued, so the scripted operator returns false. A refusal that saved an undo
    // step would let a later Undo replace the real previous state.
    doc.DeleteAll();  // answered No
    EXPECT_FALSE(doc.Store().History().CanUndo());
    doc.Store().SelectCurve(-1);
    doc.DeleteActive();
    EXPECT_FALSE(doc.Store().History().CanUndo());
}

TEST_F(DocCurves, RenameNeedsACurrentCurveAndLimitsLengths) {
    doc.Store().SelectCurve(-2);
    EXPECT_FALSE(doc.BeginRename().has_value());
    EXPECT_EQ(op.messages, std::vector<std::string>{"Brak krzywej / krzywych aktywnych"});
    doc.Store().SelectCurve(2);
    auto current = doc.BeginRename();
    ASSERT_TRUE(current.has_value());
    EXPECT_EQ(current->first, "c");
    // The name is cut to 12 characters, not bytes: the part kept takes 15 bytes because ł and both
    // ó need two each. The comment is cut from 250 to 199.
    doc.Rename("Ołów w próbce 1", std::string(250, 'x'));
    EXPECT_EQ(doc.Store().At(2)->GetName(), "Ołów w próbc");
    EXPECT_EQ(doc.Store().At(2)->GetComment().size(), 199U);
    doc.Undo();
    EXPECT_EQ(doc.Store().At(2)->GetName(), "c");
}

TEST_F(DocCurves, AxisModeTellsTheViewItsCaption) {
    // Mode 0 comes last so that the axis is back at 0 before the unknown mode 3 is tried; 0 is
    // also what has to be read afterwards.
    const std::pair<int, const char*> cases[] = {
        {1, "Czas / ms"}, {2, "Numer próbki"}, {0, "Potencjał / mV"}};
    for (const auto& [mode, caption] : cases) {
        doc.SetAxisMode(mode);
        EXPECT_EQ(doc.Store().XAxisMode(), mode);
        EXPECT_EQ(view.lastCaption, caption);
    }
    doc.SetAxisMode(3);
    EXPECT_EQ(doc.Store().XAxisMode(), 0);
}

TEST_F(DocCurves, SelectionAndActivateAllRefreshTheView) {
    const int before = view.refreshes;
    doc.Select(1);
    doc.ActivateAll();
    EXPECT_EQ(doc.Store().CurrentIndex(), CurveStore::AllCurves);
    // One refresh for each of the two commands, not one per curve.
    EXPECT_EQ(view.refreshes, before + 2);
}

}  // namespace
// A results window or a report preview follows the curves next to the main form; one that
// closes hears nothing more, even when it leaves in the middle of a notification.
TEST_F(DocCurves, EveryViewFollowsUntilItIsRemoved) {
    CountingView second;
    doc.AddView(&second);
    // Adding the same view twice has to register it once, otherwise its count below would be 2.
    doc.AddView(&second);
    doc.SetAxisMode(x_axis::Time);
    EXPECT_EQ(view.refreshes, 1);
    EXPECT_EQ(second.refreshes, 1);
    EXPECT_EQ(second.lastCaption, "Czas / ms");

    doc.RemoveView(&second);
    doc.Select(1);
    EXPECT_EQ(view.refreshes, 2);
    EXPECT_EQ(second.refreshes, 1);

    // Removes itself and the view after it while the document is still notifying, as a closing
    // window that takes another with it would.
    struct Leaving : View {
        CQuorvelDoc* doc = nullptr;
        View* next = nullptr;
        void Refresh() override {
            doc->RemoveView(this);
            doc->RemoveView(next);
        }
    } leaving;
    CountingView third;
    leaving.doc = &doc;
    leaving.next = &third;
    doc.AddView(&leaving);
    doc.AddView(&third);
    doc.Select(0);
    EXPECT_EQ(view.refreshes, 3);
    // The removed view must not be called later in the same round. Walking a plain copy of the
    // list would still reach it, and a closed window might already be destroyed.
    EXPECT_EQ(third.refreshes, 0);
}

}  // namespace quorvel
