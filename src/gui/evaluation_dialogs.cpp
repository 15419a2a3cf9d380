// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/evaluation_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "document/cquorvel_doc.h"
#include "document/doc_evaluation.h"
#include "evaluation/evaluation_table.h"
#include "printing/evaluation_output.h"

namespace quorvel {

namespace {

// Edits the substance table and presents the evaluation results, both on top of DocEvaluation. In
// CQvSubstancje the rows are a working copy: Fill writes them from a table, TableFromRows checks
// them and builds a table again, and only Save and accept hand that to the evaluation.
// CQvOcenaWyniki fills its grid once, while its copy, export and print commands take the rows from
// the evaluation and not from the grid. The enumerators are column positions, so their order must
// match the header labels.
enum Column { Name, Potential, HalfWindow, MinHeight, Shape, CalFile, Method, ColumnCount };

QString Q(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The position of an item is the number stored in the substance, so items may be added at the end
// but not reordered: for the shape, 0 is "pik" and 1 is "fala". The box has no parent here;
// setCellWidget hands it to the table.
QComboBox* Combo(std::initializer_list<const char*> items, int current) {
    auto* box = new QComboBox;
    for (const char* item : items) box->addItem(QString::fromUtf8(item));
    box->setCurrentIndex(current);
    return box;
}

// A cell without an item and a text that does not parse both give nullopt, so the caller needs one
// test for either.
std::optional<double> Number(const QTableWidget* t, int row, int column) {
    const QTableWidgetItem* item = t->item(row, column);
    if (item == nullptr) return std::nullopt;
    return ParseNumberField(item->text().toStdString());
}

}  // namespace

CQvSubstancje::CQvSubstancje(DocEvaluation& evaluation, QWidget* parent)
    : QDialog(parent), evaluation_(evaluation) {
    setWindowTitle(QStringLiteral("Ocena automatyczna - substancje"));
    table_ = new QTableWidget(0, ColumnCount, this);
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("Nazwa"), QStringLiteral("Potencjał piku / mV"),
         QStringLiteral("Połowa okna / mV"), QStringLiteral("Min. wysokość / µA"),
         QStringLiteral("Kształt"), QStringLiteral("Plik kalibracji"), QStringLiteral("Metoda")});
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(true);

