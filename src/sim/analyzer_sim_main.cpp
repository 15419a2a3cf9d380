// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-analyzer-sim: the simulated analyzer as a program of its own, listening for the
// desktop program or quorvel-cli on 127.0.0.1:7001 unless told otherwise.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <string>

#include "sim/cell_config.h"
#include "sim/sim_server.h"

using quorvel::sim::CellConfig;

namespace {

// Runs the simulated analyzer as a console program: the command line becomes a SimServerOptions, a
// SimServer starts with it, and Qt's event loop takes over. The cell is built in layers whose
// order matters: a cell file replaces the built-in cell, --quiet then clears its disturbances, and
// the single number options override what is left. The helpers print their own error and return
// false, so main only has to choose the exit code. It returns 2 for a rejected option value and 1
// when the cell file or the listening port fails.
bool ReadCell(const QString& path, CellConfig& cell) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return false;
    }
    const auto result = quorvel::sim::ParseCellFile(file.readAll().toStdString());
    if (!result.ok) {
        std::fprintf(stderr, "%s:%d: %s\n", qPrintable(path), result.errorLine,
                     result.error.c_str());
        return false;
    }
    // Assigned only after the whole file has parsed, so a failed read leaves the caller's cell as
    // it was.
    cell = result.cell;
    return true;
}

