// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWhatsThis>

#include "document/cquorvel_doc.h"
#include "gui/calibration_commands.h"
#include "gui/dialog_commands.h"
#include "gui/evaluation_commands.h"
#include "gui/gui_operator.h"
#include "gui/gui_view.h"
#include "gui/icons.h"
#include "gui/interpretation_commands.h"
#include "gui/key_indicators.h"
#include "gui/marker_modes.h"
#include "gui/mes_form.h"
#include "gui/report_printing.h"
#include "gui/self_test_dialog.h"
#include "gui/series_commands.h"
#include "gui/video_param.h"

namespace quorvel {

namespace {

constexpr const char* kExitQuestion = "Czy zakończyć działanie programu?";
constexpr const char* kExitCaption = "Zakończenie programu";
constexpr const char* kRevisionText = "$Revision: 1597 $";
constexpr int kPanelWidth = 280;

// Status-bar prompt and tooltip of the toolbar commands ("prompt\ntooltip").
struct Prompt {
    int command;
    const char* text;
};
constexpr Prompt kPrompts[] = {
    {cmd::Open, "Otwarcie pliku z krzywymi\nOtwórz plik "},
    {cmd::Append, "Dołączenie krzywych do pliku\nDołącz do pliku "},
    {cmd::Start, "Start pomiaru\nRozpoczęcie pomiaru "},
    {cmd::Stop, "Zatrzymanie pomiaru\nZatrzymanie pomiaru    Esc "},
    {cmd::PulseParams, "Parametry pomiaru - techniki impulsowe\nTechniki impulsowe "},
    {cmd::LinearParams, "Parametry pomiaru - techniki liniowe\nTechniki liniowe "},
    {cmd::Accessories, "Ustawienia akcesoriów\nAkcesoria "},
    {cmd::CgmdeTest, "Testowanie elektrody CGMDE\nTest CGMDE "},
    {cmd::Smoothing, "Wygładzanie krzywych\nWygładzanie "},
    {cmd::BackgroundGeneration, "Generacja tła\nGeneracja tła "},
    {cmd::CalibrationData, "Dane do kalibracji\nDane do kalibracji "},
    {cmd::ReportSettings, "Ustawienia raportów\nRaporty "},
    {cmd::Undo, "Cofnięcie operacji\nCofnij operację na krzywej / krzywych.    Ctrl+Z "},
    {cmd::About, "Informacje o programie\nO programie "},
    {cmd::HelpTopics, "Tematy pomocy\nPomoc "},
};

}  // namespace

// panel_ and form_ are created inside splitter_, and view_ takes references to both, so the class
// has to declare these members in that order: members are initialised in declaration order,
// whatever the order of this list.
MainWindow::MainWindow(CQuorvelDoc& doc, QWidget* parent)
    : QMainWindow(parent),
      doc_(doc),
      splitter_(new QSplitter(Qt::Horizontal, this)),
      panel_(new CQvVideoParam(splitter_)),
      form_(new MesForm(doc, splitter_)),
      view_(new GuiView(doc, *form_, *panel_, this)),
      prompt_(new QLabel(this)),
      indicators_(nullptr),
      bugReportUrl_(QStringLiteral("https://example.org/quorvel/zglos-problem")) {
    setWindowTitle(QString::fromUtf8(kTitle));
    setWindowIcon(ProgramIcon());
    move(50, 50);
    resize(1155, 750);

    // The order of the two calls fixes the indexes used below: 0 is the panel, 1 the form. With
    // stretch factors 0 and 1 a wider window gives its extra width to the form.
    splitter_->addWidget(panel_);
    splitter_->addWidget(form_);
    splitter_->setChildrenCollapsible(false);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    panel_->setMinimumWidth(200);
    form_->setMinimumSize(200, 150);
    // Of the starting width of 1155 the panel is given 280 and the form the remaining 875. The
    // width here has to agree with the resize above.
    splitter_->setSizes({kPanelWidth, 1155 - kPanelWidth});
    setCentralWidget(splitter_);

    // BuildMenus comes first because it creates the actions that BuildToolBar and
    // BuildAccelerators look up by command number and use without a null check.
    BuildMenus();
    BuildToolBar();
    BuildStatusBar();
    BuildAccelerators();

    // The signal's flag is dropped: UpdateCommands asks the form and the document for their state
    // itself, so it gives the same result whichever signal called it.
    connect(form_, &MesForm::LockChanged, this, [this](bool) { UpdateCommands(); });
    connect(form_, &MesForm::PromptChanged, prompt_, &QLabel::setText);
    connect(form_, &MesForm::AxisModeShown, this, &MainWindow::CheckAxisMode);
    connect(view_, &GuiView::CommandsChanged, this, &MainWindow::UpdateCommands);
    form_->SetRunningQuery([this] { return doc_.Measurement().IsMeasuring(); });

    view_->SetTaskHandler(marker::TaskPeakAnalysis,
                          [this] { ShowPeakStatistics(this, form_->Markers()); });
    // One result function serves both calibration tasks and is told which one it was. task is
    // captured by value, because the loop variable is gone by the time a handler runs.
    for (const int task : {marker::TaskCalibrationData, marker::TaskRegression}) {
        view_->SetTaskHandler(
            task, [this, task] { ShowCalibrationTaskResult(this, doc_, form_->Markers(), task); });
    }
    // The view is registered, and the form's AxisModeShown connected, before the first axis mode
    // is set. Mode 0 is the potential axis, the first entry in CheckAxisMode.
    doc_.AddView(view_);
    doc_.SetAxisMode(0);
    UpdateCommands();
    // The keyboard starts on the curve list, not in the panel's read-only comment.
    form_->CurveList()->setFocus(Qt::OtherFocusReason);
}

// The body of the destructor runs before the window's child objects are destroyed, so the document
// lets go of view_ while it still exists. This also means the document has to outlive the window.
MainWindow::~MainWindow() {
    doc_.RemoveView(view_);
}

// Creates the action as a child of the window and files it under its command number, which puts it
// under the control of UpdateCommands. A number may be used only once: a second Make would replace
// the entry, and the first action would no longer be enabled or greyed with the rest. Without a
// handler the action is left unconnected.
QAction* MainWindow::Make(int command, const char* text, std::function<void()> handler) {
    auto* action = new QAction(QString::fromUtf8(text), this);
    if (handler) {
        connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    }
    actions_[command] = action;
    return action;
}

// Returns nullptr for a number that Make has not seen. Most callers use the result directly, so a
// command has to be made before it is given a key, a toolbar place or a new text.
QAction* MainWindow::Action(int command) const {
    const auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

QString MainWindow::PromptText() const {
    return prompt_->text();
}

void MainWindow::BuildMenus() {
    QWidget* self = this;
    // The handlers below outlive this function. Capturing doc by reference still works, because it
    // is bound to the document itself and not to a local object; self is a local pointer and is
    // therefore captured by value.
    CQuorvelDoc& doc = doc_;
    QMenuBar* bar = menuBar();

    QMenu* file = bar->addMenu(QStringLiteral("&Plik"));
    // The loading step is handed to the form's LoadWithFit, the same way a file named on the
    // command line goes in main. The text import below gets a callback to FitWholeCurve instead.
    file->addAction(Make(cmd::Open, "&Otwórz...\tCtrl+O", [this, self, &doc] {
        OpenCurves(self, doc, [this](const auto& load) { form_->LoadWithFit(load); });
    }));
    file->addAction(
        Make(cmd::Append, "&Dołącz\tCtrl+D", [self, &doc] { AppendCurves(self, doc); }));
    file->addAction(
        Make(cmd::SaveAs, "&Zapisz jako...", [self, &doc] { SaveCurvesAs(self, doc); }));
    file->addAction(
        Make(cmd::Export1ms, "&Eksportuj 1ms", [&doc] { doc.Files().ExportRawSamplesCommand(); }));
    file->addAction(Make(cmd::ExportDataPackage, "Eksportuj &pakiet danych...",
                         [self, &doc] { ExportDataPackageCommand(self, doc); }));
    file->addAction(Make(
        cmd::ImportText, "Importuj krzywe z pliku &tekstowego...",
        [this, self, &doc] { ImportTextCommand(self, doc, [this] { form_->FitWholeCurve(); }); }));
    file->addSeparator();
    file->addAction(
        Make(cmd::SaveParams, "Zapisz p&arametry", [self, &doc] { SaveParams(self, doc); }));
    file->addAction(
        Make(cmd::ReadParams, "&Czytaj parametry", [self, &doc] { ReadParams(self, doc); }));
    file->addAction(Make(cmd::CopyParams, "Kop&iuj parametry\tCtrl+C",
                         [&doc] { doc.Files().CopyCurveParametersCommand(); }));
    // Kept as an anchor: undo and redo are made only after all the menus and are then inserted
    // above this separator.
    QAction* beforeExit = file->addSeparator();
    // Goes through close() and not through a direct exit, so closeEvent asks its question here as
    // well.
    file->addAction(Make(cmd::Exit, "&Koniec\tCtrl+K", [this] { close(); }));

    QMenu* measure = bar->addMenu(QStringLiteral("Po&miar"));
    measure->addAction(Make(cmd::Start, "&Start pomiaru", [this] { StartMeasurement(); }));
    measure->addAction(
        Make(cmd::PulseParams, "Parametry pomiaru - techniki &impulsowe", [this, self, &doc] {
            // A true result from the dialog means that the measurement is to start at once; with
            // false nothing more happens. The linear technique below follows the same rule.
            if (EditPulseParams(self, doc)) StartMeasurement();
        }));
    measure->addAction(
        Make(cmd::LinearParams, "Parametry pomiaru - techniki &liniowe", [this, self, &doc] {
            if (EditLinearParams(self, doc)) StartMeasurement();
        }));
    measure->addAction(
        Make(cmd::Accessories, "&Akcesoria", [self, &doc] { OpenAccessories(self, doc); }));
    measure->addAction(
        Make(cmd::CgmdeTest, "&Test CGMDE", [self, &doc] { OpenDropTest(self, doc); }));
    measure->addAction(Make(cmd::Series, "Se&ria pomiarów", [&doc] { ChooseSeries(doc); }));
    measure->addSeparator();
    measure->addAction(Make(cmd::Connection, "&Połączenie z analizatorem...", [this] {
        // The function is set from outside through SetConnectionDialog, as main does once the
        // window exists. Until then it is empty, and calling an empty std::function would throw.
        if (connectionDialog_) connectionDialog_(this);
    }));

    QMenu* interp = bar->addMenu(QStringLiteral("&Interpretacja"));
    interp->addAction(Make(cmd::InterpretationSettings, "&Ustawienia",
                           [self, &doc] { EditInterpretationSettings(self, doc); }));
    interp->addAction(Make(cmd::Smoothing, "&Wygładzanie", [&doc] { doc.Processing().Smooth(); }));
    interp->addAction(Make(cmd::SpikeRemoval, "Usuwanie &zaburzeń impulsowych",
                           [self, &doc] { RemoveSpikesCommand(self, doc); }));
    interp->addAction(Make(cmd::Averaging, "Uśre&dnianie", [&doc] { doc.Processing().Average(); }));
    interp->addAction(Make(cmd::RelativeCoordinates, "Współrzędne wz&ględne",
                           [this, &doc] { StartRelativeHeight(doc, form_->Markers()); }));
    interp->addAction(
        Make(cmd::PeakSearch, "&Szukanie pików", [&doc] { doc.Processing().SearchPeaks(); }));
    interp->addSeparator();
    interp->addAction(Make(cmd::StoreBackground, "Zapa&miętywanie krzywej aktywnej jako tła",
                           [&doc] { doc.Processing().RememberActiveAsBackground(); }));
    interp->addAction(Make(cmd::BackgroundGeneration, "Ge&neracja tła",
                           [this, &doc] { StartBackgroundGeneration(doc, form_->Markers()); }));
    interp->addAction(Make(cmd::SubtractFromActive, "&Odejmowanie tła od aktywnych",
                           [&doc] { doc.Processing().SubtractBackgroundFromActive(); }));
    interp->addAction(Make(cmd::SubtractFromInactive, "Odejmowanie tła od nie&aktywnych",
                           [&doc] { doc.Processing().SubtractBackgroundFromInactive(); }));
    interp->addSeparator();
    interp->addAction(
        Make(cmd::Shift, "&Przesuwanie", [this, &doc] { StartShift(doc, form_->Markers()); }));
    // This only passes the document and the markers on. ShowPeakStatistics is called from the
    // handler that the constructor set for TaskPeakAnalysis, so the two have to be kept in step.
    interp->addAction(Make(cmd::PeakStatistics, "Analiza s&tatystyczna piku/fali",
                           [this, &doc] { StartPeakStatistics(doc, form_->Markers()); }));
    // Created once as the window's child and shared by all runs of the command, so the pointer
    // captured in the handler stays valid as long as the action does.
    auto* evaluation = new EvaluationCommands(doc, *form_, this);
    interp->addAction(
        Make(cmd::AutoEvaluation, "Ocena automat&yczna...", [evaluation] { evaluation->Run(); }));
    interp->addSeparator();
    interp->addAction(
        Make(cmd::Rename, "Zmiana nazwy &krzywej", [self, &doc] { RenameCurve(self, doc); }));
    interp->addAction(Make(cmd::Clipboard, "Sc&howek", [this] { form_->CopyGraphToClipboard(); }));
    interp->addSeparator();
    // The position in this table is the mode number given to SetAxisMode, so the order has to
    // match the list in CheckAxisMode.
    const std::pair<int, const char*> axisItems[] = {
        {cmd::AxisPotential, "Na osi X: Pot&encjał"},
        {cmd::AxisTime, "Na osi X: &Czas"},
        {cmd::AxisSample, "Na osi X: Nume&r nieuśrendnionej próbki"}};
    for (int mode = 0; mode < 3; ++mode) {
        QAction* action = Make(axisItems[mode].first, axisItems[mode].second,
                               [&doc, mode] { doc.SetAxisMode(mode); });
        // The three items are checkable but form no exclusive group; CheckAxisMode is what keeps a
        // single one of them marked.
        action->setCheckable(true);
        interp->addAction(action);
    }

    QMenu* calibration = bar->addMenu(QStringLiteral("&Kalibracja"));
    calibration->addAction(Make(cmd::CalibrationSettings, "&Ustawienia",
                                [self, &doc] { EditCalibrationSettings(self, doc); }));
    calibration->addAction(Make(cmd::CalibrationData, "&Dane do kalibracji",
                                [this, &doc] { StartCalibrationData(doc, form_->Markers()); }));
    calibration->addAction(
        Make(cmd::DeterminationResult, "&Wynik oznaczenia", [&doc] { ShowDetermination(doc); }));
    calibration->addAction(Make(cmd::QuantificationLimit, "&Granica oznaczalnosci",
                                [self, &doc] { ComputeQuantificationLimit(self, doc); }));
    calibration->addAction(Make(cmd::NewCalibration, "&Nowa kalibracja",
                                [&doc] { doc.Calibration().NewCalibration(); }));
    calibration->addAction(Make(cmd::ReadCalibration, "&Czytaj kalibrację",
                                [&doc] { doc.Calibration().ReadCalibration(); }));
    calibration->addAction(Make(cmd::SaveCalibration, "&Zapisz kalibrację",
                                [&doc] { doc.Calibration().SaveCalibration(); }));
    calibration->addAction(Make(cmd::ShowCalibration, "&Pokaż kalibrację",
                                [self, &doc] { ShowCalibration(self, doc); }));
    calibration->addAction(Make(cmd::ResultStatistics, "&Analiza statystyczna wyników",
                                [this, &doc] { StartResultsStatistics(doc, form_->Markers()); }));

    QMenu* reports = bar->addMenu(QStringLiteral("&Raporty"));
    reports->addAction(
        Make(cmd::ReportSettings, "&Ustawienia", [self, &doc] { EditReportSettings(self, doc); }));
    reports->addAction(Make(cmd::ReportCurve, "&Krzywa i parametry pomiaru", [self, &doc] {
        PrintReport(self, doc, report_kind::CurveAndParameters);
    }));
    reports->addAction(Make(cmd::ReportStandard, "Raport &standardowy",
                            [self, &doc] { PrintReport(self, doc, report_kind::Standard); }));
    reports->addAction(Make(cmd::ReportFull, "Raport p&ełny",
                            [self, &doc] { PrintReport(self, doc, report_kind::Full); }));
    reports->addSeparator();
    reports->addAction(Make(cmd::ReportPdf, "&Zapisz raport jako PDF...",
                            [self, &doc] { SaveReportAsPdf(self, doc); }));

    QMenu* help = bar->addMenu(QStringLiteral("Pomo&c"));
    // UpdateCommands finds the help menu by this name in order to leave it open while the form is
    // locked. A changed name has to be changed there too.
    help->setObjectName(QStringLiteral("helpMenu"));
    help->addAction(Make(cmd::HelpTopics, "&Tematy pomocy", [this] { ShowHelp(); }));
    // Added without Make, so it has no command number and UpdateCommands never greys it.
    help->addAction(QStringLiteral("Test &programu"), this, [this] { ShowSelfTestDialog(this); });
    help->addSeparator();
    help->addAction(Make(cmd::About, "&O Quorvel...", [this] { ShowAbout(); }));
    help->addAction(Make(cmd::BugReport, "&Zgłoś problem", [this] { OpenBugReport(); }));

    // Commands of the window without a menu entry.
    Make(cmd::Stop, "Zatrzymanie pomiaru", [this] { StopMeasurement(); });
    // These actions are in no menu yet, but the toolbar, the accelerators and the insertion below
    // find them by number, so they have to be made before any of those.
    Make(cmd::Undo, "Cofnij", [&doc] { doc.Undo(); });
    Make(cmd::Redo, "Ponów", [&doc] { doc.Redo(); });
    // The undo history is reached from the file menu too, where each item names its step.
    file->insertAction(beforeExit, Action(cmd::Undo));
    file->insertAction(beforeExit, Action(cmd::Redo));
    // Placed above undo, this closes the group: the menu now ends with separator, undo, redo,
    // separator, exit.
    file->insertSeparator(Action(cmd::Undo));

    for (const Prompt& prompt : kPrompts) {
        // The first part becomes the status-bar prompt, the second the tooltip without its outer
        // spaces, so "Otwórz plik " is shown as "Otwórz plik". value() gives an empty string if a
        // part is absent, and a prompt whose command has no action is passed over.
        const QStringList parts = QString::fromUtf8(prompt.text).split(QLatin1Char('\n'));
        if (QAction* action = Action(prompt.command)) {
            action->setStatusTip(parts.value(0));
            action->setToolTip(parts.value(1).trimmed());
        }
    }
    // The undo button's tooltip names the step once there is one (UpdateCommands).
    Action(cmd::Undo)->setProperty("promptTip", Action(cmd::Undo)->toolTip());
}

// The toolbar shows the same action objects as the menus, so enabling, greying or renaming one in
// UpdateCommands changes both places at once.
void MainWindow::BuildToolBar() {
    QToolBar* tools = addToolBar(QStringLiteral("Standardowy"));
    tools->setObjectName(QStringLiteral("StandardToolBar"));
    tools->setIconSize(QSize(22, 22));
    tools->setMovable(true);
    tools->setAllowedAreas(Qt::AllToolBarAreas);
    const std::initializer_list<std::initializer_list<int>> groups = {
        {cmd::Open, cmd::Append},
        {cmd::Start},
        {cmd::Stop},
        {cmd::PulseParams},
        {cmd::LinearParams},
        {cmd::Accessories, cmd::CgmdeTest},
        {cmd::Smoothing, cmd::BackgroundGeneration, cmd::CalibrationData, cmd::ReportSettings},
        {cmd::Undo},
        {cmd::About, cmd::HelpTopics}};
    bool first = true;
    for (const auto& group : groups) {
        // Separators go between groups only: the nine groups get eight, and none stands before the
        // first button.
        if (!first) tools->addSeparator();
        first = false;
        for (int command : group) {
            QAction* action = Action(command);
            action->setIcon(CommandIcon(command));
            tools->addAction(action);
        }
    }
}

void MainWindow::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    // The prompt is shown literally, even if its text happens to look like markup.
    prompt_->setTextFormat(Qt::PlainText);
    // Without an explicit minimum a label asks for the width of its whole text, and a long prompt
    // could keep the window from being made narrower.
    prompt_->setMinimumWidth(1);
    bar->addWidget(prompt_, 1);
    indicators_ = new KeyIndicators(*bar);
}

void MainWindow::BuildAccelerators() {
    // The action must already exist. The given list replaces any shortcuts it had, and adding the
    // action to the window lets its keys work even for commands that stand in no menu.
    auto keys = [this](int command, std::initializer_list<QKeySequence> sequences) {
        QAction* action = Action(command);
        action->setShortcuts(QList<QKeySequence>(sequences));
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    };
    keys(cmd::Open, {QKeySequence(Qt::CTRL | Qt::Key_O)});
    // Append is on Ctrl+S; the Ctrl+D shown in the menu has no key behind it.
    keys(cmd::Append, {QKeySequence(Qt::CTRL | Qt::Key_S)});
    // An alias has a number and keys of its own but triggers the menu's action, so both ways run
    // one handler and a change to it is made in one place.
    Make(cmd::CopyParamsAlias, "Kopiuj parametry", [this] { Action(cmd::CopyParams)->trigger(); });
    keys(cmd::CopyParamsAlias,
         {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    Make(cmd::DeleteActive, "Usuń aktywną krzywą", [this] { doc_.DeleteActive(); });
    keys(cmd::DeleteActive,
         {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
    Make(cmd::UndoAlias, "Cofnij", [this] { Action(cmd::Undo)->trigger(); });
    keys(cmd::UndoAlias,
         {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)});
    keys(cmd::Redo, {QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Has its own number because the menu-less stop action carries no key. UpdateCommands treats
    // both numbers alike, which keeps Esc working during a measurement, when the form may be
    // locked.
    Make(cmd::StopAlias, "Zatrzymanie pomiaru", [this] { StopMeasurement(); });
    keys(cmd::StopAlias, {QKeySequence(Qt::Key_Escape)});
    Make(cmd::Help, "Pomoc", [this] { ShowHelp(); });
    keys(cmd::Help, {QKeySequence(Qt::Key_F1)});
    Make(cmd::ContextHelp, "Pomoc kontekstowa", [] { QWhatsThis::enterWhatsThisMode(); });
    keys(cmd::ContextHelp, {QKeySequence(Qt::SHIFT | Qt::Key_F1)});
    Make(cmd::NextPane, "Następny panel", [this] { CyclePane(true); });
    keys(cmd::NextPane, {QKeySequence(Qt::Key_F6)});
    Make(cmd::PreviousPane, "Poprzedni panel", [this] { CyclePane(false); });
    keys(cmd::PreviousPane, {QKeySequence(Qt::SHIFT | Qt::Key_F6)});
}

namespace {

// Help and the about box change nothing, so they stay available while the controls are locked.
bool AlwaysAvailable(int command) {
    // HelpTopics is the menu and toolbar entry and Help the one behind F1; they are separate
    // actions, so both are listed. A new command that has to survive the lock must be added here.
    return command == cmd::About || command == cmd::HelpTopics || command == cmd::Help ||
           command == cmd::ContextHelp || command == cmd::BugReport;
}

}  // namespace

// Works out the state of every numbered action afresh from the form's lock and the document,
// keeping no state of its own. It runs after a lock change, a signal from the view and each start
// or stop. The loop over all actions has to come first, since undo and redo then narrow its
// result.
void MainWindow::UpdateCommands() {
    const bool locked = form_->ControlsLocked();
    const bool running = doc_.Measurement().IsMeasuring();
    for (const auto& [command, action] : actions_) {
        bool enabled = !locked || AlwaysAvailable(command);
        // Stop is greyed only when the form is locked and nothing is being measured. Locked while
        // measuring it stays enabled, and so it does when the form is not locked, whether or not a
        // measurement runs.
        if (command == cmd::Stop || command == cmd::StopAlias) enabled = !(locked && !running);
        action->setEnabled(enabled);
    }
    // Undo and redo name the step they would take and are greyed without one.
    const QString undoText = QString::fromStdString(doc_.UndoText());
    QAction* undo = Action(cmd::Undo);
    // The first six characters are taken to be "Cofnij" and are exchanged for the form with a menu
    // mnemonic: "Cofnij X" becomes "Co&fnij X". The redo text below does the same with the five
    // characters of "Ponów". A change to the document's wording has to keep these lengths.
    undo->setText(QString(undoText).replace(0, 6, QStringLiteral("Co&fnij")) +
                  QStringLiteral("\tCtrl+Z"));
    // isEnabled() still holds the answer of the loop above, so the lock and the history both have
    // to allow the step. As the loop sets it anew each time, a greyed undo can come back.
    undo->setEnabled(undo->isEnabled() && doc_.Store().History().CanUndo());
    // With an empty history the tooltip goes back to the one that BuildMenus saved in promptTip,
    // because this line has overwritten the original.
    undo->setToolTip(doc_.Store().History().CanUndo() ? undoText + QStringLiteral("    Ctrl+Z")
                                                      : undo->property("promptTip").toString());
    QAction* redo = Action(cmd::Redo);
    redo->setText(QString::fromStdString(doc_.RedoText()).replace(0, 5, QStringLiteral("Po&nów")) +
                  QStringLiteral("\tCtrl+Y"));
    redo->setEnabled(redo->isEnabled() && doc_.Store().History().CanRedo());
    // The whole menu but help is greyed while the form is locked.
    for (QAction* menu : menuBar()->actions()) {
        // An entry of the menu bar need not open a menu, so the pointer is tested before its name
        // is read.
        const bool help =
            menu->menu() != nullptr && menu->menu()->objectName() == QLatin1String("helpMenu");
        // Greying the menus comes on top of greying their actions: the help menu stays open, and
        // inside it AlwaysAvailable decides which numbered commands can be used.
        menu->setEnabled(!locked || help);
    }
}

void MainWindow::StartMeasurement() {
    doc_.Measurement().StartMeasurement();
    // The commands follow what the document reports after the call, not an assumed success, so a
    // start that did not take place leaves them in the right state.
    UpdateCommands();
}

void MainWindow::StopMeasurement() {
    doc_.Measurement().StopMeasurement();
    UpdateCommands();
}

void MainWindow::CheckAxisMode(int mode) {
    const int commands[] = {cmd::AxisPotential, cmd::AxisTime, cmd::AxisSample};
    // A mode outside 0 to 2 clears all three marks. setChecked does not emit triggered, so marking
    // an item here does not call SetAxisMode again.
    for (int i = 0; i < 3; ++i) Action(commands[i])->setChecked(i == mode);
}

// Every way of closing the window comes through here. An ignored event leaves it open and the
// program running; the question is asked through the document's operator and not through a message
// box of this class.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (!doc_.Op().AskYesNo(kExitQuestion, kExitCaption)) {
        event->ignore();
        return;
    }
    event->accept();
}

void MainWindow::ShowAbout() {
    // The dialog lives on the stack and owns its labels, layouts and buttons, so all of them go
    // when exec() has returned and the function ends.
    QDialog box(this);
    box.setWindowTitle(QStringLiteral("Quorvel"));
    auto* layout = new QHBoxLayout(&box);
    auto* icon = new QLabel(&box);
    icon->setPixmap(ProgramIcon().pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon);
    auto* lines = new QVBoxLayout;
    layout->addLayout(lines);
    // Removing the dollar signs turns the revision text into "Revision: 1597 ", so the line reads
    // "Quorvel Revision: 1597" followed by blanks.
    const QString product =
        QStringLiteral("Quorvel ") + QString::fromLatin1(kRevisionText).remove('$') + ' ';
    lines->addWidget(new QLabel(product, &box));
    // Both macros are filled in when this source file is compiled, so the time shown does not move
    // when only other files are rebuilt.
    lines->addWidget(
        new QLabel(QString::asprintf("Kompilacja: %s @ %s", __DATE__, __TIME__), &box));
    lines->addSpacing(8);
    lines->addWidget(new QLabel(QStringLiteral("Zespół projektu Quorvel"), &box));
    lines->addWidget(
        new QLabel(QStringLiteral("Oprogramowanie wolne, licencja GPL-3.0-or-later"), &box));
    // Shows the address in force: the constructor's default, or the one main has read from the
    // settings.
    lines->addWidget(new QLabel(QStringLiteral("Zgłoszenia: ") + bugReportUrl_, &box));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    lines->addWidget(buttons);
    box.exec();
}

void MainWindow::ShowHelp() {
    QMessageBox::information(
        this, QStringLiteral("Tematy pomocy"),
        QStringLiteral("Pomiar: menu \"Pomiar\" – parametry technik impulsowych lub liniowych, "
                       "potem \"Start pomiaru\"; Esc zatrzymuje pomiar.\n"
                       "Adres analizatora: \"Pomiar\" → \"Połączenie z analizatorem...\".\n"
                       "Krzywe: \"Plik\" → \"Otwórz...\" (Ctrl+O), \"Dołącz\" (Ctrl+S), "
                       "\"Zapisz jako...\"; pliki można upuścić na wykres.\n"
                       "Wykres: suwak \"Tryb myszy\" – Aktywuj (kliknięcie wybiera krzywą), "
                       "Powiększ, Kursor, Przeglądaj; Ctrl przytrzymany powiększa.\n"
                       "Ctrl+X usuwa aktywną krzywą, Ctrl+Z cofa operację."));
}

void MainWindow::OpenBugReport() {
    OpenOrShowAddress(this, bugReportUrl_);
}

void MainWindow::CyclePane(bool forward) {
    QWidget* panes[] = {panel_, form_};
    // isAncestorOf does not count a widget as its own ancestor, so the case where the form itself
    // holds the focus is tested separately.
    const bool inForm = form_->isAncestorOf(focusWidget()) || focusWidget() == form_;
    QWidget* next = (inForm == forward) ? panes[0] : panes[1];
    next->setFocus(Qt::ShortcutFocusReason);
    // The form passes the focus on to its curve list, the same place where the constructor puts
    // the keyboard at the start.
    if (next == form_) form_->CurveList()->setFocus(Qt::ShortcutFocusReason);
}

}  // namespace quorvel
