// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-cli smooth, despike, background, average, peaks and height: the curve processing of
// the document on every curve of a curve file, as with all curves active.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "core/curve_params.h"
#include "document/cquorvel_doc.h"
#include "files/curve_file_loader.h"
#include "files/volt_append.h"
#include "processing/median_filter.h"
#include "processing/smoothing.h"
#include "processing/spike_removal.h"

namespace quorvel::cli {

namespace {

// Reads every curve of IN into the document's store and makes all of them active.
bool LoadInput(CQuorvelDoc& doc, const QString& path) {
    const std::string file = path.toStdString();
    const CurveFileKind kind = CurveFileKindOf(file);
    // The kind is worked out from the path alone, so a name that is not a curve file is refused
    // before the loader is called.
    if (kind == CurveFileKind::Other) {
        std::fprintf(stderr, "Not a curve file (.volt or .vol): %s\n", file.c_str());
        return false;
    }
    // The load runs first and the count is read only after it succeeds. A file that loads but
    // leaves the store empty is also a failure, so callers can rely on at least one curve.
    if (!doc.Files().LoadCurveFile(file, 0, kind) || doc.Store().Count() == 0) {
        std::fprintf(stderr, "Cannot read the curves of %s\n", file.c_str());
        return false;
    }
    // The calls in RunSmooth and RunAverage name no curve, so the activation set here is what
    // makes them cover the whole file.
    doc.ActivateAll();
    return true;
}

// Writes every curve of the store as the whole new content of the .volt file OUT.
int WriteOutput(CQuorvelDoc& doc, const QString& path) {
    std::vector<Curve*> curves;
    // The vector holds plain pointers to the store's own curves in index order, so the store must
    // not change until the write is done.
    for (int i = 0; i < doc.Store().Count(); ++i) curves.push_back(doc.Store().At(i));
    // Commands come here only after their processing steps have passed, so an earlier error exit
    // leaves OUT unwritten.
    const AppendResult result = AppendVoltCurves(path.toStdString(), curves, AppendMode::Replace);
    if (result.code != append_code::Ok)
        return Fail("Cannot write " + path.toStdString() + " (code " + std::to_string(result.code) +
                    ")");
    return kExitOk;
}

// Declares IN (and OUT when withOut), parses args and gives the file arguments in files.
// Gives the exit status to end with, or nothing when the command goes on.
std::optional<int> ParseFiles(QCommandLineParser& parser, const QStringList& args, bool withOut,
                              QStringList& files) {
    // The caller must have added its options already, because the parsing happens in this
    // function. IN is declared before OUT, which fixes their order as files[0] and files[1].
    parser.addPositionalArgument("IN", "Curve file (.volt or .vol).");
    if (withOut) parser.addPositionalArgument("OUT", "Curve file to write (.volt).");
    if (const auto end = ParseCommandLine(parser, args)) return end;
    files = parser.positionalArguments();
    // The count must match exactly. That is why callers can index files[0], and files[1] when
    // withOut is true, without a check of their own.
    if (files.size() != (withOut ? 2 : 1))
        return UsageError(parser, withOut ? "Expected IN and OUT." : "Expected IN.");
    return std::nullopt;
}

// Turns the percentage into the code kept in the settings: "95" gives 0 and "99" gives 1. Callers
// treat a negative result as an unknown text, so it must be tested before the settings are used.
int Confidence(const QString& text) {
    return Choice(text, {{"95", 0}, {"99", 1}});
}

// Collects the options into one InterpretationSettings, has it validated, and only then loads the
// file and lets the document apply the settings. A bad option therefore ends the command before IN
// is opened.
int RunSmooth(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription("Smooths every curve of IN and writes them to OUT (.volt).");
    // There is no default here: without --method the value is empty, matches none of the four
    // names and ends in the usage error below.
    parser.addOption({"method", "sg, fft, median or adaptive.", "method"});
    // The default is only quoted in the help text and not given to the parser. An omitted option
    // is skipped further down and keeps the value InterpretationSettings starts with, so a change
    // of those values must be repeated in these texts.
    parser.addOption({"window", "Window of sg (default 7) or adaptive (default 15).", "N"});
    parser.addOption({"degree", "Savitzky-Golay degree (default 3).", "D"});
    parser.addOption({"median-kind", "0 plain, 1 M33, 2 M333, 3 M53, 4 M35 (default 0).", "K"});
    parser.addOption({"aperture", "Aperture of the plain median (default 7).", "A"});
    parser.addOption({"max-degree", "Highest degree of the adaptive filter (default 7).", "D"});
    parser.addOption({"confidence", "Adaptive filter: 95 (default) or 99.", "P", "95"});
    QStringList files;
    // The test asks whether a status is present, not whether it is nonzero, so an exit status of 0
    // also ends the command here.
    if (const auto end = ParseFiles(parser, args, true, files)) return *end;

    InterpretationSettings s;
    s.smoothingMethod = Choice(parser.value("method"), {{"sg", smoothing_method::SavitzkyGolay},
                                                        {"fft", smoothing_method::Fft},
                                                        {"median", smoothing_method::Median},
                                                        {"adaptive", smoothing_method::Adaptive}});
    if (s.smoothingMethod < 0)
        return UsageError(parser, "--method takes sg, fft, median or adaptive.");
    // Pairs an option name with the address of the int it fills, so that all whole-number options
    // share one parsing step and one error message.
    struct IntOption {
        const char* name;
        int* field;
    };
    // The window is stored where the chosen method reads it; it is never left at the default
    // when a value was given.
    int window = 0;
    // The window goes to a local variable first, because its final field depends on the method.
    // The other entries point straight into s.
    for (const IntOption& o :
         {IntOption{"window", &window}, IntOption{"degree", &s.sgDegree},
          IntOption{"median-kind", &s.medianKind}, IntOption{"aperture", &s.medianAperture},
          IntOption{"max-degree", &s.adaptiveMaxDegree}}) {
        // Skipping an absent option leaves its field as it was, instead of failing on an empty
        // text.
        if (!parser.isSet(o.name)) continue;
        const auto value = ToInt(parser.value(o.name));
        // The name is put into the message, so a bad --degree reads "--degree takes a whole
        // number."
        if (!value) return UsageError(parser, QString("--%1 takes a whole number.").arg(o.name));
        *o.field = *value;
    }
    // With --method adaptive --window 21, adaptiveWindow becomes 21 and sgWindow stays as it was.
    // With any other method the value goes to sgWindow.
    if (parser.isSet("window")) {
        (s.smoothingMethod == smoothing_method::Adaptive ? s.adaptiveWindow : s.sgWindow) = window;
    }
    // Unlike the integer options, this one has a parser default, so it is converted and checked
    // whichever method was chosen.
    s.adaptiveConfidence = Confidence(parser.value("confidence"));
    if (s.adaptiveConfidence < 0) return UsageError(parser, "--confidence takes 95 or 99.");
    // The steps above only prove that the texts are numbers or known names; whether the numbers
    // are acceptable is decided here, before any file is read.
    if (!ValidateInterpretationSettings(s)) return UsageError(parser, kInvalidParameters);

    // The document is built on the operator, so op is declared first and, being destroyed in
    // reverse order, outlives doc.
    ConsoleOperator op;
    CQuorvelDoc doc(op);
    if (!LoadInput(doc, files[0])) return kExitFailure;
    // Success needs both a true result and no message recorded by the operator. A message from
    // loading or smoothing therefore also stops the command before OUT is written.
    if (!doc.Processing().ApplyInterpretationSettings(s, true) || op.MessageCount() > 0)
        return kExitFailure;
    return WriteOutput(doc, files[1]);
}

// Calls RemoveSpikes on each curve directly, where the smoothing command goes through the
// document's processing area. The settings are checked in full before the file is loaded.
int RunDespike(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Removes impulse disturbances from every curve of IN, writes OUT (.volt) and prints the "
        "repaired point indexes of each curve.");
    parser.addOption({"test", "dixon (default), median, skewness or kurtosis.", "test", "dixon"});
    parser.addOption({"confidence", "95 (default) or 99.", "P", "95"});
    parser.addOption(
        {"model-degree", "Degree of the repair polynomial: 1, 2 (default) or 3.", "D", "2"});
    // Each option that takes a value has a parser default in this command, so the values can be
    // read below without asking whether they were set.
    parser.addOption({"window", "Window length 5..25 (default 15).", "N", "15"});
    QStringList files;
    if (const auto end = ParseFiles(parser, args, true, files)) return *end;

