// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/curve_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>

#include "core/curve_params.h"
#include "core/formatting.h"

namespace quorvel {

namespace {

// printf's "%<width>.<decimals>f", independent of the process locale.
void AppendFixed(std::string& out, double value, int decimals, int width) {
    // Builds the text, CSV and raw-sample exports of curves and writes them to disk. For text and
    // CSV, a content function first assembles the whole output in memory from the store's current
    // index, either one curve or all of them, and WriteWhole then replaces the file. The raw
    // export instead creates its file exclusively before formatting the samples and writes through
    // the descriptor. Numbers in the text and raw exports go through AppendFixed, while CSV
    // numbers use the shared formatting functions.
    char buf[400];
    // The largest double has 309 integer digits; with a sign, a point and the at most 6 decimals
    // used here that is 317 characters, which fits the buffer.
    const auto result =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    const auto length = result.ec == std::errc() ? static_cast<int>(result.ptr - buf) : 0;
    // Pads on the left only: -1.5 gives the 8 characters "-1.50000" and gets two spaces in a
    // column of 10. A longer number is not cut and widens its line.
    if (length < width) out.append(static_cast<size_t>(width - length), ' ');
    out.append(buf, static_cast<size_t>(length));
}

constexpr int kColumn = 10;
constexpr int kDecimals = 5;
const std::string kGap = "   ";
// 13 is kColumn plus the three spaces of kGap; changing either one means changing this too, or
// blank cells shift the columns.
const std::string kEmptyColumn(13, ' ');

ExportStatus WriteWhole(const std::string& path, const std::string& content) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return ExportStatus::CannotOpen;
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    // Closed even after a short write, and its result counts, because buffered data may fail to
    // reach the disk only at this point.
    const bool closed = std::fclose(file) == 0;
    return written && closed ? ExportStatus::Ok : ExportStatus::WriteFailed;
}

// Ends the X line but not the current line; the callers decide whether a CR LF follows.
void AppendCsvLines(std::string& out, const Curve& curve, int xAxisMode, int unitCode) {
    const int n = curve.GetParam(slot::PointCount);
    for (int k = 0; k < n; ++k) {
        if (k > 0) out += ',';
        out += xAxisMode == x_axis::Potential ? FormatPotentialNumber(curve.GetPotential(k))
                                              : FormatTime(curve.GetTime(k));
    }
    out += "\r\n";
    for (int k = 0; k < n; ++k) {
        if (k > 0) out += ',';
        out += FormatCurrentNumber(curve.GetCurrent(k), unitCode);
    }
}

}  // namespace

std::string TextExportContent(const CurveStore& store) {
    std::string out;
    const int current = store.CurrentIndex();
    if (const Curve* curve = store.At(current)) {
        const int n = curve->GetParam(slot::PointCount);
        for (int k = 0; k < n; ++k) {
            AppendFixed(out, curve->GetPotential(k), kDecimals, kColumn);
            out += kGap;
            AppendFixed(out, curve->GetCurrent(k), kDecimals, kColumn);
            out += '\n';
        }
        return out;
    }
    // An index that is neither a curve nor AllCurves gives empty text. The Count test protects the
    // access to curve 0 below.
    if (current != CurveStore::AllCurves || store.Count() == 0) return out;
    int lines = 0;
    for (int c = 0; c < store.Count(); ++c)
        lines = std::max(lines, store.At(c)->GetParam(slot::PointCount));
    const Curve& first = *store.At(0);
    for (int k = 0; k < lines; ++k) {
        // Past the first curve's points there is no potential; the column is left blank as
        // the current columns are.
        if (k < first.GetParam(slot::PointCount)) {
            AppendFixed(out, first.GetPotential(k), kDecimals, kColumn);
            out += kGap;
        } else {
            out += kEmptyColumn;
        }
        for (int c = 0; c < store.Count(); ++c) {
            const Curve& curve = *store.At(c);
            if (k < curve.GetParam(slot::PointCount)) {
                AppendFixed(out, curve.GetCurrent(k), kDecimals, kColumn);
                out += kGap;
            } else {
                out += kEmptyColumn;
            }
        }
        out += '\n';
    }
    return out;
}

