// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "files/curve_file_loader.h"

class QListWidget;

namespace quorvel {

// The document's preview of a curve file (CQuorvelDoc::Files().CurvePreview): "- wszystkie -"
// and the curve names, or nullopt for a file that cannot be read or holds no curve.
using CurvePreviewer = std::function<std::optional<std::vector<std::string>>(const std::string&)>;

// Fills a preview list with the rows; without rows the list is left as it was and false given.
bool FillCurvePreview(const std::optional<std::vector<std::string>>& rows, QListWidget* list);

// The curve list of a file chooser: "&Nazwy krzywych :" and the list, placed to the right of
// the dialog's own controls.
QListWidget* AddCurvePreview(QFileDialog& dialog);

// Calls show with the full path of a file name as the operator types it into the dialog's name
// field, so a preview follows the typing and not only the list's selection.
void FollowTypedName(QFileDialog& dialog, std::function<void(const QString& path)> show);

// The open form: choose a .volt or .vol file, see its curves, and load them. Loading never
// closes the dialog, so several files can be loaded one after another; only "Zamknij" closes it.
class OpenCurvesDialog : public QFileDialog {
    Q_OBJECT
  public:
    // selection 0 loads every curve of the file, k the k-th one; legacy for a .vol file.
    using Loader = std::function<void(const std::string& path, int selection, CurveFileKind kind)>;

    OpenCurvesDialog(Loader loader, CurvePreviewer preview, QWidget* parent = nullptr);

    QListWidget* Preview() const { return preview_; }
    // The file the preview list shows.
    const std::string& PreviewPath() const { return previewPath_; }

    // "Wczytaj wszystkie" loads the whole chosen file and keeps the dialog open.
    void done(int result) override;

  private:
    void OnCurrentChanged(const QString& path);
    void OnRowActivated(int row);

    Loader loader_;
    CurvePreviewer previewRows_;
    QListWidget* preview_;
    std::string previewPath_;
};

}  // namespace quorvel