    InterpretationSettings s;
    s.spikeTest = Choice(parser.value("test"), {{"dixon", spike_test::Dixon},
                                                {"median", spike_test::Median},
                                                {"skewness", spike_test::Skewness},
                                                {"kurtosis", spike_test::Kurtosis}});
    if (s.spikeTest < 0)
        return UsageError(parser, "--test takes dixon, median, skewness or kurtosis.");
    s.spikeConfidence = Confidence(parser.value("confidence"));
    if (s.spikeConfidence < 0) return UsageError(parser, "--confidence takes 95 or 99.");
    const auto degree = ToInt(parser.value("model-degree"));
    const auto window = ToInt(parser.value("window"));
    // The degree is checked by hand because the message names the accepted numbers and because the
    // stored value is shifted below.
    if (!degree || *degree < 1 || *degree > 3)
        return UsageError(parser, "--model-degree takes 1, 2 or 3.");
    if (!window) return UsageError(parser, "--window takes a whole number.");
    // The setting counts from zero: degrees 1, 2 and 3 are stored as 0, 1 and 2, so the default of
    // 2 becomes 1.
    s.spikeModelDegree = *degree - 1;
    s.spikeWindow = *window;
    // The parsing accepts any whole number as the window; its limits are left to this check.
    if (!ValidateSpikeSettings(s)) return UsageError(parser, kInvalidParameters);

