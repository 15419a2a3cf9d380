// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/series_commands.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include "document/cquorvel_doc.h"
#include "document/doc_accessories.h"
#include "document/doc_series.h"
#include "gui/accessories_dialog.h"
#include "gui/drop_test_dialog.h"

namespace quorvel {

// Connects the accessories, drop-test and series commands to the document, and finds the sound
// that ends a series. Both dialogs live on the stack and run through exec(), so a call returns
// only once its window has closed. They work on the document's own accessories and operator
// objects, so the document must outlive the call.
void OpenAccessories(QWidget* parent, CQuorvelDoc& doc) {
    doc.Accessories().Open();
    AccessoriesDialog dialog(doc.Accessories(), doc.Op(), parent);
    dialog.exec();
}

void OpenDropTest(QWidget* parent, CQuorvelDoc& doc) {
    DropTestDialog dialog(doc.Accessories(), doc.Op(), parent);
    dialog.exec();
}

void ChooseSeries(CQuorvelDoc& doc) {
    doc.Series().SeriesCommand();
}

QString EndSoundPath() {
    const QString chosen = QSettings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel"))
                               .value(QStringLiteral("series/endSound"))
                               .toString()
                               .trimmed();
    // A setting that names a directory or a file since deleted fails here, and the search goes on
    // to the shipped sound.
    if (!chosen.isEmpty() && QFileInfo(chosen).isFile()) return chosen;
    const QString name = QStringLiteral("koniec_serii.wav");
    const QString bin = QCoreApplication::applicationDirPath();
    QStringList places = {bin + QLatin1Char('/') + name,
                          bin + QStringLiteral("/../share/quorvel/") + name};
#ifdef QUORVEL_DATA_DIR
    places << QStringLiteral(QUORVEL_DATA_DIR "/sounds/") + name;
#endif
    // The first existing file wins: next to the executable, then the share directory, then the
    // data directory if one was compiled in.
    for (const QString& place : places) {
        if (QFileInfo(place).isFile()) return QFileInfo(place).canonicalFilePath();
    }
    // With no sound found, the result is the setting as stored: empty, or a path that is not a
    // file.
    return chosen;
}

}  // namespace quorvel
