// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFileDialog>
#include <QFileInfo>

#include "document/cquorvel_doc.h"
#include "document/doc_interchange.h"
#include "files/data_package.h"
#include "gui/evaluation_commands.h"
#include "gui/text_import_dialog.h"

namespace quorvel {

// Moves curves between the document and files outside it, with DocInterchange doing the reading
// and writing while these functions ask for paths and confirmation. Export needs an active curve
// before it asks for a folder. Import branches on the chosen file's name: a package is loaded
// directly, while a text file is read, confirmed in a dialog and only then added. The loaded
// callback runs only after a successful package import or an added text curve.
void ExportDataPackageCommand(QWidget* parent, CQuorvelDoc& doc) {
    if (!doc.RequireActive(kNoActiveCurves)) return;
    const QString folder = QFileDialog::getExistingDirectory(
        parent, QStringLiteral("Eksportuj pakiet danych - folder"), QString());
    // The folder dialog returns an empty string when the operator cancels.
    if (folder.isEmpty()) return;
    DocInterchange interchange(doc);
    if (interchange.ExportDataPackage(folder.toStdString()))
        doc.Op().ShowInformation("Zapisano pakiet danych w folderze " + folder.toStdString());
}

// A datapackage.json brings its curves with their own names and parameters; any other file is
// read as columns and its parameters are confirmed in the import dialog.
void ImportTextCommand(QWidget* parent, CQuorvelDoc& doc, const std::function<void()>& loaded) {
    const QString path = QFileDialog::getOpenFileName(
        parent, QStringLiteral("Importuj krzywe z pliku tekstowego"), QString(),
        QStringLiteral("Pliki tekstowe (*.txt *.csv *.dat);;Pakiet danych (datapackage.json);;"
                       "Wszystkie pliki (*)"));
    if (path.isEmpty()) return;
    DocInterchange interchange(doc);
    // Only the file name decides, whatever filter was selected, and letter case is ignored.
    if (QFileInfo(path).fileName().compare(QString::fromUtf8(kDataPackageDescriptor),
                                           Qt::CaseInsensitive) == 0) {
        // The callback may be empty, and calling an empty std::function throws, hence the test.
        if (interchange.ImportDataPackage(path.toStdString()) && loaded) loaded();
        return;
    }
    const auto points = interchange.ReadTextFile(path.toStdString());
    if (!points) return;
    CQvImportTekstu dialog(*points, path, parent);
    // Reading the file has not yet added a curve, so cancelling here skips both AddTextCurve and
    // the callback.
    if (dialog.exec() != QDialog::Accepted) return;
    interchange.AddTextCurve(*points, dialog.Params());
    if (loaded) loaded();
}

}  // namespace quorvel