    ConsoleOperator op;
    CQuorvelDoc doc(op);
    if (!LoadInput(doc, files[0])) return kExitFailure;
    // As the command does with all curves active: each curve in turn is the single active one.
    for (int i = 0; i < doc.Store().Count(); ++i) {
        doc.Select(i);
        Curve& curve = *doc.Store().At(i);
        // The curve is a reference into the store, so the repair is made on the same object that
        // WriteOutput saves later. The returned indexes serve only for the printed line.
        const std::vector<int> repaired = RemoveSpikes(curve, s, IsCgmdeItCurve(curve));
        // Each line is printed as soon as its curve is done, so the lists are already out if
        // writing OUT fails afterwards.
        std::printf("%d %s: %s\n", i, curve.GetName().c_str(), SpikeMessage(repaired).c_str());
    }
    // The loop leaves only the last curve selected, so this brings back the state LoadInput had
    // set.
    doc.ActivateAll();
    return WriteOutput(doc, files[1]);
}

// Gives the four indexes in the order typed, or nothing when the text does not fit. "10, 20,30,40"
// gives 10, 20, 30, 40 because each part is trimmed, while "1,2,3" and "1,2,3,-4" give nothing.
std::optional<std::vector<int>> ParseMarkers(const QString& text) {
    const QStringList parts = text.split(',');
    if (parts.size() != 4) return std::nullopt;
    std::vector<int> markers;
    for (const QString& part : parts) {
        const auto value = ToInt(part.trimmed());
        // Only the lower bound can be tested here. The upper one depends on the length of each
        // curve and is tested in RunBackground.
        if (!value || *value < 0) return std::nullopt;
        markers.push_back(*value);
    }
    return markers;
}

// Sets the model and the axis once, then for each curve checks the markers, selects it, fits and
// subtracts. The order within one pass matters, since the later steps work on what the earlier
// ones left in the document.
int RunBackground(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Fits the background through the stretches I1..I2 and I3..I4 of every curve of IN, "
        "subtracts it and writes OUT (.volt).");
    parser.addOption({"markers", "Four point indexes I1,I2,I3,I4 (any order).", "I1,I2,I3,I4"});
    parser.addOption({"model", "linear, quadratic (default), cubic or exp.", "model", "quadratic"});
    parser.addOption({"x-axis", "potential (default) or time.", "axis", "potential"});
    QStringList files;
    if (const auto end = ParseFiles(parser, args, true, files)) return *end;
    const auto markers = ParseMarkers(parser.value("markers"));
    if (!markers) return UsageError(parser, "--markers takes four point indexes I1,I2,I3,I4.");
    InterpretationSettings s;
    s.backgroundType = Choice(parser.value("model"), {{"linear", background_type::Linear},
                                                      {"quadratic", background_type::Quadratic},
                                                      {"cubic", background_type::Cubic},
                                                      {"exp", background_type::Exponential}});
    if (s.backgroundType < 0)
        return UsageError(parser, "--model takes linear, quadratic, cubic or exp.");
    const int axis = Choice(parser.value("x-axis"), {{"potential", 0}, {"time", 1}});
    if (axis < 0) return UsageError(parser, "--x-axis takes potential or time.");

