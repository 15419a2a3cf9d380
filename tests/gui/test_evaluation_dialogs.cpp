// SPDX-License-Identifier: GPL-3.0-or-later
// The substance dialog keeps unsound rows from the evaluation; the results dialog shows and
// copies what the document evaluated.

// The project headers come first: they use names that Qt defines as macros.
#include "core/curve_params.h"
#include "document/cquorvel_doc.h"
#include "document/doc_evaluation.h"
#include "document/scripted_operator.h"
#include "gui/evaluation_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <cmath>

namespace quorvel {

namespace {

// One sound row for the evaluation table. With a potential of -400 and a half-width of 100 it
// spans -500 to -300, which takes in the whole peak that ResultsAreShownAndCopied builds, and that
// peak's height of 0.8 lies far above minHeight.
Substance Lead() {
    Substance s;
    s.name = "Ołów";
    s.potential = -400;
    s.halfWindow = 100;
    s.minHeight = 0.1;
    return s;
}

// Matches the whole label, so the caller must write the mnemonic ampersand too ("&Oceń"). Gives
// nullptr when no button carries the text.
QPushButton* Button(QWidget& dialog, const QString& text) {
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

}  // namespace

class EvaluationDialogsTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void UnsoundRowKeepsTheDialogOpen() {
        test::ScriptedOperator op;
        CQuorvelDoc doc(op);
        DocEvaluation evaluation(doc);
        evaluation.SetTable({{Lead(), Lead()}});
        CQvSubstancje dialog(evaluation);
        auto* table = dialog.findChild<QTableWidget*>();
        QVERIFY(table != nullptr);
        QCOMPARE(table->rowCount(), 2);
        table->item(1, 2)->setText(QStringLiteral("0"));  // the half-width must be positive
        dialog.show();
        QPushButton* ok = Button(dialog, QStringLiteral("&Oceń"));
        QVERIFY(ok != nullptr);
        ok->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(op.messages.size(), size_t(1));
        // Operator messages count rows from 1, so table row 1 is "Wiersz 2"; rfind from position 0
        // tests for a prefix.
        QVERIFY(op.messages[0].rfind("Wiersz 2: ", 0) == 0);
        table->item(1, 2)->setText(QStringLiteral("50,5"));  // a decimal comma is taken
        ok->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The corrected text must reach the evaluation itself: "50,5" is stored as 50.5 in the
        // second substance.
        QCOMPARE(evaluation.Table().substances.at(1).halfWindow, 50.5);
    }

    void ResultsAreShownAndCopied() {
        test::ScriptedOperator op;
        CQuorvelDoc doc(op);
        Curve& c = *doc.Store().At(doc.Store().AddNew(201));
        c.SetName("próbka");
        for (int k = 0; k < 201; ++k) {
            // The potential runs from -600 to -200 in steps of 2, so k = 100 falls exactly on
            // -400. There the current is 0.2 + 0.8 = 1.0, and the height above the flat 0.2 is the
            // 0.8000 expected below.
            const double e = -600.0 + 2 * k;
            c.AddPoint(k, e, 0.2 + 0.8 * std::exp(-0.5 * std::pow((e + 400) / 15, 2)));
        }
        doc.Store().SelectCurve(0);
        DocEvaluation evaluation(doc);
        evaluation.SetTable({{Lead()}});
        QVERIFY(evaluation.Evaluate());
        CQvOcenaWyniki dialog(evaluation);
        auto* table = dialog.findChild<QTableWidget*>();
        QVERIFY(table != nullptr);
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("próbka"));
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("-400.0"));
        QCOMPARE(table->item(0, 3)->text(), QStringLiteral("0.8000"));
        Button(dialog, QStringLiteral("&Kopiuj"))->click();
        // Dropping empty parts keeps a closing newline from counting as a line; what remains is
        // one line ahead of the data and the single result row.
        const QStringList lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[1].startsWith(QStringLiteral("próbka\tOłów\t-400.0\t0.8000\t")));
    }
};

}  // namespace quorvel

QTEST_MAIN(quorvel::EvaluationDialogsTest)
#include "test_evaluation_dialogs.moc"