std::string CsvExportContent(const CurveStore& store) {
    std::string out;
    const int current = store.CurrentIndex();
    if (const Curve* curve = store.At(current)) {
        AppendCsvLines(out, *curve, store.XAxisMode(), store.UnitCode());
        // The last curve of the store gets no closing CR LF: of three curves, index 2 ends without
        // it and index 0 with it.
        if (current != store.Count() - 1) out += "\r\n";
        return out;
    }
    if (current != CurveStore::AllCurves) return out;
    for (int c = 0; c < store.Count(); ++c) {
        const Curve& curve = *store.At(c);
        AppendCsvLines(
            out, curve, store.XAxisMode(),
            UnitCodeFor(curve.GetParam(slot::CurrentRange), curve.GetParam(slot::Electrode)));
        out += "\r\n";
    }
    return out;
}

ExportStatus ExportText(const std::string& path, const CurveStore& store) {
    // Tested before opening, so an existing file is not truncated when there is nothing to export.
    if (store.ActiveIndices().empty()) return ExportStatus::NoCurve;
    return WriteWhole(path, TextExportContent(store));
}

ExportStatus ExportCsv(const std::string& path, const CurveStore& store) {
    if (store.ActiveIndices().empty()) return ExportStatus::NoCurve;
    return WriteWhole(path, CsvExportContent(store));
}

std::string RawExportFileName(const Curve& curve, const std::string& workingFolder) {
    std::string name = curve.GetName();
    std::replace(name.begin(), name.end(), '/', '_');
    const std::string leaf = "_" + name + ".txt";
    // The leaf is appended to the full file name, extension included: run.volt with a curve named
    // A/1 gives run.volt_A_1.txt.
    if (!curve.GetFileName().empty()) return curve.GetFileName() + leaf;
    if (workingFolder.empty()) return leaf;
    return (std::filesystem::path(workingFolder) / leaf).string();
}

RawExportResult ExportRawSamples(const Curve& curve, const std::string& workingFolder) {
    RawExportResult result;
    if (curve.GetRawCount() == 0) {
        result.status = RawExportStatus::NoRawSamples;
        return result;
    }
    result.fileName = RawExportFileName(curve, workingFolder);
    // O_EXCL makes "never overwrite" hold even when the file appears between check and create.
    const int fd = ::open(result.fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        // errno is read right after open, before another call can change it.
        result.status =
            errno == EEXIST ? RawExportStatus::FileExists : RawExportStatus::CannotCreate;
        return result;
    }
    std::string content;
    // Only an estimate to spare reallocations: "-1.234567" with CR LF takes 11 bytes, and longer
    // values still fit because the string grows.
    content.reserve(static_cast<size_t>(curve.GetRawCount()) * 12);
    for (const float sample : curve.CopyRaw()) {
        AppendFixed(content, sample, 6, 0);
        content += "\r\n";
    }
    const char* p = content.data();
    size_t left = content.size();
    bool ok = true;
    while (left > 0) {
        // write may accept only part of the data, so the loop moves on by the amount taken and
        // repeats a call interrupted by a signal.
        const ssize_t written = ::write(fd, p, left);
        if (written < 0 && errno == EINTR) continue;
        // Zero counts as failure too, since left would not shrink and the loop could run forever.
        if (written <= 0) {
            ok = false;
            break;
        }
        p += written;
        left -= static_cast<size_t>(written);
    }
    // close stands first so that it runs even when ok is already false; with the operands swapped,
    // a failed write would leak the descriptor.
    ok = (::close(fd) == 0) && ok;
    if (!ok) result.status = RawExportStatus::WriteFailed;
    return result;
}

}  // namespace quorvel