    ConsoleOperator op;
    CQuorvelDoc doc(op);
    if (!LoadInput(doc, files[0])) return kExitFailure;
    // Set before the loop, so every curve is fitted on the same axis.
    doc.SetAxisMode(axis);
    // The second argument is false here, while RunSmooth, which has no separate smoothing call,
    // passes true. The fit and the subtraction are called one by one below.
    if (!doc.Processing().ApplyInterpretationSettings(s, false)) return kExitFailure;
    const std::vector<int>& m = *markers;
    for (int i = 0; i < doc.Store().Count(); ++i) {
        // Curves of one file may differ in length, so the count is taken for each. With 100
        // points, marker 99 is accepted and marker 100 is refused.
        const int count = ProcessedCount(*doc.Store().At(i));
        for (int marker : m)
            if (marker >= count)
                return Fail("Curve " + std::to_string(i) + " has " + std::to_string(count) +
                            " points; marker " + std::to_string(marker) + " is outside it.");
        // The four-marker mode on each curve in turn: the fifth click fits, the sixth subtracts.
        doc.Select(i);
        // A failed fit ends the whole command. Curves already handled are changed only in memory,
        // because OUT is written after the loop.
        if (!doc.Processing().GenerateBackgroundAt(m[0], m[1], m[2], m[3]))
            return Fail("Curve " + std::to_string(i) + ": the background cannot be fitted.");
        // Takes no arguments and uses the background just generated, so it has to run before the
        // next curve is selected.
        doc.Processing().SubtractGeneratedBackground();
    }
    doc.ActivateAll();
    return WriteOutput(doc, files[1]);
}

// The average replaces the contents of the store, so the ordinary WriteOutput then saves just the
// one resulting curve.
int RunAverage(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription("Averages all curves of IN point by point into one curve.");
    QStringList files;
    if (const auto end = ParseFiles(parser, args, true, files)) return *end;
    ConsoleOperator op;
    CQuorvelDoc doc(op);
    if (!LoadInput(doc, files[0])) return kExitFailure;
    // The number is kept from before the call, because the store's count afterwards is the only
    // sign of success that is used.
    const int curves = doc.Store().Count();
    doc.Processing().Average();
    // Three curves that become one are a success, and three that stay three are a failure. A file
    // with a single curve skips the error and is written out.
    if (curves > 1 && doc.Store().Count() != 1)
        return Fail("The curves differ in their number of points; nothing was averaged.");
    return WriteOutput(doc, files[1]);
}

// Builds the whole listing in one string and prints it at the end, as JSON or as text. It writes
// no curve file, so IN is the only file argument.
int RunPeaks(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Lists the extrema of every curve of IN: index, potential (mV), current (µA) and kind.");
    parser.addOption({"json", "Print JSON."});
    QStringList files;
    if (const auto end = ParseFiles(parser, args, false, files)) return *end;
    ConsoleOperator op;
    CQuorvelDoc doc(op);
    if (!LoadInput(doc, files[0])) return kExitFailure;
    const bool json = parser.isSet("json");
    std::string out = json ? "[" : "";
    for (int i = 0; i < doc.Store().Count(); ++i) {
        // SearchPeaks is given no curve, so the selection decides which one is searched.
        doc.Select(i);
        doc.Processing().SearchPeaks();
        const Curve& curve = *doc.Store().At(i);
        const std::vector<Extremum>& peaks = doc.Processing().State().peaks;
        if (json) {
            // The comma goes in front of every entry but the first, so the array needs no trimming
            // at its end; the inner loop does the same with k.
            out += std::string(i ? "," : "") + "{\"curve\":" + std::to_string(i) +
                   ",\"name\":" + JsonString(curve.GetName()) + ",\"extrema\":[";
            for (size_t k = 0; k < peaks.size(); ++k) {
                out += std::string(k ? "," : "") + "{\"index\":" + std::to_string(peaks[k].index) +
                       ",\"potential\":" + JsonNumber(peaks[k].potential) +
                       ",\"current\":" + JsonNumber(peaks[k].current) + ",\"kind\":\"" +
                       (peaks[k].maximum ? "maximum" : "minimum") + "\"}";
            }
            out += "]}";
        } else {
            out += "curve " + std::to_string(i) + " " + curve.GetName() + "\n";
            for (const Extremum& x : peaks) {
                // The size given to snprintf bounds the line, and a longer one would be cut. Index
                // 42 at -650.5 with current 1.25 gives "  42 -650.5 1.25 maximum".
                char line[160];
                std::snprintf(line, sizeof line, "  %d %.1f %.6g %s\n", x.index, x.potential,
                              x.current, x.maximum ? "maximum" : "minimum");
                out += line;
            }
        }
        // Must stay after the output above, since peaks is bound by reference to the list in the
        // processing state. Clearing lets the next curve start without the marks of this one.
        doc.Processing().ClearPeakMarks();
    }
    if (json) out += "]\n";
    std::fputs(out.c_str(), stdout);
    return kExitOk;
}

