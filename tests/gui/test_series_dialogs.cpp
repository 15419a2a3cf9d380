// SPDX-License-Identifier: GPL-3.0-or-later
// "Akcesoria", the drop test, the window's timers and a series from the menu as the operator
// meets them.

// The project headers come first: they use names that Qt defines as macros.
#include "analyzer/fake_transport.h"
#include "document/cquorvel_doc.h"
#include "document/doc_accessories.h"
#include "document/doc_series.h"
#include "document/scripted_operator.h"
#include "gui/accessories_dialog.h"
#include "gui/drop_test_dialog.h"
#include "gui/icons.h"
#include "gui/main_window.h"
#include "gui/qt_scheduler.h"
#include "sim/sim_server.h"
#include "transport/qt_tcp_transport.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <vector>

using namespace quorvel;

namespace {

// The search goes through all nested widgets by object name. A missing name ends the whole test
// program through qFatal, so callers can use the result without a null check.
template <typename T>
T* Child(QWidget* parent, const char* name) {
    T* w = parent->findChild<T*>(QString::fromLatin1(name));
    if (w == nullptr) qFatal("no child %s", name);
    return w;
}

// Selecting the old content first makes the keystrokes replace it; without that, typing 55 over
// 101 would leave both numbers in the field. Real key events are sent, so whatever filters the
// field applies to typing applies here too.
void Type(QWidget* parent, const char* name, const QString& text) {
    QLineEdit* field = Child<QLineEdit>(parent, name);
    field->selectAll();
    QTest::keyClicks(field, text);
}

// Keeps just the latest status text, so a test has to compare it before the next update overwrites
// it.
struct StatusView : View {
    void SetStatusText(const std::string& text) override { status = text; }
    std::string status;
};

// Member order matters: doc is declared last and so destroyed first, while the operator, view and
// transport it was given still exist.
struct Bench {
    Bench() : doc(op) {
        doc.AddView(&view);
        doc.Measurement().SetAnalyzerTransport(&transport);
    }
    // This body runs before any member is destroyed, so the document lets go of the transport
    // while both are alive.
    ~Bench() { doc.Measurement().SetAnalyzerTransport(nullptr); }
    // Picks the accessory requests out of everything sent, in sending order, and cuts each to its
    // first 11 bytes so that whole records can be compared. Commands must hold at least that many
    // bytes.
    std::vector<std::array<uint8_t, 11>> Accessory() const {
        std::vector<std::array<uint8_t, 11>> out;
        for (const auto& c : transport.Commands()) {
            if (c[0] != protocol::command::Accessories) continue;
            std::array<uint8_t, 11> bytes{};
            std::copy_n(c.begin(), bytes.size(), bytes.begin());
            out.push_back(bytes);
        }
        return out;
    }
    test::ScriptedOperator op;
    StatusView view;
    test::FakeTransport transport;
    CQuorvelDoc doc;
};

}  // namespace

class SeriesDialogTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void accessoriesKeepsTheDialogOpenOnABadFieldAndSendsOnOk();
    void hammerTestSendsItsRequestAtOnce();
    void dropTestShowsTheStatisticsOfTwoTests();
    void schedulerRunsInOrderAndForgetsCancelledTasks();
    void seriesFromTheMenuRunsAndStopEndsItsCountdown();
};

