// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QButtonGroup;
class QLineEdit;

namespace quorvel {

class CQuorvelDoc;

// "Usuwanie zaburzeń impulsowych": the test, its confidence level, the model of the repair and
// the window. "OK" hands them to the document, which removes the spikes from the active
// curve(s) and reports the repaired points; a window outside 5..25 keeps the dialog open.
class SpikeRemovalDialog : public QDialog {
    Q_OBJECT
  public:
    SpikeRemovalDialog(CQuorvelDoc& doc, QWidget* parent = nullptr);

    void accept() override;

  private:
    CQuorvelDoc& doc_;
    QButtonGroup* test_;
    QButtonGroup* confidence_;
    QButtonGroup* model_;
    QLineEdit* window_;
};

}  // namespace quorvel
