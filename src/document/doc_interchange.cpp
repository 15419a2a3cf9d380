// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/doc_interchange.h"

#include <algorithm>
#include <cmath>

#include "core/curve_params.h"
#include "document/cquorvel_doc.h"
#include "files/data_package.h"
#include "files/file_io.h"

namespace quorvel {

namespace {

// Moves curves between the document's store and files outside it. A package export gathers
// pointers to the active curves for the writer, while a package import reads everything first and
// touches the store only after a good read. Text import takes two calls: ReadTextFile parses and
// reports, then its result goes to AddTextCurve, which builds one curve. Both imports arm undo
// before the first curve is added and refresh the views after the last, and a failed read ends in
// an operator message with the store unchanged.
constexpr uint64_t kMaxTextBytes = 256u << 20;

// The clamp comes before the cast because int32_t ends near 2.147e9: 3.0e12 becomes 1000000000.
// Halves round away from zero, so -2.5 gives -3.
int32_t Rounded(double value) {
    return int32_t(std::lround(std::clamp(value, -1.0e9, 1.0e9)));
}

}  // namespace

bool DocInterchange::ExportDataPackage(const std::string& folder) {
    if (!doc_.RequireActive(kNoActiveCurves)) return false;
    std::vector<const Curve*> curves;
    for (const int k : doc_.Store().ActiveIndices()) curves.push_back(doc_.Store().At(k));
    switch (WriteDataPackage(folder, curves)) {
        case DataPackageStatus::Ok:
            return true;
        case DataPackageStatus::CannotCreateFolder:
            doc_.Op().ShowMessage("Nie można utworzyć folderu " + folder);
            return false;
        default:
            doc_.Op().ShowMessage("Błąd podczas zapisu pakietu danych");
            return false;
    }
}

bool DocInterchange::ImportDataPackage(const std::string& path) {
    DataPackageReadResult read = ReadDataPackage(path);
    switch (read.status) {
        case DataPackageStatus::Ok:
            break;
        case DataPackageStatus::CannotOpen:
            doc_.Op().ShowMessage(std::string(kOpenFailed) + ": " + read.file);
            return false;
        case DataPackageStatus::NoCurves:
            doc_.Op().ShowMessage(kFileHoldsNoData);
            return false;
        default:
            // A line number of zero means the fault belongs to no single line, so the message
            // names just the file.
            doc_.Op().ShowMessage(read.line > 0 ? "Niepoprawny pakiet danych: " + read.file +
                                                      ", linia " + std::to_string(read.line)
                                                : "Niepoprawny pakiet danych: " + read.file);
            return false;
    }
    doc_.ArmUndo("wczytanie pakietu danych");
    int last = -1;
    for (auto& curve : read.curves) last = doc_.Store().AddExisting(std::move(curve));
    // When all curves are active the selection stays as it is, so the imported curves join the
    // active set; otherwise the last imported one becomes current.
    if (doc_.Store().CurrentIndex() != CurveStore::AllCurves) doc_.Store().SelectCurve(last);
    doc_.RefreshViews();
    return true;
}

std::optional<TextImportResult> DocInterchange::ReadTextFile(const std::string& path) {
    FileBytes bytes;
    // The limit is 256 * 2^20 = 268435456 bytes. Every status but Ok gives the same message,
    // whatever the cause.
    if (ReadWholeFile(path, bytes, kMaxTextBytes) != ReadStatus::Ok) {
        doc_.Op().ShowMessage(kOpenFailed);
        return std::nullopt;
    }
    TextImportResult r =
        ParseCurveText({reinterpret_cast<const char*>(bytes.data.get()), bytes.size});
    switch (r.status) {
        case TextImportResult::Status::Ok:
            return r;
        case TextImportResult::Status::NoPoints:
            doc_.Op().ShowMessage(kFileHoldsNoData);
            break;
        case TextImportResult::Status::BadLine:
            doc_.Op().ShowMessage("Linia " + std::to_string(r.line) +
                                  ": oczekiwano dwóch lub trzech liczb (potencjał, prąd)");
            break;
        case TextImportResult::Status::TooLarge:
            doc_.Op().ShowMessage("Zbyt wiele punktów w pliku (linia " + std::to_string(r.line) +
                                  ")");
            break;
    }
    return std::nullopt;
}

void DocInterchange::AddTextCurve(const TextImportResult& points, const TextImportParams& params) {
    const int n = int(points.current.size());
    // Must stay ahead of front(), back() and the dereferenced minmax iterators below, which are
    // undefined on empty vectors. No undo step is armed either.
    if (n == 0) return;
    auto curve = std::make_unique<Curve>(n);
    // Without a time column the point number stands in for the time in ms.
    for (int k = 0; k < n; ++k)
        curve->AddPoint(points.hasTime ? points.time[size_t(k)] : double(k),
                        points.potential[size_t(k)], points.current[size_t(k)]);
    curve->SetName(params.name);
    curve->SetComment(params.comment);
    curve->SetParam(slot::Technique, params.technique);
    // Start and end follow the order of the points, while the x range below is sorted: potentials
    // 200, -500, 100 give start 200 and end 100 but a range of -500 to 100.
    curve->SetParam(slot::StartPotential, Rounded(points.potential.front()));
    curve->SetParam(slot::EndPotential, Rounded(points.potential.back()));
    curve->SetParam(slot::PointCount, n);
    const auto [lo, hi] = std::minmax_element(points.potential.begin(), points.potential.end());
    curve->SetParam(slot::XRangeStart, Rounded(*lo));
    curve->SetParam(slot::XRangeEnd, Rounded(*hi));
    curve->StampDateTime();
    doc_.ArmUndo("wczytanie pliku tekstowego");
    const int index = doc_.Store().AddExisting(std::move(curve));
    if (doc_.Store().CurrentIndex() != CurveStore::AllCurves) doc_.Store().SelectCurve(index);
    doc_.RefreshViews();
}

}  // namespace quorvel
