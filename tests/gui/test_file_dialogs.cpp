// SPDX-License-Identifier: GPL-3.0-or-later
// The file choosers and message boxes as the operator meets them: what they are titled, what
// they ask before replacing a file, what the file list shows, that they never wait on a file
// that is not a regular one, and the keys of the save form.

// The project headers come first: they use names that Qt defines as macros.
#include "document/cquorvel_doc.h"
#include "document/scripted_operator.h"
#include "gui/dialog_commands.h"
#include "gui/dialog_test_support.h"
#include "gui/file_dialogs.h"
#include "gui/gui_operator.h"
#include "gui/open_curves_dialog.h"
#include "gui/save_form.h"

#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>

using namespace quorvel;
using quorvel::test::MakeCurve;
using quorvel::test::Rows;
using quorvel::test::ScriptedOperator;
using quorvel::test::WhenModal;

namespace {

// Polls the condition every 10 ms while QTest::qWait keeps the event loop running, which lets
// queued work such as folder listing and focus changes happen meanwhile. The condition is tested
// before the clock, so one that already holds returns true at once, and false means that more than
// ms milliseconds went by without it.
bool WaitFor(const std::function<bool()>& condition, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms) return false;
        QTest::qWait(10);
    }
    return true;
}

// The button box files its confirming button under Save or Open according to the accept mode, so
// it is looked up by role and not by its label, which a chooser may change. This needs Qt's own
// widget dialog; a native one has no such child widgets.
QAbstractButton* AcceptButton(QFileDialog* dialog) {
    auto* box = dialog->findChild<QDialogButtonBox*>();
    return box->button(dialog->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                       : QDialogButtonBox::Open);
}

// "fileNameEdit" is the object name that Qt's own file dialog gives its name field.
QLineEdit* NameField(QFileDialog* dialog) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// The type column of the dialog's own file list for a file in its folder, once listed.
QString TypeColumn(QFileDialog* dialog, const QString& path) {
    auto* model = dialog->findChild<QFileSystemModel*>();
    if (model == nullptr) return {};
    QString type;
    // QFileSystemModel lists a folder in the background, so the first tries may find an invalid
    // index or an empty cell. Both count as not yet listed. If the wait runs out, the empty text
    // is returned and the caller's comparison fails.
    WaitFor([&] {
        // Column 2 of QFileSystemModel holds the type, after name and size.
        const QModelIndex index = model->index(path, 2);
        type = index.isValid() ? index.data().toString() : QString();
        return !type.isEmpty();
    });
    return type;
}

// Writes the curves k1 and k2 through a document of its own, so the document under test starts
// without them, and returns the full path of the file.
QString WriteCurveFile(const QTemporaryDir& dir, const QString& leaf) {
    ScriptedOperator op;
    CQuorvelDoc doc(op);
    doc.Store().AddExisting(MakeCurve("k1", 5));
    doc.Store().AddExisting(MakeCurve("k2", 7));
    const QString path = dir.filePath(leaf);
    doc.Files().AppendToVolt(path.toStdString(), CurveStore::AllCurves);
    return path;
}

}  // namespace

class FileDialogTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // A check that fails early can leave a modal dialog open, which would block the next test.
    // Dialogs may be nested, so the loop closes the active one and lets the events run until no
    // modal widget is left.
    void cleanup() {
        while (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
            QApplication::processEvents();
        }
    }
    void messageIconsFollowTheKind();
    void bugReportAddressShownWithoutBrowser();
    void appendChooserSaysItAppends();
    void saveParametersAsksBeforeReplacing();
    void failedSaveOffersTheChooserAgain();
    void fileListNamesTypesAndNeverReadsPipes();
    void openPreviewFollowsTypedName();
    void saveFormKeysAndFilterName();
};

void FileDialogTest::messageIconsFollowTheKind() {
    GuiOperator op;
    const struct {
        std::function<void()> show;
        QMessageBox::Icon icon;
    } cases[] = {
        {[&] { op.ShowMessage("Brak krzywej aktywnej"); }, QMessageBox::Warning},
        {[&] { op.ShowInformation("Wyeksportowano pomyślnie"); }, QMessageBox::Information},
        {[&] { op.AskYesNo("Czy na pewno usunąć wszystkie krzywe?"); }, QMessageBox::Question},
    };
    for (const auto& c : cases) {
        QMessageBox::Icon shown = QMessageBox::NoIcon;
        // The handler has to be set before the call that opens the box, because that call does not
        // return until the box is closed. The icon starts as NoIcon, so a box that never appeared
        // fails the comparison.
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            shown = box->icon();
            box->reject();
        });
        c.show();
        QCOMPARE(shown, c.icon);
    }
}

