// SPDX-License-Identifier: GPL-3.0-or-later
// "Test programu": the dialog runs the self-test on its own while the event loop goes on, fills
// one row per compared quantity and says whether all agree; it can run again.

#include "gui/self_test_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace quorvel {

class SelfTestDialogTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void RunsByItselfAndShowsEveryRow();
};

void SelfTestDialogTest::RunsByItselfAndShowsEveryRow() {
    SelfTestDialog dialog;
    dialog.show();
    auto* table = dialog.findChild<QTableWidget*>("results");
    auto* status = dialog.findChild<QLabel*>("status");
    auto* run = dialog.findChild<QPushButton*>("run");
    QVERIFY(table != nullptr && status != nullptr && run != nullptr);

    const QString verdict = QStringLiteral("Wynik: wszystkie testy zgodne z teorią.");
    // The run is driven by this loop: nothing comes before it turns.
    QCOMPARE(table->rowCount(), 0);
    QVERIFY(QTest::qWaitFor([&] { return status->text() == verdict; }, 60000));
    QVERIFY(table->rowCount() >= 7);
    for (int i = 0; i < table->rowCount(); ++i) {
        QCOMPARE(table->item(i, 5)->text(), QStringLiteral("OK"));
        QVERIFY(table->item(i, 3)->text().contains('%') ||
                table->item(i, 3)->text().contains("mV"));
    }
    QVERIFY(run->isEnabled());

    const int rows = table->rowCount();
    run->click();
    QVERIFY(!run->isEnabled());
    QVERIFY(QTest::qWaitFor([&] { return run->isEnabled(); }, 60000));
    QCOMPARE(table->rowCount(), rows);
    QCOMPARE(status->text(), verdict);
}

}  // namespace quorvel

QTEST_MAIN(quorvel::SelfTestDialogTest)
#include "test_self_test_dialog.moc"
