// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/calibration_settings_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "calibration/calibration.h"

namespace quorvel {

namespace {

// Edits a comment and two choices without touching any document: the initial values come in
// through the constructor and the caller reads the results from the getters. Each choice is an
// exclusive radio group built by RadioGroup, which numbers its buttons by their place in the list.
// The getters read the live widgets, so they have to be called while the dialog object still
// exists, and their values should count only after it was accepted.
QButtonGroup* RadioGroup(QWidget* owner, QVBoxLayout* layout, const QString& title,
                         std::initializer_list<const char*> texts, int checked,
                         const QString& name) {
    auto* box = new QGroupBox(title, owner);
    auto* column = new QVBoxLayout(box);
    auto* group = new QButtonGroup(owner);
    group->setObjectName(name);
    // Ids follow the order of texts, so that order is part of the meaning of the numbers passed in
    // and out. With checked 2, the method group selects its third text, "dodatek wzorca";
    // inserting a text in the middle would shift the later numbers.
    int id = 0;
    for (const char* text : texts) {
        auto* radio = new QRadioButton(QString::fromUtf8(text), box);
        group->addButton(radio, id);
        column->addWidget(radio);
        // A number outside the list checks nothing, and the group's checkedId() is then -1 until
        // the operator picks a button.
        if (id == checked) radio->setChecked(true);
        ++id;
    }
    layout->addWidget(box);
    return group;
}

}  // namespace

CalibrationSettingsDialog::CalibrationSettingsDialog(const QString& comment, int method,
                                                     int curveShape, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Kalibracja - ustawienia"));
    auto* layout = new QVBoxLayout(this);
    auto* commentRow = new QHBoxLayout;
    auto* commentLabel = new QLabel(QStringLiteral("&Komentarz :"), this);
    commentRow->addWidget(commentLabel);
    comment_ = new QLineEdit(this);
    // A line edit has no caption of its own, so the label's Alt letter reaches it only through the
    // buddy link.
    commentLabel->setBuddy(comment_);
    comment_->setObjectName(QStringLiteral("comment"));
    // Set before the text, so an initial comment that is too long is cut to the limit as well.
    comment_->setMaxLength(static_cast<int>(kCalibrationCommentChars));
    comment_->setText(comment);
    commentRow->addWidget(comment_, 1);
    layout->addLayout(commentRow);

    auto* groups = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    groups->addLayout(left);
    groups->addLayout(right);
    layout->addLayout(groups);
    // The order of the texts must match the numbering of the method value; the same holds for the
    // shapes below.
    method_ = RadioGroup(this, left, QStringLiteral("&Metoda oznaczania"),
                         {"porównanie ze wzorcem", "krzywa kalibracyjna", "dodatek wzorca"}, method,
                         QStringLiteral("method"));
    shape_ = RadioGroup(this, right, QStringLiteral("Kształt krzy&wej"),
                        {"pik", "fala", "LSV - krzywa anodowa", "LSV - krzywa katodowa"},
                        curveShape, QStringLiteral("shape"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Anuluj"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString CalibrationSettingsDialog::Comment() const {
    return comment_->text();
}
int CalibrationSettingsDialog::Method() const {
    // Gives the position in the list, or -1 if the initial method had no button and none was
    // chosen.
    return method_->checkedId();
}
int CalibrationSettingsDialog::CurveShape() const {
    return shape_->checkedId();
}

}  // namespace quorvel
