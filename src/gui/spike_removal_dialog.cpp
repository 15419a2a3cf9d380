// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/spike_removal_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/cquorvel_doc.h"
#include "gui/param_dialog_parts.h"

namespace quorvel {

// Shows the stored spike-removal settings as radio groups and a window field, and on OK passes an
// edited copy to the document's processing area. The constructor only reads the settings; the
// document is touched in accept(), which closes the dialog only if the removal was applied. The
// checked button ids go into the settings unchanged, and the same fields select the buttons on
// opening, so the order of the texts in a group is tied to the stored numbers.
SpikeRemovalDialog::SpikeRemovalDialog(CQuorvelDoc& doc, QWidget* parent)
    : QDialog(parent), doc_(doc) {
    setWindowTitle(QStringLiteral("Usuwanie zaburzeń impulsowych"));
    const InterpretationSettings& s = doc_.Processing().State().settings;

    auto* testBox = new QGroupBox(QStringLiteral("&Metoda"), this);
    test_ = MakeRadioGroup(testBox, {"Test Dixona", "Test Grubbsa", "Skosność", "Kurtoza"},
                           QStringLiteral("test"));
    CheckRadio(test_, s.spikeTest);
    auto* confidenceBox = new QGroupBox(QStringLiteral("Poziom &ufności"), this);
    confidence_ = MakeRadioGroup(confidenceBox, {"95%", "99%"}, QStringLiteral("confidence"));
    CheckRadio(confidence_, s.spikeConfidence);
    auto* modelBox = new QGroupBox(QStringLiteral("Modelowanie &krzywej"), this);
    model_ = MakeRadioGroup(
        modelBox,
        {"wielomianem 1-go stopnia", "wielomianem 2-go stopnia", "wielomianem 3-go stopnia"},
        QStringLiteral("model"));
    CheckRadio(model_, s.spikeModelDegree);
    window_ = MakeIntField(this, QStringLiteral("window"), s.spikeWindow);
    auto* windowRow = new QFormLayout;
    windowRow->addRow(QStringLiteral("Ok&no = "), window_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Anuluj"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    // accepted leads to the override below, so OK can be refused and the window stay open.
    connect(buttons, &QDialogButtonBox::accepted, this, &SpikeRemovalDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SpikeRemovalDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(testBox, 0, 0, 2, 1);
    grid->addWidget(confidenceBox, 0, 1);
    grid->addWidget(modelBox, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(windowRow);
    layout->addWidget(buttons);
}

void SpikeRemovalDialog::accept() {
    // A copy, so settings not shown here keep their values and a refused window leaves the
    // document's own settings as they were.
    InterpretationSettings s = doc_.Processing().State().settings;
    s.spikeTest = test_->checkedId();
    s.spikeConfidence = confidence_->checkedId();
    s.spikeModelDegree = model_->checkedId();
    // Text that is no number is refused like a window out of range.
    bool ok = false;
    const int window = window_->text().trimmed().toInt(&ok);
    // " 9 " is trimmed and gives 9; "7.5" or an empty field fails toInt() and becomes 0, which
    // lies below the smallest permitted window, 5.
    s.spikeWindow = ok ? window : 0;
    if (!doc_.Processing().ApplySpikeRemoval(s)) {
        // After a refusal the whole entry is selected, so typing replaces it at once.
        window_->setFocus();
        window_->selectAll();
        return;
    }
    // The base class call is what closes the dialog; an unqualified accept() would call this
    // method again.
    QDialog::accept();
}

}  // namespace quorvel