    auto* add = new QPushButton(QStringLiteral("&Dodaj"));
    auto* remove = new QPushButton(QStringLiteral("&Usuń"));
    auto* load = new QPushButton(QStringLiteral("&Wczytaj..."));
    auto* save = new QPushButton(QStringLiteral("&Zapisz..."));
    connect(add, &QPushButton::clicked, this, [this] {
        Substance s;
        // Only the name is cleared; the other columns of the new row show the defaults of
        // Substance.
        s.name = "";
        AddRow(s);
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        // currentRow is -1 when no cell is current, for example in an empty table.
        if (table_->currentRow() >= 0) table_->removeRow(table_->currentRow());
    });
    connect(load, &QPushButton::clicked, this, &CQvSubstancje::Load);
    connect(save, &QPushButton::clicked, this, &CQvSubstancje::Save);
    auto* side = new QHBoxLayout;
    for (QPushButton* b : {add, remove, load, save}) side->addWidget(b);
    side->addStretch();

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("&Oceń"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Anuluj"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CQvSubstancje::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CQvSubstancje::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(side);
    layout->addWidget(table_);
    layout->addWidget(buttons);
    resize(900, 320);
    // Comes last because AddRow needs the table with its columns in place.
    Fill(evaluation_.Table());
}

// Every row must be made here: TableFromRows relies on the combo boxes being present in the Shape
// and Method columns.
void CQvSubstancje::AddRow(const Substance& s) {
    const int row = table_->rowCount();
    table_->insertRow(row);
    table_->setItem(row, Name, new QTableWidgetItem(Q(s.name)));
    table_->setItem(row, Potential, new QTableWidgetItem(QString::number(s.potential)));
    table_->setItem(row, HalfWindow, new QTableWidgetItem(QString::number(s.halfWindow)));
    table_->setItem(row, MinHeight, new QTableWidgetItem(QString::number(s.minHeight)));
    table_->setCellWidget(row, Shape, Combo({"pik", "fala"}, s.shape));
    table_->setItem(row, CalFile, new QTableWidgetItem(Q(s.calibrationFile)));
    table_->setCellWidget(
        row, Method, Combo({"porównanie ze wzorcem", "krzywa kalibracyjna"}, s.calibrationMethod));
}

void CQvSubstancje::Fill(const SubstanceTable& table) {
    // Removes the old rows with their items and combo boxes, so the given table replaces the
    // contents instead of being appended.
    table_->setRowCount(0);
    for (const Substance& s : table.substances) AddRow(s);
}

// All or nothing: the first unsound row ends the pass, and the rows collected before it are
// discarded with out. Nothing is written to the evaluation here, so a caller can stop without
// undoing anything.
std::optional<SubstanceTable> CQvSubstancje::TableFromRows() {
    SubstanceTable out;
    for (int row = 0; row < table_->rowCount(); ++row) {
        Substance s;
        const QTableWidgetItem* name = table_->item(row, Name);
        s.name = name != nullptr ? name->text().trimmed().toStdString() : std::string();
        const auto potential = Number(table_, row, Potential);
        const auto window = Number(table_, row, HalfWindow);
        const auto height = Number(table_, row, MinHeight);
        std::string problem;
        // The numbers must be present before they are dereferenced below, and CheckSubstance then
        // sees a completely filled substance. An empty problem means the row is sound so far.
        if (!potential || !window || !height) problem = kInvalidData;
        if (problem.empty()) {
            s.potential = *potential;
            s.halfWindow = *window;
            s.minHeight = *height;
            // The unchecked cast holds because AddRow puts a QComboBox into this cell, and
            // likewise into the Method cell.
            s.shape = static_cast<QComboBox*>(table_->cellWidget(row, Shape))->currentIndex();
            const QTableWidgetItem* file = table_->item(row, CalFile);
            s.calibrationFile =
                file != nullptr ? file->text().trimmed().toStdString() : std::string();
            s.calibrationMethod =
                static_cast<QComboBox*>(table_->cellWidget(row, Method))->currentIndex();
            problem = CheckSubstance(s);
        }
        if (!problem.empty()) {
            // Rows are counted from 1 for the operator: index 2 is reported as "Wiersz 3". The
            // cursor then moves to that row.
            evaluation_.Doc().Op().ShowMessage("Wiersz " + std::to_string(row + 1) + ": " +
                                               problem);
            table_->setCurrentCell(row, Name);
            return std::nullopt;
        }
        out.substances.push_back(std::move(s));
    }
    return out;
}

void CQvSubstancje::Load() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Wczytaj tabelę substancji"), QString(),
                                     QStringLiteral("Tabela substancji (*.qvsub)"));
    if (path.isEmpty()) return;
    // Rows are replaced only after a successful load; otherwise the operator's edits stay as they
    // are.
    if (evaluation_.LoadTable(path.toStdString())) Fill(evaluation_.Table());
}

// The rows are checked before the file chooser opens, so no name is asked for a table that cannot
// be saved.
void CQvSubstancje::Save() {
    const auto table = TableFromRows();
    if (!table) return;
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Zapisz tabelę substancji"),
                                                Q(evaluation_.TablePath()),
                                                QStringLiteral("Tabela substancji (*.qvsub)"));
    if (path.isEmpty()) return;
    // "wzorce" becomes "wzorce.qvsub", while "wzorce.QVSUB" stays as typed.
    if (!path.endsWith(QStringLiteral(".qvsub"), Qt::CaseInsensitive)) path += ".qvsub";
    // SaveTable takes only a path, so the edited rows must reach the evaluation first. They stay
    // there even if the dialog is cancelled afterwards; a cancelled file chooser has already
    // returned above and changes nothing.
    evaluation_.SetTable(*table);
    evaluation_.SaveTable(path.toStdString());
}

