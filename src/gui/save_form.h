// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileDialog>
#include <string>
#include "gui/open_curves_dialog.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace quorvel {

// The save form at the end of a measurement: the .volt file to append to, with the curves it
// already holds, and the name (at most 12 characters) and comment (at most 199) of the new
// curves. No overwrite question: the chosen file is appended to.
class SaveForm : public QFileDialog {
    Q_OBJECT
  public:
    // preview gives the curve rows of a file (the document's curve preview); without it the
    // list stays empty.
    SaveForm(const std::string& proposedPath, const std::string& name, const std::string& comment,
             CurvePreviewer preview, QWidget* parent = nullptr);

    // What the fields hold, whether the form was accepted or not (UTF-8).
    std::string Name() const;
    std::string Comment() const;
    std::string Path() const;
    QListWidget* Preview() const { return preview_; }

  private:
    void OnCurrentChanged(const QString& path);

    QLineEdit* name_;
    QPlainTextEdit* comment_;
    QListWidget* preview_;
    CurvePreviewer previewRows_;
};

}  // namespace quorvel
