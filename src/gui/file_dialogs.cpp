// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/file_dialogs.h"

#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QRegularExpression>
#include <algorithm>
#include <memory>

namespace quorvel {

namespace {

std::optional<FileChoice> Run(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    FileChoice choice;
    choice.path = dialog.selectedFiles().front().toStdString();
    choice.filterIndex =
        std::max(0, static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter())));
    return choice;
}

// "Pliki CSV (*.csv)" gives "csv"; "" for a filter without a plain extension.
QString FilterSuffix(const QString& nameFilter) {
    static const QRegularExpression kSuffix(QStringLiteral("\\(\\*\\.([A-Za-z0-9]+)[ )]"));
    const QRegularExpressionMatch match = kSuffix.match(nameFilter);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The name as the save writes it: the filter's extension is added unless the name already
// ends with it (text files count only ".txt" and ".TXT", the others any case).
QString WithFilterExtension(const QString& name, const QString& suffix) {
    const QString tail = QLatin1Char('.') + suffix;
    const bool has = suffix == QLatin1String("txt")
                         ? name.endsWith(tail) || name.endsWith(tail.toUpper())
                         : name.endsWith(tail, Qt::CaseInsensitive);
    return has ? name : name + tail;
}

// Puts the selected filter's extension on the typed name as the dialog accepts it, so that its
// own overwrite question is about the file that will really be written.
class SuffixByFilterDialog : public QFileDialog {
  public:
    using QFileDialog::QFileDialog;
    void accept() override {
        const QString suffix = FilterSuffix(selectedNameFilter());
        auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString typed = edit != nullptr ? edit->text().trimmed() : QString();
        // Folders and patterns are the dialog's own business (it opens or filters them).
        const bool plainName = !typed.isEmpty() && !typed.contains(QLatin1Char('*')) &&
                               !typed.contains(QLatin1Char('?')) &&
                               !QFileInfo(directory().filePath(typed)).isDir();
        if (!suffix.isEmpty() && plainName) edit->setText(WithFilterExtension(typed, suffix));
        QFileDialog::accept();
    }
};

// Icons and type names for the dialog's file list, taken from the name and the filters only.
// The toolkit's own provider asks the MIME database, which reads a file's first bytes when its
// name says nothing; on a kernel file such as /proc/kmsg that read never returns and the window
// freezes.
// Its type column also shows "unknown" for the program's own files.
class NameOnlyIconProvider : public QAbstractFileIconProvider {
  public:
    explicit NameOnlyIconProvider(const QStringList& nameFilters) {
        const QFileIconProvider standard;
        for (const IconType type : {Computer, Desktop, Trashcan, Network, Drive, Folder, File})
            byType_.insert(type, standard.icon(type));
        static const QRegularExpression kPatterns(QStringLiteral("\\(([^)]*)\\)\\s*$"));
        for (const QString& filter : nameFilters) {
            const QRegularExpressionMatch match = kPatterns.match(filter);
            if (!match.hasMatch()) continue;
            const QString description = filter.left(match.capturedStart()).trimmed();
            for (const QString& pattern : match.captured(1).split(QLatin1Char(' '))) {
                if (pattern.startsWith(QLatin1String("*.")))
                    typeBySuffix_.insert(pattern.mid(2).toLower(), description);
            }
        }
    }
    QIcon icon(IconType type) const override { return byType_.value(type, byType_.value(File)); }
    // Called from the dialog's file-information thread too: reads only what the constructor
    // built.
    QIcon icon(const QFileInfo& info) const override {
        return icon(info.isRoot() ? Drive : info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override {
        if (info.isRoot()) return QStringLiteral("Dysk");
        if (info.isDir()) return QStringLiteral("Folder");
        const QString known = typeBySuffix_.value(info.suffix().toLower());
        if (!known.isEmpty()) return known;
        return info.suffix().isEmpty() ? QStringLiteral("Plik")
                                       : QStringLiteral("Plik ") + info.suffix().toUpper();
    }

  private:
    QHash<int, QIcon> byType_;
    QHash<QString, QString> typeBySuffix_;
};

// Keeps the provider as long as the dialog's file model: created after the model, it is
// destroyed after it, when the model's information thread has ended.
class IconProviderOwner : public QObject {
  public:
    IconProviderOwner(QFileDialog& dialog, const QStringList& nameFilters)
        : QObject(&dialog), provider_(nameFilters) {
        setObjectName(QString::fromLatin1(kName));
        dialog.setIconProvider(&provider_);
    }

    static constexpr const char* kName = "nameOnlyIconProvider";

  private:
    NameOnlyIconProvider provider_;
};

}  // namespace

QStringList NameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList out;
    static const QRegularExpression kPatternInText(QStringLiteral("\\s*\\([^)]*\\)\\s*$"));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QString description = parts[i];
        description.remove(kPatternInText);
        out << description + QStringLiteral(" (") + QString(parts[i + 1]).replace(';', ' ') +
                   QLatin1Char(')');
    }
    return out;
}

void PrepareFileDialog(QFileDialog& dialog, const std::string& filter) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setNameFilters(NameFilters(filter));
    // Found by name: the owner has no meta-object of its own for a typed search.
    if (dialog.findChild<QObject*>(QString::fromLatin1(IconProviderOwner::kName),
                                   Qt::FindDirectChildrenOnly) == nullptr)
        new IconProviderOwner(dialog, dialog.nameFilters());
    dialog.setWindowTitle(dialog.acceptMode() == QFileDialog::AcceptSave
                              ? QStringLiteral("Zapisz jako")
                              : QStringLiteral("Otwórz"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Szukaj w:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Nazwa pliku:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Pliki typu:"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Anuluj"));
    dialog.setLabelText(QFileDialog::Accept, dialog.acceptMode() == QFileDialog::AcceptSave
                                                 ? QStringLiteral("Zapisz")
                                                 : QStringLiteral("Otwórz"));
}

void WidenButtons(QFileDialog& dialog) {
    if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
        for (QAbstractButton* button : box->buttons()) button->setMinimumWidth(130);
    }
}

std::optional<FileChoice> ChooseFileToSave(QWidget* parent, const std::string& filter,
                                           bool overwritePrompt, bool suffixByFilter) {
    std::unique_ptr<QFileDialog> dialog = suffixByFilter
                                              ? std::make_unique<SuffixByFilterDialog>(parent)
                                              : std::make_unique<QFileDialog>(parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    PrepareFileDialog(*dialog, filter);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !overwritePrompt);
    return Run(*dialog);
}

std::optional<FileChoice> ChooseFileToAppend(QWidget* parent, const std::string& filter) {
    SuffixByFilterDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    PrepareFileDialog(dialog, filter);
    dialog.setWindowTitle(QStringLiteral("Dołącz krzywe do pliku"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Dołącz"));
    dialog.setFileMode(QFileDialog::AnyFile);
    // The file is meant to exist: it is appended to, never replaced.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    return Run(dialog);
}

std::optional<FileChoice> ChooseFileToOpen(QWidget* parent, const std::string& filter,
                                           bool existingOnly) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    PrepareFileDialog(dialog, filter);
    dialog.setFileMode(existingOnly ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    return Run(dialog);
}

}  // namespace quorvel