void FileDialogTest::bugReportAddressShownWithoutBrowser() {
    const QString url = QStringLiteral("https://example.org/zglos");
    QString text;
    Qt::TextInteractionFlags flags;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        // "qt_msgbox_label" is the name Qt gives the label with the box's main text. Its flags are
        // copied here because the label is gone once the box has closed.
        flags = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->textInteractionFlags();
        box->accept();
    });
    // The opener that returns false plays a system where no browser starts: the address must then
    // appear in a box as text that can be selected with the mouse, and the result is false.
    QVERIFY(!OpenOrShowAddress(nullptr, url, [](const QUrl&) { return false; }));
    QVERIFY(text.contains(url));
    QVERIFY(flags.testFlag(Qt::TextSelectableByMouse));

    // With a browser nothing is shown.
    QUrl opened;
    QVERIFY(OpenOrShowAddress(nullptr, url, [&](const QUrl& u) {
        opened = u;
        return true;
    }));
    QCOMPARE(opened, QUrl(url));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void FileDialogTest::appendChooserSaysItAppends() {
    QTemporaryDir dir;
    const QString path = WriteCurveFile(dir, QStringLiteral("seria.volt"));
    ScriptedOperator op;
    CQuorvelDoc doc(op);
    doc.Store().AddExisting(MakeCurve("nowa", 4));
    doc.Store().SelectCurve(0);
    QString title;
    QString button;
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        title = d->windowTitle();
        button = AcceptButton(d)->text();
        d->setDirectory(dir.path());
        // The name is typed without its extension; the curve must still land in the existing
        // seria.volt, which the preview at the end proves.
        NameField(d)->setText(QStringLiteral("seria"));
        // No question: an existing file is what appending is for.
        QTest::mouseClick(AcceptButton(d), Qt::LeftButton);
    });
    AppendCurves(nullptr, doc);
    QCOMPARE(title, QStringLiteral("Dołącz krzywe do pliku"));
    QCOMPARE(button, QStringLiteral("Dołącz"));
    QVERIFY(op.messages.empty());
    // The file held k1 and k2, and "nowa" makes three curves; the entry for all curves brings the
    // list to four. A file that had been replaced would give two.
    QVERIFY(doc.Files().CurvePreview(path.toStdString()).value().size() ==
            4);  // "- wszystkie -" + 3
}

