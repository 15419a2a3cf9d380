// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "evaluation/evaluation.h"
#include "evaluation/substance_table.h"

class QTableWidget;

namespace quorvel {

class DocEvaluation;

// Editing the substance table: one row per substance; "Wczytaj..." and "Zapisz..." read and
// write .qvsub files through the document; "Oceń" accepts a table whose every row is sound.
class CQvSubstancje : public QDialog {
  public:
    CQvSubstancje(DocEvaluation& evaluation, QWidget* parent = nullptr);
    // The table as the rows stand; nullopt after the message for the first unsound row.
    std::optional<SubstanceTable> TableFromRows();

  private:
    void Fill(const SubstanceTable& table);
    void AddRow(const Substance& s);
    void Load();
    void Save();
    void accept() override;

    DocEvaluation& evaluation_;
    QTableWidget* table_ = nullptr;
};

// The results of one evaluation: copyable, exportable to CSV, printable.
class CQvOcenaWyniki : public QDialog {
  public:
    CQvOcenaWyniki(DocEvaluation& evaluation, QWidget* parent = nullptr);

  private:
    void Copy();
    void ExportCsv();
    void Print();
    void SavePdf();

    DocEvaluation& evaluation_;
    QTableWidget* table_ = nullptr;
};

}  // namespace quorvel