// Uses the same pair of markers on every curve and collects the output until all of them have
// passed.
int RunHeight(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Prints the peak or wave height (µA) of every curve of IN between two point indexes.");
    parser.addOption({"from", "First marker point index.", "I"});
    parser.addOption({"to", "Second marker point index.", "J"});
    parser.addOption({"shape", "peak (default) or wave.", "shape", "peak"});
    parser.addOption({"json", "Print JSON."});
    QStringList files;
    if (const auto end = ParseFiles(parser, args, false, files)) return *end;
    const auto from = ToInt(parser.value("from"));
    const auto to = ToInt(parser.value("to"));
    // Neither option has a default, so both markers must be given. Their order is not checked
    // here.
    if (!from || !to || *from < 0 || *to < 0)
        return UsageError(parser, "--from and --to take point indexes.");
    const int shape = Choice(parser.value("shape"), {{"peak", 0}, {"wave", 1}});
    if (shape < 0) return UsageError(parser, "--shape takes peak or wave.");
    ConsoleOperator op;
    CQuorvelDoc doc(op);
    if (!LoadInput(doc, files[0])) return kExitFailure;
    // The call sets three values at once, so the current comment and method are passed back
    // unchanged and only the shape is replaced.
    doc.Calibration().SetCalibrationSettings(doc.Calibration().State().comment,
                                             doc.Calibration().State().method, shape);
    const bool json = parser.isSet("json");
    std::string out = json ? "[" : "";
    for (int i = 0; i < doc.Store().Count(); ++i) {
        const Curve& curve = *doc.Store().At(i);
        const int count = ProcessedCount(curve);
        // An index equal to the count is already outside, the last point being count - 1. One
        // curve that is too short ends the command for the whole file.
        if (*from >= count || *to >= count)
            return Fail("Curve " + std::to_string(i) + " has " + std::to_string(count) +
                        " points; the markers are outside it.");
        // The curve is passed in directly, so no selection is needed here, unlike in RunPeaks.
        const double height = doc.Processing().CurveHeight(curve, *from, *to);
        if (json) {
            out += std::string(i ? "," : "") + "{\"curve\":" + std::to_string(i) +
                   ",\"name\":" + JsonString(curve.GetName()) +
                   ",\"height\":" + JsonNumber(height) + "}";
        } else {
            // Only the number goes through the fixed buffer. The name, whose length is not limited
            // here, is appended as a string.
            char line[64];
            std::snprintf(line, sizeof line, " %.6g\n", height);
            out += std::to_string(i) + " " + curve.GetName() + line;
        }
    }
    if (json) out += "]\n";
    // Reached only when every curve had both markers, so a failure leaves no partial list on
    // standard output.
    std::fputs(out.c_str(), stdout);
    return kExitOk;
}

// These objects are constructed during static initialisation, and their constructors pass on the
// name, the help line and the function. The Run functions have internal linkage, so a new command
// in this namespace needs such a line to be reachable.
const CliRegistration kSmooth({"smooth", "Smooth every curve of a file", RunSmooth});
const CliRegistration kDespike({"despike", "Remove impulse disturbances", RunDespike});
const CliRegistration kBackground({"background", "Fit and subtract a background", RunBackground});
const CliRegistration kAverage({"average", "Average all curves of a file", RunAverage});
const CliRegistration kPeaks({"peaks", "List the extrema of every curve", RunPeaks});
const CliRegistration kHeight({"height", "Peak or wave height of every curve", RunHeight});

}  // namespace

}  // namespace quorvel::cli
