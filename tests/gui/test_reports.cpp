// SPDX-License-Identifier: GPL-3.0-or-later
// The "Raporty" commands as the operator meets them: the settings dialog, the PDF file with
// its overwrite question, and the menu entries.

// The project headers come first: they use names that Qt defines as macros.
#include "document/cquorvel_doc.h"
#include "document/scripted_operator.h"
#include "gui/dialog_test_support.h"
#include "gui/icons.h"
#include "gui/main_window.h"
#include "gui/report_dialog.h"
#include "gui/report_printing.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace quorvel;
using quorvel::test::ScriptedOperator;
using quorvel::test::WhenModal;

namespace {

// Gives a named curve with a technique and 20 points, enough for a report to draw. The last point
// is 380, -81, 9.5. The caller owns it and hands it over to the document's store.
std::unique_ptr<Curve> SmallCurve() {
    auto curve = std::make_unique<Curve>(20);
    curve->SetName("próbka");
    curve->SetFileName("/dane/pomiar.volt");
    curve->SetParam(slot::Technique, technique::DifferentialPulse);
    curve->SetParam(slot::PointCount, 20);
    for (int i = 0; i < 20; ++i) curve->AddPoint(i * 20.0, -100.0 + i, 0.5 * i);
    return curve;
}

// The name must be the object name of a push button inside the dialog, since the result of the
// search is used directly.
void Click(QDialog* dialog, const char* name) {
    dialog->findChild<QPushButton*>(QString::fromLatin1(name))->click();
}

}  // namespace

