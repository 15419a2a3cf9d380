// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program: quorvel [--simulator | --analyzer HOST[:PORT]] [FILE]
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <memory>

#include "document/cquorvel_doc.h"
#include "document/doc_series.h"
#include "gui/connection_dialog.h"
#include "gui/gui_operator.h"
#include "gui/load_progress.h"
#include "gui/main_window.h"
#include "gui/mes_form.h"
#include "gui/qt_scheduler.h"
#include "gui/qt_sound.h"
#include "gui/series_commands.h"
#include "sim/sim_server.h"
#include "transport/analyzer_settings.h"
#include "transport/qt_tcp_transport.h"

using namespace quorvel;

namespace {

// The address the link uses in this run and whether it is only for this run.
struct RunAddress {
    AnalyzerAddress address;
    bool forThisRunOnly = false;
};

// A file named on the command line is loaded once the window is up, as if opened.
void LoadStartFile(QString path, MainWindow& window, CQuorvelDoc& doc) {
    if (path.startsWith(QLatin1Char('"'))) {
        path.remove(0, 1);
        if (path.endsWith(QLatin1Char('"'))) path.chop(1);
    }
    const QFileInfo info(path);
    QDir::setCurrent(info.absolutePath());
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kProgramTitle),
                    info.absoluteFilePath(), QMessageBox::Ok, &window);
    box.exec();
    window.Form().LoadWithFit(
        [&] { LoadAllFromFileAside(&window, doc, info.absoluteFilePath().toStdString()); });
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    // The windowing system's hidden leader window of the program takes this name; named like
    // the main window, it no longer shows up in window lists as a second, empty "Quorvel".
    QApplication::setApplicationDisplayName(QStringLiteral("Analizator elektrochemiczny"));
    // The toolkit's own texts (file dialogs, standard buttons) in Polish like the rest of the
    // program; without the translation file they stay in English.
    QTranslator toolkitTexts;
    if (toolkitTexts.load(QLocale(QLocale::Polish), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&toolkitTexts);
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Analizator elektrochemiczny"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption simulator(
        QStringLiteral("simulator"),
        QStringLiteral("Uruchamia symulowany analizator w programie i łączy się z nim."));
    const QCommandLineOption analyzer(
        QStringLiteral("analyzer"), QStringLiteral("Adres analizatora na czas tego uruchomienia."),
        QStringLiteral("HOST[:PORT]"));
    const QCommandLineOption speed(QStringLiteral("simulator-speed"),
                                   QStringLiteral("Tempo symulatora (1 = czas rzeczywisty)."),
                                   QStringLiteral("F"), QStringLiteral("1"));
    const QCommandLineOption measure(QStringLiteral("measure"),
                                     QStringLiteral("Rozpoczyna pomiar po uruchomieniu."));
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Zapisuje obraz okna do pliku PNG po czasie --screenshot-delay i kończy."),
        QStringLiteral("FILE"));
    const QCommandLineOption screenshotDelay(QStringLiteral("screenshot-delay"),
                                             QStringLiteral("Milisekundy do zapisu obrazu."),
                                             QStringLiteral("MS"), QStringLiteral("3000"));
    parser.addOptions({simulator, analyzer, speed, measure, screenshot, screenshotDelay});
    parser.addPositionalArgument(QStringLiteral("plik"), QStringLiteral("Plik krzywych."),
                                 QStringLiteral("[plik]"));
    parser.process(app);

    RunAddress run{LoadAnalyzerAddress(), false};
    if (parser.isSet(analyzer)) {
        const auto parsed = ParseAnalyzerAddress(parser.value(analyzer).toStdString());
        if (!parsed) {
            std::fprintf(stderr, "quorvel: niepoprawny adres analizatora: %s\n",
                         qPrintable(parser.value(analyzer)));
            return 2;
        }
        run = {*parsed, true};
    }
    std::unique_ptr<sim::SimServerThread> simulated;
    if (parser.isSet(simulator)) {
        sim::SimServerOptions options;
        bool ok = false;
        options.speed = parser.value(speed).toDouble(&ok);
        if (!ok || options.speed <= 0.0) options.speed = 1.0;
        simulated = std::make_unique<sim::SimServerThread>(options);
        const quint16 port = simulated->Start();
        if (port == 0) {
            std::fprintf(stderr, "quorvel: nie udało się uruchomić symulatora analizatora\n");
            return 1;
        }
        run = {{"127.0.0.1", port}, true};
    }

    GuiOperator op;
    // The document's timers and sounds; they outlive the document.
    QtScheduler scheduler;
    QtSound sound;
    CQuorvelDoc doc(op);
    doc.Series().SetPlatform(&scheduler, &sound);
    doc.Series().SetEndSoundPath(EndSoundPath().toStdString());
    QtTcpTransport transport;
    doc.Measurement().SetAnalyzerTransport(&transport);
    doc.Measurement().SetAnalyzerAddress(run.address.host, run.address.port);
    doc.Measurement().SetDataFolder(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());

    MainWindow window(doc);
    op.SetParent(&window);
    op.SetCurvePreview([&doc](const std::string& path) { return doc.Files().CurvePreview(path); });
    // The bug-report page is a setting of the shared store; without one the window's default
    // address stays.
    const QString bugReportUrl = QSettings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel"))
                                     .value(QStringLiteral("bugReport/url"))
                                     .toString()
                                     .trimmed();
    if (!bugReportUrl.isEmpty()) window.SetBugReportUrl(bugReportUrl);
    window.SetConnectionDialog([&doc, &run](QWidget* parent) {
        ConnectionDialog dialog(run.address, !run.forThisRunOnly, parent);
        if (dialog.exec() != QDialog::Accepted) return;
        run.address = dialog.Address();
        doc.Measurement().SetAnalyzerAddress(run.address.host, run.address.port);
        if (dialog.Remember()) SaveAnalyzerAddress(run.address);
    });
    window.show();
    // A measurement that a crash or a kill cut short is offered back before anything else.
    QTimer::singleShot(0, &window, [&doc] { doc.Measurement().OfferRecovery(); });

    const QStringList files = parser.positionalArguments();
    if (!files.isEmpty()) {
        QTimer::singleShot(0, &window, [&] { LoadStartFile(files.front(), window, doc); });
    }
    if (parser.isSet(measure)) {
        // As the operator would: confirm a message box still open (the start file's path),
        // then start.
        QTimer::singleShot(300, &window, [&window] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                box->accept();
            }
            QTimer::singleShot(100, &window, [&window] { window.StartMeasurement(); });
        });
    }
    if (parser.isSet(screenshot)) {
        const QString target = parser.value(screenshot);
        QTimer::singleShot(parser.value(screenshotDelay).toInt(), &window, [&window, target] {
            const bool saved = window.grab().save(target, "PNG");
            std::fprintf(stderr, saved ? "quorvel: %s\n" : "quorvel: cannot write %s\n",
                         qPrintable(target));
            QApplication::exit(saved ? 0 : 1);
        });
    }
    const int status = app.exec();
    doc.Measurement().SetAnalyzerTransport(nullptr);
    return status;
}
