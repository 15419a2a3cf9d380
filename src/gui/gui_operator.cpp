// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/gui_operator.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QUrl>

#include "document/files_state.h"
#include "gui/file_dialogs.h"
#include "gui/save_form.h"

namespace quorvel {

namespace {
QString Caption(const std::string& caption) {
    return QString::fromStdString(caption.empty() ? std::string(kProgramTitle) : caption);
}
}  // namespace

void GuiOperator::ShowMessage(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Warning, Caption(caption), QString::fromStdString(text),
                    QMessageBox::Ok, parent_);
    box.exec();
}

void GuiOperator::ShowInformation(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Information, Caption(caption), QString::fromStdString(text),
                    QMessageBox::Ok, parent_);
    box.exec();
}

void GuiOperator::ConfirmLater(const std::string& text, std::function<void()> done) {
    // The wait has no question of its own: its title says what the series waits for.
    const QString message = QString::fromStdString(text);
    auto* box = new QMessageBox(QMessageBox::Information, message.section(QLatin1Char('\n'), 0, 0),
                                message, QMessageBox::Ok, parent_);
    box->setObjectName(QStringLiteral("confirmLater"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Not modal: Stop stays within reach while the series waits.
    box->setModal(false);
    QObject::connect(box, &QMessageBox::finished, box, [done = std::move(done)](int) { done(); });
    confirm_ = box;
    box->show();
}

void GuiOperator::WithdrawConfirm() {
    // Closing runs the series' callback, which knows the series has ended and does nothing.
    if (confirm_) confirm_->close();
}

bool GuiOperator::AskYesNo(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Question, Caption(caption), QString::fromStdString(text),
                    QMessageBox::NoButton, parent_);
    QPushButton* yes = box.addButton(QStringLiteral("&Tak"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("&Nie"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.exec();
    return box.clickedButton() == yes;
}

QString GuiOperator::ToQtFilter(const std::string& filter) {
    // Pairs of description and pattern; the toolkit shows the description, which already
    // carries the pattern in parentheses.
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QString description = parts[i];
        if (!description.contains(QLatin1Char('('))) {
            description += QStringLiteral(" (") + QString(parts[i + 1]).replace(';', ' ') + ')';
        }
        out << description;
    }
    return out.join(QStringLiteral(";;"));
}

std::optional<std::string> GuiOperator::ChooseOpenFile(const std::string& filter) {
    // The command adds its extension to a typed name, so names without it are let through.
    const auto choice = ChooseFileToOpen(parent_, filter, false);
    if (!choice) return std::nullopt;
    return choice->path;
}

std::optional<std::string> GuiOperator::ChooseSaveFile(const std::string& filter,
                                                       const std::string& defaultExt) {
    (void)defaultExt;  // the selected filter gives the extension
    // Appending is meant for a file that exists; every other save asks before replacing one.
    const auto choice = filter == file_filter::Append
                            ? ChooseFileToAppend(parent_, filter)
                            : ChooseFileToSave(parent_, filter, true, true);
    if (!choice) return std::nullopt;
    return choice->path;
}

std::optional<Operator::MeasurementSave> GuiOperator::ChooseMeasurementSave(
    const MeasurementSave& proposed) {
    SaveForm form(proposed.path, proposed.name, proposed.comment, preview_, parent_);
    const bool confirmed = form.exec() == QDialog::Accepted;
    return MeasurementSave{form.Path(), form.Name(), form.Comment(), confirmed};
}

bool OpenOrShowAddress(QWidget* parent, const QString& url,
                       const std::function<bool(const QUrl&)>& open) {
    const QUrl address(url);
    if (open ? open(address) : QDesktopServices::openUrl(address)) return true;
    // Without a browser the operator still needs the address, to open it elsewhere.
    QMessageBox box(QMessageBox::Information, QStringLiteral("Zgłoś problem"),
                    QStringLiteral("Nie udało się otworzyć przeglądarki. Problem można zgłosić "
                                   "pod adresem:\n") +
                        url,
                    QMessageBox::Ok, parent);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
    return false;
}

}  // namespace quorvel