void FileDialogTest::saveParametersAsksBeforeReplacing() {
    QTemporaryDir dir;
    QFile old(dir.filePath(QStringLiteral("param.cfg")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Three known bytes, so the size alone tells later whether the file was left as it was or
    // replaced.
    old.write("old");
    old.close();
    ScriptedOperator op;
    CQuorvelDoc doc(op);
    QString title;
    QString question;
    // Runs one whole save with the given answer. The handler for the question is set inside the
    // chooser's handler and before the click, since the click on the save button opens the
    // question and returns after it has been answered.
    const auto typeAndSave = [&](bool replace) {
        WhenModal<QFileDialog>([&, replace](QFileDialog* d) {
            title = d->windowTitle();
            d->setDirectory(dir.path());
            NameField(d)->setText(QStringLiteral("param"));
            WhenModal<QMessageBox>([&, replace](QMessageBox* box) {
                question = box->text();
                box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
            });
            QTest::mouseClick(AcceptButton(d), Qt::LeftButton);
            // SaveParams returns when its chooser closes, so after a "No" the test has to dismiss
            // the chooser itself.
            if (!replace) d->reject();  // "No" leaves the chooser open
        });
        SaveParams(nullptr, doc);
    };
    typeAndSave(false);
    QVERIFY(question.contains(QStringLiteral("param.cfg")));
    QCOMPARE(QFileInfo(old.fileName()).size(), qint64{3});
    // Cleared so that the next check proves the question was asked a second time and does not pass
    // on the text of the first.
    question.clear();
    typeAndSave(true);
    QVERIFY(question.contains(QStringLiteral("param.cfg")));
    // The old bytes are gone and not kept in front of the new ones, which would have made 253.
    QCOMPARE(QFileInfo(old.fileName()).size(), qint64{250});
    QCOMPARE(title, QStringLiteral("Zapisz jako"));
    QVERIFY(op.messages.empty());
}

void FileDialogTest::failedSaveOffersTheChooserAgain() {
    QTemporaryDir dir;
    ScriptedOperator op;
    CQuorvelDoc doc(op);
    doc.Store().AddExisting(MakeCurve("k1", 3));
    doc.Store().SelectCurve(0);
    // Builds a handler for one chooser. The name and next are captured by value because the
    // handler runs after this call has returned; dir lives as long as the test. next runs before
    // the click, so the handler for the following chooser is in place when the failed save brings
    // it up.
    const auto typeAndSave = [&dir](const QString& name, const std::function<void()>& next) {
        return [&dir, name, next](QFileDialog* d) {
            d->setDirectory(dir.path());
            // The full path keeps "brak/wynik" inside the temporary folder, where "brak" is never
            // created, so opening the file for writing must fail.
            NameField(d)->setText(dir.filePath(name));
            if (next) next();
            QTest::mouseClick(AcceptButton(d), Qt::LeftButton);
        };
    };
    // A folder that is not there, then a good name in the chooser that comes again.
    WhenModal<QFileDialog>(typeAndSave(QStringLiteral("brak/wynik"), [&] {
        WhenModal<QFileDialog>(typeAndSave(QStringLiteral("wynik"), {}));
    }));
    SaveCurvesAs(nullptr, doc);
    // Exactly one message: the first attempt reports its failure, and the second saves without a
    // word. The second name, typed as "wynik", gains the .volt extension.
    QCOMPARE(op.messages, std::vector<std::string>{"Błąd podczas otwierania pliku"});
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("wynik.volt"))));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void FileDialogTest::fileListNamesTypesAndNeverReadsPipes() {
    QTemporaryDir dir;
    const QString curves = WriteCurveFile(dir, QStringLiteral("seria.volt"));
    // A file whose name says nothing but whose first bytes do: a list that reads contents to
    // name the type (and so waits forever on a kernel file such as /proc/kmsg) calls it PDF.
    const QString sniffable = dir.filePath(QStringLiteral("dane"));
    QFile pdf(sniffable);
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n");
    pdf.close();
    const QString pipe = dir.filePath(QStringLiteral("rura"));
    // Opening a pipe for reading blocks until somebody opens it for writing, and nobody does here,
    // so code that tried to read it would hang the test. The mode 0600 gives the owner access,
    // which means that a refused permission cannot hide such a read.
    QCOMPARE(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    // This second pipe carries the curve files' extension, so its name alone gives the preview no
    // reason to pass it over.
    const QString pipeVolt = dir.filePath(QStringLiteral("rura.volt"));
    QCOMPARE(::mkfifo(pipeVolt.toLocal8Bit().constData(), 0600), 0);

    ScriptedOperator op;
    CQuorvelDoc doc(op);
    QString curveType;
    QString pipeType;
    QString sniffedType;
    QStringList preview;
    bool responsive = false;
    WhenModal<OpenCurvesDialog>([&](OpenCurvesDialog* d) {
        d->setViewMode(QFileDialog::Detail);
        d->setDirectory(dir.path());
        curveType = TypeColumn(d, curves);
        pipeType = TypeColumn(d, pipe);
        sniffedType = TypeColumn(d, sniffable);
        // Typing the pipe's .volt name previews nothing and does not wait on it.
        NameField(d)->setFocus();
        // The keys arrive one by one, so the field passes through every prefix of the name before
        // it holds the whole pipe name.
        QTest::keyClicks(NameField(d), QStringLiteral("rura.volt"));
        preview = Rows(d->Preview());
        // Reached only when typing did not wait on the pipe.
        responsive = d->isVisible();
        d->reject();
    });
    OpenCurves(nullptr, doc);
    // The type follows from the name alone: .volt gives the program's own type, while the pipe and
    // the file with PDF bytes, both without an extension, get the plain "Plik".
    QCOMPARE(curveType, QStringLiteral("Pliki Quorvel"));
    QCOMPARE(pipeType, QStringLiteral("Plik"));
    QCOMPARE(sniffedType, QStringLiteral("Plik"));
    QVERIFY(preview.isEmpty());
    QVERIFY(responsive);
    QVERIFY(op.messages.empty());
}

void FileDialogTest::openPreviewFollowsTypedName() {
    QTemporaryDir dir;
    WriteCurveFile(dir, QStringLiteral("seria.volt"));
    ScriptedOperator op;
    CQuorvelDoc doc(op);
    QStringList whileTyping;
    QStringList typed;
    WhenModal<OpenCurvesDialog>([&](OpenCurvesDialog* d) {
        d->setDirectory(dir.path());
        NameField(d)->setFocus();
        // The name stops one letter short of the file's, and the "t" typed next completes it. The
        // two lists taken around that key show that the preview follows the field without a click
        // in the file list.
        QTest::keyClicks(NameField(d), QStringLiteral("seria.vol"));
        whileTyping = Rows(d->Preview());
        QTest::keyClicks(NameField(d), QStringLiteral("t"));
        typed = Rows(d->Preview());
        d->reject();
    });
    OpenCurves(nullptr, doc);
    QVERIFY(whileTyping.isEmpty());  // no such file yet
    QCOMPARE(typed, (QStringList{"- wszystkie -", "k1", "k2"}));
}

void FileDialogTest::saveFormKeysAndFilterName() {
    QTemporaryDir dir;
    const QString path = WriteCurveFile(dir, QStringLiteral("seria.volt"));
    QStringList filters;
    QStringList openFilters;
    bool focusedComment = false;
    bool openAfterReturn = false;
    // The open dialog is shown just to collect its filters, which are compared at the end with
    // those of the save form.
    WhenModal<OpenCurvesDialog>([&](OpenCurvesDialog* d) {
        openFilters = d->nameFilters();
        d->reject();
    });
    ScriptedOperator op;
    CQuorvelDoc doc(op);
    OpenCurves(nullptr, doc);

    WhenModal<SaveForm>([&](SaveForm* form) {
        filters = form->nameFilters();
        form->activateWindow();
        // Keyboard focus and the Alt+M shortcut work in an active window, so the keys must wait
        // for the form to become one.
        QVERIFY(QTest::qWaitForWindowActive(form));
        auto* name = form->findChild<QLineEdit*>(QStringLiteral("curveName"));
        // Focus starts in another field, so finding it in the comment later proves that the
        // shortcut moved it.
        name->setFocus();
        // The comment's label leads there by Alt+M; Return makes a new line, Ctrl+Return
        // confirms the form.
        QTest::keyClick(form, Qt::Key_M, Qt::AltModifier);
        auto* edit = form->findChild<QPlainTextEdit*>(QStringLiteral("curveComment"));
        WaitFor([&] { return edit->hasFocus(); }, 1000);
        focusedComment = edit->hasFocus();
        QTest::keyClicks(edit, QStringLiteral("a"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClicks(edit, QStringLiteral("b"));
        // Noted right after the plain Return, before Ctrl+Return closes the form; read any later
        // it would be false in either case.
        openAfterReturn = form->isVisible();
        QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    });
    // The form starts with the path of an existing file, the name k3 and an empty comment. The
    // call returns once the handler's Ctrl+Return has closed the form, and it has a value because
    // the form was confirmed.
    const auto chosen = ShowMeasurementSaveForm(
        nullptr, {path.toStdString(), "k3", ""},
        [&doc](const std::string& p) { return doc.Files().CurvePreview(p); });
    QVERIFY(focusedComment);
    QVERIFY(openAfterReturn);
    QVERIFY(chosen.has_value());
    // The plain Return became the line break between the two letters, and the Return pressed with
    // Ctrl left nothing behind.
    QCOMPARE(chosen->comment, std::string("a\nb"));
    QCOMPARE(chosen->path, path.toStdString());
    QCOMPARE(filters.front(), openFilters.front());
}

QTEST_MAIN(FileDialogTest)
#include "test_file_dialogs.moc"
