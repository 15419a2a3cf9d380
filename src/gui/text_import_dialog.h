// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "document/doc_interchange.h"

class QComboBox;
class QLineEdit;

namespace quorvel {

// The parameters of a curve read from a text file, confirmed by the operator; it shows what
// the file holds (points, columns, range of potentials).
class CQvImportTekstu : public QDialog {
  public:
    CQvImportTekstu(const TextImportResult& points, const QString& fileName,
                    QWidget* parent = nullptr);
    TextImportParams Params() const;

  private:
    void accept() override;

    QLineEdit* name_ = nullptr;
    QLineEdit* comment_ = nullptr;
    QComboBox* technique_ = nullptr;
};

}  // namespace quorvel
