// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <QString>
#include <functional>
#include <map>

class QLabel;
class QSplitter;

namespace quorvel {

class CQuorvelDoc;
class CQvVideoParam;
class GuiView;
class KeyIndicators;
class MesForm;

// The main window: menu, toolbar, accelerators, status bar, and the two panes (parameter panel
// left, main form right). Commands go to the document or to the dialogs; while the form is locked
// by a measurement or a marker mode every command but Stop is disabled.
class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    static constexpr const char* kTitle = "Analizator elektrochemiczny";

    explicit MainWindow(CQuorvelDoc& doc, QWidget* parent = nullptr);
    ~MainWindow() override;

    MesForm& Form() { return *form_; }
    CQvVideoParam& Panel() { return *panel_; }
    GuiView& ViewImpl() { return *view_; }
    // The action of a command id (cmd::...), or nullptr.
    QAction* Action(int command) const;
    QString PromptText() const;
    // Shown by "Zgłoś problem"; a setting of the program.
    void SetBugReportUrl(const QString& url) { bugReportUrl_ = url; }
    // Runs when the operator asks for the analyzer connection dialog (set by the program).
    void SetConnectionDialog(std::function<void(QWidget*)> show) {
        connectionDialog_ = std::move(show);
    }

    void UpdateCommands();
    void StartMeasurement();
    void StopMeasurement();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QAction* Make(int command, const char* text, std::function<void()> handler);
    void BuildMenus();
    void BuildToolBar();
    void BuildStatusBar();
    void BuildAccelerators();
    void ShowAbout();
    void ShowHelp();
    void OpenBugReport();
    void CyclePane(bool forward);
    void CheckAxisMode(int mode);

    CQuorvelDoc& doc_;
    QSplitter* splitter_;
    CQvVideoParam* panel_;
    MesForm* form_;
    GuiView* view_;
    QLabel* prompt_;
    KeyIndicators* indicators_;
    std::map<int, QAction*> actions_;
    QString bugReportUrl_;
    std::function<void(QWidget*)> connectionDialog_;
};

}  // namespace quorvel