// An unsound row keeps the dialog open. The table is set before the dialog closes, because the
// caller evaluates as soon as exec returns Accepted.
void CQvSubstancje::accept() {
    const auto table = TableFromRows();
    if (!table) return;
    evaluation_.SetTable(*table);
    QDialog::accept();
}

CQvOcenaWyniki::CQvOcenaWyniki(DocEvaluation& evaluation, QWidget* parent)
    : QDialog(parent), evaluation_(evaluation) {
    setWindowTitle(QStringLiteral("Ocena automatyczna - wyniki"));
    const std::vector<std::string> columns = EvaluationColumns();
    const auto& rows = evaluation_.Rows();
    table_ = new QTableWidget(int(rows.size()), int(columns.size()), this);
    QStringList header;
    for (const std::string& c : columns) header << Q(c);
    table_->setHorizontalHeaderLabels(header);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < int(rows.size()); ++r) {
        // The cells must come in the order of EvaluationColumns, since c alone decides under which
        // header a text lands.
        const std::vector<std::string> cells = EvaluationCells(rows[size_t(r)]);
        for (int c = 0; c < int(cells.size()); ++c) {
            auto* item = new QTableWidgetItem(Q(cells[size_t(c)]));
            // The first two columns keep the default left alignment; those from index 2 on are set
            // flush right.
            if (c >= 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(r, c, item);
        }
    }
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto* copy = new QPushButton(QStringLiteral("&Kopiuj"));
    auto* csv = new QPushButton(QStringLiteral("&Eksportuj CSV..."));
    auto* print = new QPushButton(QStringLiteral("&Drukuj..."));
    auto* pdf = new QPushButton(QStringLiteral("Zapisz &PDF..."));
    auto* close = new QPushButton(QStringLiteral("&Zamknij"));
    connect(copy, &QPushButton::clicked, this, &CQvOcenaWyniki::Copy);
    connect(csv, &QPushButton::clicked, this, &CQvOcenaWyniki::ExportCsv);
    connect(print, &QPushButton::clicked, this, &CQvOcenaWyniki::Print);
    connect(pdf, &QPushButton::clicked, this, &CQvOcenaWyniki::SavePdf);
    connect(close, &QPushButton::clicked, this, &CQvOcenaWyniki::accept);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {copy, csv, print, pdf}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addLayout(buttons);
    resize(960, 360);
}

void CQvOcenaWyniki::Copy() {
    // Takes all the rows, whatever is selected in the grid.
    QApplication::clipboard()->setText(Q(EvaluationTabText(evaluation_.Rows())));
}

void CQvOcenaWyniki::ExportCsv() {
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Eksportuj wyniki"), QString(),
                                                QStringLiteral("Pliki CSV (*.csv)"));
    if (path.isEmpty()) return;
    if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) path += ".csv";
    evaluation_.ExportCsv(path.toStdString());
}

void CQvOcenaWyniki::Print() {
    QPrinter printer(QPrinter::HighResolution);
    // Set before the print dialog opens, so that the operator starts from landscape and can still
    // change it there.
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    // Cancelling is not an error and ends without a message; the one below is for a failed print
    // only.
    if (dialog.exec() != QDialog::Accepted) return;
    if (!PaintEvaluation(printer, evaluation_.Rows(), evaluation_.TablePath()))
        evaluation_.Doc().Op().ShowMessage("Błąd drukowania", "BŁĄD");
}

void CQvOcenaWyniki::SavePdf() {
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Zapisz wyniki jako PDF"),
                                                QString(), QStringLiteral("Pliki PDF (*.pdf)"));
    if (path.isEmpty()) return;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += ".pdf";
    // Uses the same rows and table path as Print, but goes straight to the chosen file without a
    // printer dialog.
    if (!WriteEvaluationPdf(path, evaluation_.Rows(), evaluation_.TablePath()))
        evaluation_.Doc().Op().ShowMessage("Błąd podczas zapisu pliku", "BŁĄD");
}

}  // namespace quorvel