void SeriesDialogTest::accessoriesKeepsTheDialogOpenOnABadFieldAndSendsOnOk() {
    Bench b;
    AccessoriesDialog dialog(b.doc.Accessories(), b.op);
    QCOMPARE(Child<QLineEdit>(&dialog, "stirrerSpeed")->text(), QStringLiteral("20"));
    QVERIFY(Child<QRadioButton>(&dialog, "purge0")->isChecked());
    // 101 is one above the allowed maximum. The purge choice is changed in the same attempt, so
    // the refusal has to hold back a valid change along with the bad one.
    Type(&dialog, "stirrerSpeed", QStringLiteral("101"));
    Child<QRadioButton>(&dialog, "purge1")->click();
    dialog.show();
    Child<QPushButton>(&dialog, "ok")->click();
    QCOMPARE(b.op.messages.back(), std::string("Wprowadź liczbę całkowitą z zakresu od 0 do 100."));
    QVERIFY(dialog.isVisible());
    QVERIFY(b.transport.sent.empty());
    // The refused value must not reach the document either: the speed is still the 20 shown at the
    // start.
    QCOMPARE(b.doc.Measurement().MeasurementParams().pulse[slot::StirrerSpeed], 20);

    // Only the speed is typed again. The purge choice clicked before the refusal must have
    // survived in the open dialog, or the purge check at the end would fail.
    Type(&dialog, "stirrerSpeed", QStringLiteral("55"));
    Child<QPushButton>(&dialog, "ok")->click();
    QVERIFY(!dialog.isVisible());
    const auto sent = b.Accessory();
    QCOMPARE(sent.size(), size_t{1});
    // Byte 0 is the command code, byte 1 the new speed and byte 3 the untouched hammer force of
    // 10. The last two bytes are the test flags, which stay 0 on a plain OK.
    QVERIFY((sent[0] == std::array<uint8_t, 11>{0x0C, 55, 0, 10, 0, 30, 0, 1, 0, 0, 0}));
    QCOMPARE(b.doc.Measurement().MeasurementParams().pulse[slot::StirrerSpeed], 55);
    QVERIFY(b.doc.Measurement().MeasurementParams().purge);
}

void SeriesDialogTest::hammerTestSendsItsRequestAtOnce() {
    Bench b;
    AccessoriesDialog dialog(b.doc.Accessories(), b.op);
    Type(&dialog, "hammerForce", QStringLiteral("70"));
    Child<QPushButton>(&dialog, "hammerTest")->click();
    Child<QPushButton>(&dialog, "valveTest")->click();
    // Each test button sends a full record of its own. Bytes 9 and 10 flag the hammer and the
    // valve, and the second record has byte 9 back at 0, so a flag holds for one request and is
    // not carried into the next.
    const auto sent = b.Accessory();
    QCOMPARE(sent.size(), size_t{2});
    QCOMPARE(int(sent[0][3]), 70);
    QCOMPARE(int(sent[0][9]), 1);
    QCOMPARE(int(sent[0][10]), 0);
    QCOMPARE(int(sent[1][9]), 0);
    QCOMPARE(int(sent[1][10]), 1);
    // Cancel keeps what the tests stored.
    Child<QPushButton>(&dialog, "cancel")->click();
    QCOMPARE(b.doc.Measurement().MeasurementParams().pulse[slot::HammerForce], 70);
}