// An option that is not given counts as success and leaves value alone, which lets the setting
// from the cell file or --quiet stand. Both ends of the range are accepted, and value is written
// only when the number passes.
bool ParseNumberOption(const QCommandLineParser& p, const QString& name, double min, double max,
                       double& value) {
    if (!p.isSet(name)) return true;
    bool ok = false;
    const double v = p.value(name).toDouble(&ok);
    if (!ok || v < min || v > max) {
        std::fprintf(stderr, "--%s: expected a number in %g .. %g\n", qPrintable(name), min, max);
        return false;
    }
    value = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-analyzer-sim"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Simulated electrochemical analyzer: speaks the analyzer's TCP protocol and answers with "
        "the currents of a modelled cell."));
    p.addHelpOption();
    p.addOptions({
        {QStringLiteral("host"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
         QStringLiteral("address"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("port"), QStringLiteral("TCP port (default 7001; 0 picks a free one)."),
         QStringLiteral("port"), QStringLiteral("7001")},
        {QStringLiteral("cell"), QStringLiteral("Cell file (default: the built-in cell)."),
         QStringLiteral("file")},
        {QStringLiteral("speed"),
         QStringLiteral("Simulated time per real time, or 'max' (default 1)."),
         QStringLiteral("factor|max"), QStringLiteral("1")},
        {QStringLiteral("seed"), QStringLiteral("Seed of the disturbances (default 1)."),
         QStringLiteral("n"), QStringLiteral("1")},
        {QStringLiteral("noise"), QStringLiteral("Noise of each 1 ms sample, µA rms."),
         QStringLiteral("uA")},
        {QStringLiteral("hum"), QStringLiteral("Mains hum amplitude, µA."), QStringLiteral("uA")},
        {QStringLiteral("spikes"), QStringLiteral("Impulse spikes per second."),
         QStringLiteral("rate")},
        {QStringLiteral("spike-amplitude"), QStringLiteral("Spike amplitude, µA."),
         QStringLiteral("uA")},
        {QStringLiteral("adc-offset"), QStringLiteral("ADC zero offset, counts (0..1092)."),
         QStringLiteral("counts")},
        {QStringLiteral("quiet"), QStringLiteral("Switch every disturbance off.")},
        {QStringLiteral("close-after-frames"),
         QStringLiteral("Fault: close the connection after N frames of a measurement."),
         QStringLiteral("n")},
        {QStringLiteral("print-cell"), QStringLiteral("Write the cell as a cell file and exit.")},
    });
    // process() deals with --help and unknown options by itself and ends the program there, so the
    // code below runs only for options declared above.
    p.process(app);

    quorvel::sim::SimServerOptions options;
    options.host = p.value(QStringLiteral("host"));
    bool ok = false;
    // Read as a wide integer and checked before the cast: cut straight to 16 bits, 70000 would
    // turn into port 4464.
    const uint port = p.value(QStringLiteral("port")).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "--port: expected 0 .. 65535\n");
        return 2;
    }
    options.port = static_cast<quint16>(port);
    if (p.isSet(QStringLiteral("cell")) &&
        !ReadCell(p.value(QStringLiteral("cell")), options.cell)) {
        return 1;
    }
    if (p.isSet(QStringLiteral("quiet"))) options.cell = quorvel::sim::QuietCopy(options.cell);
    // adcOffset is an int, but ParseNumberOption writes a double, so the value passes through this
    // local. Starting from the cell's own offset keeps it when --adc-offset is absent.
    double offset = options.cell.adcOffset;
    // The chain stops at the first rejected option, so one error is printed per run.
    if (!ParseNumberOption(p, QStringLiteral("noise"), 0, 1e6, options.cell.noise) ||
        !ParseNumberOption(p, QStringLiteral("hum"), 0, 1e6, options.cell.humAmplitude) ||
        !ParseNumberOption(p, QStringLiteral("spikes"), 0, 1000, options.cell.spikeRate) ||
        !ParseNumberOption(p, QStringLiteral("spike-amplitude"), 0, 1e6,
                           options.cell.spikeAmplitude) ||
        !ParseNumberOption(p, QStringLiteral("adc-offset"), 0, 1092, offset)) {
        return 2;
    }
    options.cell.adcOffset = static_cast<int>(offset);
    // After --quiet the amplitude is zero, so --quiet --spikes 5 alone would ask for spikes of no
    // height; they get 1 µA instead. The same happens to an explicit --spike-amplitude 0 while the
    // rate is above zero.
    if (options.cell.spikeRate > 0 && options.cell.spikeAmplitude == 0) {
        options.cell.spikeAmplitude = 1.0;
    }

    const QString speed = p.value(QStringLiteral("speed"));
    if (speed == QStringLiteral("max")) {
        options.asFastAsPossible = true;
    } else {
        options.speed = speed.toDouble(&ok);
        if (!ok || options.speed <= 0) {
            std::fprintf(stderr, "--speed: expected a positive factor or 'max'\n");
            return 2;
        }
    }
    // The declared default of "1" makes this conversion succeed when --seed is absent. A minus
    // sign makes it fail.
    options.seed = p.value(QStringLiteral("seed")).toULongLong(&ok);
    if (!ok) {
        std::fprintf(stderr, "--seed: expected a non-negative integer\n");
        return 2;
    }
    // This option has no default value, so without the isSet test an absent option would give an
    // empty string and fail the conversion.
    if (p.isSet(QStringLiteral("close-after-frames"))) {
        options.closeAfterFrames = p.value(QStringLiteral("close-after-frames")).toInt(&ok);
        if (!ok || options.closeAfterFrames < 0) {
            std::fprintf(stderr, "--close-after-frames: expected a non-negative integer\n");
            return 2;
        }
    }
    // Placed after every override, so the printed cell includes --quiet and the number options.
    // The text goes to stdout and messages go to stderr, so redirected output can serve as a file
    // for --cell.
    if (p.isSet(QStringLiteral("print-cell"))) {
        std::fputs(quorvel::sim::FormatCellFile(options.cell).c_str(), stdout);
        return 0;
    }

    quorvel::sim::SimServer server(options);
    // Zero means that listening failed. Otherwise this is the port really in use, which differs
    // from the requested one when --port 0 left the choice open; the message below therefore
    // prints bound.
    const quint16 bound = server.Start();
    if (bound == 0) {
        std::fprintf(stderr, "cannot listen on %s:%u: %s\n", qPrintable(options.host), port,
                     qPrintable(server.ErrorString()));
        return 1;
    }
    std::fprintf(stderr, "quorvel-analyzer-sim listening on %s:%u\n", qPrintable(options.host),
                 static_cast<unsigned>(bound));
    QObject::connect(&server, &quorvel::sim::SimServer::MeasurementStarted,
                     [] { std::fprintf(stderr, "measurement started\n"); });
    QObject::connect(&server, &quorvel::sim::SimServer::MeasurementFinished,
                     [] { std::fprintf(stderr, "measurement finished\n"); });
    return QCoreApplication::exec();
}
