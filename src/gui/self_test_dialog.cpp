// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/self_test_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "sim/self_test.h"

namespace quorvel {

namespace {

// Runs the simulator's self-test in a window and compares the measured values with theory, row by
// row. The constructor queues Run, which starts test_; RowsChanged then refreshes the table
// through FillTable, and Finished brings the overall result. The dialog keeps no results of its
// own, so FillTable rebuilds the rows from test_ on each call.
QString Number(double value, const std::string& unit) {
    return QString::number(value, 'g', 5) + ' ' + QString::fromStdString(unit);
}

QTableWidgetItem* Cell(const QString& text, Qt::Alignment align = Qt::AlignRight) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(align | Qt::AlignVCenter);
    // Leaving out ItemIsEditable lets the operator select a cell but not type into it.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

// The test object is a child of the dialog and is destroyed with it. Its signals are connected
// before the first run is queued, so no progress is missed.
SelfTestDialog::SelfTestDialog(QWidget* parent) : QDialog(parent), test_(new sim::SelfTest(this)) {
    setWindowTitle(QStringLiteral("Test programu"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("Pomiary wzorcowe na wbudowanym symulatorze analizatora, porównane z "
                       "teorią (prądy i potencjały pików, prądy granicznych fal)."),
        this));
    table_ = new QTableWidget(0, 6, this);
    table_->setObjectName(QStringLiteral("results"));
    // The table has no label of its own: it is named by the window it fills.
    table_->setAccessibleName(QStringLiteral("Test programu"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Test"), QStringLiteral("Teoria"),
                                       QStringLiteral("Zmierzono"), QStringLiteral("Odchyłka"),
                                       QStringLiteral("Granica"), QStringLiteral("Ocena")});
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setMinimumSize(820, 330);
    layout->addWidget(table_);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    layout->addWidget(status_);

    auto* buttons = new QDialogButtonBox(this);
    // ActionRole leaves the dialog open after a click, which a repeated run needs.
    run_ = buttons->addButton(QStringLiteral("&Uruchom ponownie"), QDialogButtonBox::ActionRole);
    run_->setObjectName(QStringLiteral("run"));
    QPushButton* close =
        buttons->addButton(QStringLiteral("&Zamknij"), QDialogButtonBox::RejectRole);
    connect(run_, &QPushButton::clicked, this, &SelfTestDialog::Run);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(test_, &sim::SelfTest::RowsChanged, this, &SelfTestDialog::FillTable);
    connect(test_, &sim::SelfTest::Finished, this, &SelfTestDialog::OnFinished);
    // The zero delay puts the first run off until the event loop is running, after the constructor
    // has returned.
    QTimer::singleShot(0, this, &SelfTestDialog::Run);
}

SelfTestDialog::~SelfTestDialog() = default;

void SelfTestDialog::Run() {
    // Keeps a second start from disturbing a test in progress, even if the call does not come from
    // the button.
    if (test_->IsRunning()) return;
    // Stays disabled until OnFinished enables it again.
    run_->setEnabled(false);
    test_->Start();
}

void SelfTestDialog::FillTable() {
    const std::vector<sim::SelfTestRow>& rows = test_->Rows();
    // Rows that remain keep their old items; setItem deletes the item it replaces, so repeated
    // refreshes do not pile up.
    table_->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const sim::SelfTestRow& r = rows[i];
        table_->setItem(i, 0, Cell(QString::fromStdString(r.name), Qt::AlignLeft));
        // A case that ended in an error has no numbers to show. Its message takes the theory
        // column, and columns 2 to 4 are blanked because they may hold values from an earlier run.
        if (!r.error.empty()) {
            table_->setItem(i, 1, Cell(QString::fromStdString(r.error), Qt::AlignLeft));
            for (int k = 2; k < 5; ++k) table_->setItem(i, k, Cell(QString()));
        } else {
            // Unit of the deviation and the limit only; theory and measured value carry the row's
            // own unit. A relative deviation of 1.5 shows as "+1.50 %", an absolute one as "+1.50
            // mV".
            const std::string unit = r.relative ? "%" : "mV";
            table_->setItem(i, 1, Cell(Number(r.theory, r.unit)));
            table_->setItem(i, 2, Cell(Number(r.measured, r.unit)));
            // The unit is joined on after formatting, since a % sign inside the format string
            // would be read as a conversion.
            table_->setItem(
                i, 3,
                Cell(QString::asprintf("%+.2f ", r.deviation) + QString::fromStdString(unit)));
            table_->setItem(
                i, 4, Cell(QString::asprintf("%.2f ", r.limit) + QString::fromStdString(unit)));
        }
        QTableWidgetItem* verdict =
            Cell(r.passed ? QStringLiteral("OK") : QStringLiteral("BŁĄD"), Qt::AlignCenter);
        verdict->setForeground(r.passed ? QColor(0, 110, 0) : QColor(190, 0, 0));
        table_->setItem(i, 5, verdict);
    }
    // This fits the columns to the new texts; the first column is then set to take up the
    // remaining width.
    table_->resizeColumnsToContents();
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The case under way is one past those done: with 3 of 8 finished the line reads 4 of 8. When
    // no test is running the status is left alone, which preserves the final result.
    if (test_->IsRunning()) {
        status_->setText(QStringLiteral("Trwa pomiar %1 z %2...")
                             .arg(test_->CasesDone() + 1)
                             .arg(test_->CaseCount()));
    }
}

void SelfTestDialog::OnFinished(bool passed) {
    // The table is filled first, so the result text set next replaces any progress text that
    // FillTable may write.
    FillTable();
    status_->setText(passed ? QStringLiteral("Wynik: wszystkie testy zgodne z teorią.")
                            : QStringLiteral("Wynik: test programu NIE przeszedł."));
    run_->setEnabled(true);
}

// Blocks until the window is closed. The dialog lives on the stack, so closing it during a run
// destroys the test as well.
void ShowSelfTestDialog(QWidget* parent) {
    SelfTestDialog dialog(parent);
    dialog.exec();
}

}  // namespace quorvel
