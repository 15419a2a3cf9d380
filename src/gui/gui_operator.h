// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "document/operator.h"
#include "gui/open_curves_dialog.h"

namespace quorvel {

// The operator at the screen: modal message boxes and the standard file dialogs over the main
// window. Captions default to the program's title.
class GuiOperator : public Operator {
  public:
    GuiOperator() = default;
    void SetParent(QWidget* parent) { parent_ = parent; }
    // The document's curve preview, for the file list of the measurement's save form.
    void SetCurvePreview(CurvePreviewer preview) { preview_ = std::move(preview); }

    void ShowMessage(const std::string& text, const std::string& caption = "") override;
    void ShowInformation(const std::string& text, const std::string& caption = "") override;
    bool AskYesNo(const std::string& text, const std::string& caption = "") override;
    std::optional<std::string> ChooseOpenFile(const std::string& filter) override;
    std::optional<std::string> ChooseSaveFile(const std::string& filter,
                                              const std::string& defaultExt) override;
    // The save form at the end of a measurement.
    std::optional<MeasurementSave> ChooseMeasurementSave(const MeasurementSave& proposed) override;
    // A window-modal box that does not hold up the event loop: the analyzer's frames and the
    // timers go on while it is open.
    void ConfirmLater(const std::string& text, std::function<void()> done) override;
    void WithdrawConfirm() override;

    // "Text (*.a)|*.a|All (*.*)|*.*||" as the toolkit's ";;"-separated filter list.
    static QString ToQtFilter(const std::string& filter);

  private:
    QPointer<QWidget> parent_;
    QPointer<QWidget> confirm_;
    CurvePreviewer preview_;
};

// Opens a web address with open (the desktop's browser by default); when that fails, shows the
// address in a message whose text can be selected and copied. False when it was not opened.
bool OpenOrShowAddress(QWidget* parent, const QString& url,
                       const std::function<bool(const QUrl&)>& open = {});

}  // namespace quorvel