void SeriesDialogTest::dropTestShowsTheStatisticsOfTwoTests() {
    Bench b;
    DropTestDialog dialog(b.doc.Accessories(), b.op);
    QVERIFY(!Child<QPushButton>(&dialog, "cancel")->isEnabled());
    QVERIFY(!Child<QLineEdit>(&dialog, "potential")->isEnabled());
    Child<QCheckBox>(&dialog, "potentialOn")->click();
    QVERIFY(Child<QLineEdit>(&dialog, "potential")->isEnabled());
    // One below the lower limit: the start is refused with a message and nothing is sent, which
    // also keeps the first command in the transport free for the check of the accepted start.
    Type(&dialog, "potential", QStringLiteral("-4001"));
    Child<QPushButton>(&dialog, "start")->click();
    QCOMPARE(b.op.messages.back(),
             std::string("Wprowadź liczbę całkowitą z zakresu od -4000 do 4000."));
    QVERIFY(b.transport.sent.empty());
    Type(&dialog, "potential", QStringLiteral("-250"));

    // Each round delivers two numbers, 7 then 10 and 11 then 14, and the later one is the result.
    // Start sets the shown number back to 0, so a round cannot inherit the previous one.
    for (const int pulses : {10, 14}) {
        Child<QPushButton>(&dialog, "start")->click();
        QCOMPARE(Child<QLabel>(&dialog, "pulses")->text(), QStringLiteral("0 "));
        // Pulse numbers come while no measurement runs.
        b.transport.Deliver(protocol::EncodePulseNumber(static_cast<uint16_t>(pulses - 3)));
        b.transport.Deliver(protocol::EncodePulseNumber(static_cast<uint16_t>(pulses)));
        QCOMPARE(b.view.status, "Numer impulsu = " + std::to_string(pulses));
        Child<QPushButton>(&dialog, "end")->click();
    }
    QCOMPARE(Child<QLabel>(&dialog, "count")->text(), QStringLiteral("2 "));
    // The mean of 10 and 14 is 12. The deviation divides by n - 1: sqrt((4 + 4) / 1) = 2.83, where
    // dividing by n would give 2.00.
    QCOMPARE(Child<QLabel>(&dialog, "mean")->text(), QStringLiteral("12.00 "));
    QCOMPARE(Child<QLabel>(&dialog, "deviation")->text(), QStringLiteral(" 2.83 "));
    QCOMPARE(Child<QLabel>(&dialog, "pulses")->text(), QStringLiteral("14 "));
    const auto start = protocol::ReadDropTestStart(b.transport.Commands().front());
    QVERIFY(start.has_value());
    QCOMPARE(start->potential, -250);
    QVERIFY(start->potentialOn);

    Child<QPushButton>(&dialog, "init")->click();
    QCOMPARE(Child<QLabel>(&dialog, "count")->text(), QStringLiteral("0 "));
    Child<QPushButton>(&dialog, "close")->click();
    // Closing clears the pulse message from the status line, while the potential stays stored in
    // the document.
    QCOMPARE(b.view.status, std::string());
    QCOMPARE(b.doc.Accessories().DropTest().potential, -250);
}

void SeriesDialogTest::schedulerRunsInOrderAndForgetsCancelledTasks() {
    QtScheduler scheduler;
    std::vector<int> ran;
    // The later task is added first, so the expected order 1, 3 can come only from the delays, not
    // from the order of the calls.
    scheduler.After(30, [&] { ran.push_back(3); });
    scheduler.After(0, [&] { ran.push_back(1); });
    const auto cancelled = scheduler.After(10, [&] { ran.push_back(99); });
    scheduler.Cancel(cancelled);
    int ticks = 0;
    // The callback captures this variable by reference and reads it on a later tick, after the
    // assignment below has stored the real id. It therefore has to be declared before the call.
    Scheduler::TaskId every = Scheduler::kNoTask;
    every = scheduler.Every(5, [&] {
        // The repeating task cancels itself from inside its own callback, which the scheduler must
        // survive.
        if (++ticks == 3) scheduler.Cancel(every);
    });
    QTRY_COMPARE_WITH_TIMEOUT(ran.size(), size_t{2}, 2000);
    QCOMPARE(ran, (std::vector<int>{1, 3}));
    QTRY_COMPARE_WITH_TIMEOUT(ticks, 3, 2000);
    // 50 ms leaves room for about ten more ticks of 5 ms, so a task that was not really cancelled
    // would push the count past 3.
    QTest::qWait(50);
    QCOMPARE(ticks, 3);
    // Finished one-shot tasks and cancelled ones must both be gone from the pending list.
    QCOMPARE(scheduler.PendingCount(), size_t{0});
}

namespace {
// Records the requests instead of playing them, so the test can count them; the second argument of
// PlayFile is ignored.
struct CountingSound : Sound {
    void Tone(int frequency, int ms) override { tones.emplace_back(frequency, ms); }
    void PlayFile(const std::string& path, int) override { files.push_back(path); }
    std::vector<std::pair<int, int>> tones;
    std::vector<std::string> files;
};
}  // namespace

