// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace quorvel {

// Keeps a multi-line field at no more than maxLength characters as the operator types or
// pastes, the way a one-line field's maximum length does.
void LimitLength(QPlainTextEdit* field, int maxLength);

// "Zmiana nazwy krzywej i komentarza": the curve's name (at most 12 characters) and comment (at
// most 199). "OK" takes both as typed.
class RenameDialog : public QDialog {
    Q_OBJECT
  public:
    RenameDialog(const QString& name, const QString& comment, QWidget* parent = nullptr);
    QString Name() const;
    QString Comment() const;

  private:
    QLineEdit* name_;
    QPlainTextEdit* comment_;
};

}  // namespace quorvel