// The tests call the report functions with a null parent and a document holding at most one curve,
// and the last one goes through the menu of a real window. Modal dialogs are answered by a handler
// set up beforehand, questions by the answers given to ScriptedOperator. What the operator would
// have read is then compared from its lists.
class ReportsTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Runs before the tests, so that whatever goes through QStandardPaths lands in Qt's test
    // locations and not in the user's own folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void settingsNeedOneActiveCurve() {
        ScriptedOperator op;
        CQuorvelDoc doc(op);
        // The document is empty, so the message must come in place of the dialog. No handler is
        // waiting here to close one.
        EditReportSettings(nullptr, doc);
        QCOMPARE(op.messages, std::vector<std::string>{"Brak krzywej aktywnej"});
        QCOMPARE(op.captions, std::vector<std::string>{"BŁĄD"});
    }

    void settingsDialogStoresOnOkAndDiscardsOnCancel() {
        ScriptedOperator op;
        CQuorvelDoc doc(op);
        doc.Store().AddExisting(SmallCurve());
        doc.Select(0);
        doc.Reports().SetSettings({"stary opis", "", "", "", report_kind::Standard});

        // The handler has to be in place before EditReportSettings is called, because that call
        // returns only once the dialog is closed. Standard shows as kind1 and choosing kind2 must
        // come back as Full.
        WhenModal<QvPrintU>([](QvPrintU* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Raporty - ustawienia"));
            auto* description = dialog->findChild<QLineEdit*>(QStringLiteral("description"));
            QCOMPARE(description->text(), QStringLiteral("stary opis"));
            QVERIFY(dialog->findChild<QRadioButton*>(QStringLiteral("kind1"))->isChecked());
            description->setText(QStringLiteral("Woda z kranu"));
            dialog->findChild<QLineEdit*>(QStringLiteral("operatorName"))
                ->setText(QStringLiteral("J. Nowak"));
            dialog->findChild<QRadioButton*>(QStringLiteral("kind2"))->click();
            Click(dialog, "ok");
        });
        EditReportSettings(nullptr, doc);
        QCOMPARE(doc.Reports().Settings().description, std::string("Woda z kranu"));
        QCOMPARE(doc.Reports().Settings().operatorName, std::string("J. Nowak"));
        QCOMPARE(doc.Reports().Settings().reportKind, report_kind::Full);

        // The second pass starts from what the first one stored, so after the cancel the
        // description must still be the one confirmed with OK.
        WhenModal<QvPrintU>([](QvPrintU* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("description"))->setText("inny");
            Click(dialog, "cancel");
        });
        EditReportSettings(nullptr, doc);
        QCOMPARE(doc.Reports().Settings().description, std::string("Woda z kranu"));
        QVERIFY(op.messages.empty());
    }

    void pdfAsksBeforeReplacingAFile() {
        QTemporaryDir dir;
        ScriptedOperator op;
        CQuorvelDoc doc(op);
        doc.Store().AddExisting(SmallCurve());
        doc.Select(0);
        // The extension is added when the name has none.
        const QString written = SaveReportAsPdf(nullptr, doc, dir.filePath(QStringLiteral("r")));
        QCOMPARE(written, dir.filePath(QStringLiteral("r.pdf")));
        QFile file(written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
        // Closed before the file is resized and replaced below, which an open handle can prevent
        // on some systems.
        file.close();
        QVERIFY(op.questions.empty());

        QFile::resize(written, 10);  // a mark that shows whether the file was replaced
        // A refusal gives back an empty name and leaves the 10 bytes alone. With the answer true
        // below, the same call returns the name and the file grows past 1000 bytes.
        op.answers = {false};
        QVERIFY(SaveReportAsPdf(nullptr, doc, written).isEmpty());
        QCOMPARE(op.questions.size(), size_t{1});
        // A new QFileInfo is made for each check because one that is kept may answer with a cached
        // size.
        QCOMPARE(QFileInfo(written).size(), qint64{10});

        op.answers = {true};
        QCOMPARE(SaveReportAsPdf(nullptr, doc, written), written);
        QVERIFY(QFileInfo(written).size() > 1000);

        // The folder does not exist, so the file cannot be created. This failure also returns an
        // empty name, and only the message tells it from a refused overwrite.
        QVERIFY(
            SaveReportAsPdf(nullptr, doc, dir.filePath(QStringLiteral("no/such/r.pdf"))).isEmpty());
        QCOMPARE(op.messages.back(), std::string("Błąd podczas zapisu raportu do pliku"));
    }

    void reportsMenuIsLive() {
        ScriptedOperator op;
        CQuorvelDoc doc(op);
        MainWindow window(doc);
        QMenu* reports = nullptr;
        // The menu is found by its text, including the mnemonic mark, while the entries below are
        // compared with the mark removed. Their order counts too.
        for (QAction* menu : window.menuBar()->actions())
            if (menu->text() == QStringLiteral("&Raporty")) reports = menu->menu();
        QVERIFY(reports != nullptr);
        QStringList items;
        for (QAction* action : reports->actions())
            if (!action->isSeparator()) items << action->text().remove('&');
        QCOMPARE(items,
                 QStringList({"Ustawienia", "Krzywa i parametry pomiaru", "Raport standardowy",
                              "Raport pełny", "Zapisz raport jako PDF..."}));
        // The entries stay enabled without a curve, since the commands themselves explain what is
        // missing.
        for (int command : {cmd::ReportSettings, cmd::ReportCurve, cmd::ReportStandard,
                            cmd::ReportFull, cmd::ReportPdf})
            QVERIFY(window.Action(command)->isEnabled());
        // Without a curve every report command answers with the message and prints nothing.
        window.Action(cmd::ReportFull)->trigger();
        // The curve has to be checked before a file name is asked for: nothing here would answer a
        // file dialog.
        window.Action(cmd::ReportPdf)->trigger();
        QCOMPARE(op.messages.size(), size_t{2});
        QCOMPARE(op.messages.front(), std::string("Brak krzywej aktywnej"));
    }
};

// The class is declared in a source file, so the moc output included below supplies the code that
// Q_OBJECT needs to link.
QTEST_MAIN(ReportsTest)
#include "test_reports.moc"