void SeriesDialogTest::seriesFromTheMenuRunsAndStopEndsItsCountdown() {
    sim::SimServerOptions options;
    options.asFastAsPossible = true;
    options.cell = sim::QuietCopy(sim::DefaultCell());
    sim::SimServerThread server(options);
    const quint16 port = server.Start();
    QVERIFY(port != 0);
    QTemporaryDir dir;
    const QString program = QDir(dir.path()).filePath(QStringLiteral("seria.qvcfg"));
    const std::string entry =
        "nr2:\"2\";nr5:\"4\";nr7:\"1\";nr9:\"-100\";nr10:\"100\";nr11:\"20\";nr13:\"20\";"
        "nr14:\"20\";";
    QFile file(program);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Two blocks share the same settings, and the second carries extra keys before its closing
    // brace. Its fname is what the check for wyniki.volt relies on.
    file.write(("1:1\n{" + entry + "}\n{" + entry +
                "*:\"2\";cdelay:\"1\";fname:\"wyniki\";cname:\"W\";}\n")
                   .c_str());
    // Closing flushes the buffered text to disk before the document reads the program.
    file.close();

    // The window and the document are declared after everything they use, so they are destroyed
    // before it.
    test::ScriptedOperator op;
    QtScheduler scheduler;
    CountingSound sound;
    QtTcpTransport transport;
    CQuorvelDoc doc(op);
    doc.Series().SetPlatform(&scheduler, &sound);
    doc.Series().SetEndSoundPath("koniec.wav");
    doc.Measurement().SetAnalyzerTransport(&transport);
    doc.Measurement().SetAnalyzerAddress("127.0.0.1", port);
    MainWindow window(doc);
    window.show();

    QVERIFY(window.Action(cmd::Series)->isEnabled());
    // The scripted operator needs its answer queued before the command is triggered, because the
    // command asks for the file at once.
    op.files.push_back(program.toStdString());
    window.Action(cmd::Series)->trigger();
    QCOMPARE(op.fileFilters.back(), std::string("Pliki QVCFG (*.qvcfg)|*.qvcfg||"));
    // Choosing the program only makes the series active; measuring begins with the Start command.
    QVERIFY(doc.Series().IsActive());
    window.Action(cmd::Start)->trigger();
    // Between the two measurements the window counts down, and Stop can be chosen.
    QTRY_VERIFY_WITH_TIMEOUT(doc.Series().IsWaiting() && !doc.Measurement().IsMeasuring(), 10000);
    QVERIFY(window.Action(cmd::Stop)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!doc.Series().IsActive(), 10000);
    QCOMPARE(doc.Store().Count(), 2);
    QCOMPARE(sound.tones.size(), size_t{1});
    // The end sound may come after the series has stopped being active, so it is waited for
    // instead of compared at once.
    QTRY_COMPARE_WITH_TIMEOUT(sound.files.size(), size_t{1}, 5000);
    // The bare name from the program resolves to the program file's own folder.
    QVERIFY(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("wyniki.volt"))));

    // The same series again, stopped during its countdown: nothing more is measured.
    op.files.push_back(program.toStdString());
    window.Action(cmd::Series)->trigger();
    window.Action(cmd::Start)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(doc.Series().IsWaiting() && !doc.Measurement().IsMeasuring(), 10000);
    window.Action(cmd::Stop)->trigger();
    QVERIFY(!doc.Series().IsActive());
    // The event loop keeps turning so that a leftover countdown could still fire. It would add a
    // fourth curve to the two of the full run and the one measured before Stop.
    QTest::qWait(1500);
    QCOMPARE(doc.Store().Count(), 3);
    QVERIFY(window.Action(cmd::Start)->isEnabled());
    // Still the single tone of the completed run: the stopped series adds none.
    QCOMPARE(sound.tones.size(), size_t{1});
    // The document is detached from the transport, scheduler and sound while all of them still
    // exist.
    doc.Measurement().SetAnalyzerTransport(nullptr);
    doc.Series().SetPlatform(nullptr, nullptr);
}

QTEST_MAIN(SeriesDialogTest)
#include "test_series_dialogs.moc"
