// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-cli evaluate: the automatic evaluation of every curve of a file by a substance table.
#include <cstdio>
#include <string>

#include "cli/cli_command.h"
#include "document/cquorvel_doc.h"
#include "document/doc_evaluation.h"
#include "evaluation/evaluation_table.h"
#include "files/curve_file_loader.h"

namespace quorvel::cli {

namespace {

// Runs the evaluate command from option checks to printed rows. Usage errors are settled first,
// then the substance table and the curves are loaded into a document, evaluated together and
// formatted as JSON, CSV or tabbed text. Problems met by the document reach stderr through the
// ConsoleOperator, whose message count decides whether loading worked. The static registration at
// the end makes the command known.
int RunEvaluate(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Evaluates every curve of a curve file by the substances of a .qvsub table: peak "
        "potential, height above the base line, width at half height, area and, with a "
        "calibration file, the concentration. One row per curve and substance; a table "
        "(default), --csv or --json on stdout.");
    parser.addPositionalArgument("FILE", "A .volt or legacy .vol curve file.");
    parser.addOption({"substances", "The substance table.", "F.qvsub"});
    parser.addOption({"json", "JSON output."});
    parser.addOption({"csv", "CSV output."});
    // Comes after the options are declared, since parsing rejects unknown ones, and before the
    // checks below, so --help works without FILE.
    if (const auto end = ParseCommandLine(parser, args)) return *end;
    if (parser.positionalArguments().size() != 1)
        return UsageError(parser, "Exactly one FILE is needed.");
    if (!parser.isSet("substances")) return UsageError(parser, "--substances F.qvsub is needed.");
    if (parser.isSet("json") && parser.isSet("csv"))
        return UsageError(parser, "Give at most one of --json and --csv.");
    const std::string path = parser.positionalArguments().at(0).toStdString();
    // Judged before loading, so a wrong kind of file ends with kExitUsage, not kExitFailure.
    if (CurveFileKindOf(path) == CurveFileKind::Other)
        return UsageError(parser, "FILE must end in .volt or .vol.");
    // Declared in order of dependence: evaluation is destroyed before doc, and doc before op.
    ConsoleOperator op;
    CQuorvelDoc doc(op);
    DocEvaluation evaluation(doc);
    if (!evaluation.LoadTable(parser.value("substances").toStdString())) return kExitFailure;
    doc.Files().LoadAllFromFile(path);
    // The count also covers LoadTable, so a message shown there ends the command even if the table
    // loaded.
    if (op.MessageCount() > 0) return kExitFailure;
    doc.ActivateAll();
    if (!evaluation.Evaluate()) return kExitFailure;
    // Filled only after Evaluate succeeds, so a failed run puts no partial table on stdout.
    std::string out;
    if (parser.isSet("json"))
        out = EvaluationJson(evaluation.Rows());
    else if (parser.isSet("csv"))
        out = EvaluationCsv(evaluation.Rows());
    else
        out = EvaluationTabText(evaluation.Rows());
    std::fwrite(out.data(), 1, out.size(), stdout);
    return kExitOk;
}

// needsGui is left out and stays false, as this command only writes text.
const CliRegistration kEvaluate({"evaluate", "Evaluate the curves of a file by a substance table",
                                 RunEvaluate});

}  // namespace

}  // namespace quorvel::cli
