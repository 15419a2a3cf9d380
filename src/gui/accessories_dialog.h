// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "document/doc_accessories.h"

class QButtonGroup;
class QLineEdit;

namespace quorvel {

class Operator;

// "Akcesoria": stirrer, hammer, purge and stirring of the cell, with the hammer and valve
// tests. Values come from the document and go back to it through its accessory commands.
class AccessoriesDialog : public QDialog {
    Q_OBJECT
  public:
    AccessoriesDialog(DocAccessories& accessories, Operator& op, QWidget* parent = nullptr);

    // "&OK": validated values are stored and sent; a refused field keeps the dialog open.
    void accept() override;

  private:
    // The fields as values, or nullopt after the range message of the first refused one.
    std::optional<AccessoryValues> ReadFields();
    void HammerTest();
    void ValveTest();

    DocAccessories& accessories_;
    Operator& op_;
    AccessoryRequests requests_;
    QLineEdit* stirrer_;
    QLineEdit* hammerForce_;
    QLineEdit* hammerTime_;
    QButtonGroup* purge_;
    QButtonGroup* stirring_;
};

}  // namespace quorvel
