// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "core/curve.h"
#include "core/curve_store.h"

namespace quorvel {

// The plain-text exports of the active curve, or of every curve under AllCurves. They cannot
// be read back.

enum class ExportStatus {
    Ok,
    NoCurve,      // no curve is active: nothing written
    CannotOpen,   // the file cannot be created or truncated
    WriteFailed,  // the file was opened but its content did not reach it
};

// Column text, lines ended by LF: potential and current as "%10.5f   %10.5f" for one curve;
// for all curves the first curve's potential, then every curve's current ("%10.5f   ", or 13
// spaces past its PointCount), over as many lines as the largest PointCount.
std::string TextExportContent(const CurveStore& store);
ExportStatus ExportText(const std::string& path, const CurveStore& store);

// Row-wise CSV, lines ended by CR LF: per curve an X line (potentials "%.1f" in axis mode 0,
// else times "%.2f") and a current line (decimals by the unit code: the store's for one curve,
// each curve's own for all curves).
std::string CsvExportContent(const CurveStore& store);
ExportStatus ExportCsv(const std::string& path, const CurveStore& store);

enum class RawExportStatus { Ok, NoRawSamples, FileExists, CannotCreate, WriteFailed };
struct RawExportResult {
    RawExportStatus status = RawExportStatus::Ok;
    std::string fileName;  // the file written or refused
};

// fileName + "_" + name + ".txt" beside the curve's file, or "_" + name + ".txt" in
// workingFolder for a curve that has no file. A '/' in the name becomes '_', so a name read
// from a file cannot send the export into another folder.
std::string RawExportFileName(const Curve& curve, const std::string& workingFolder);
// Writes the raw 1 ms samples, "%f" µA per line ended by CR LF; an existing file is never
// overwritten.
RawExportResult ExportRawSamples(const Curve& curve, const std::string& workingFolder);

}  // namespace quorvel
