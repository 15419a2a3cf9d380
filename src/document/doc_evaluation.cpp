// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/doc_evaluation.h"

#include <filesystem>

#include "document/cquorvel_doc.h"
#include "evaluation/evaluation_table.h"
#include "files/file_io.h"

namespace quorvel {

namespace {

// Loads and saves the substance table, evaluates the active curves against it and exports the
// resulting rows as CSV. Evaluate depends on the table and on the folder of its file, and it fills
// rows_, which ExportCsv then writes. Failures are shown to the operator here, and the methods
// return false.
constexpr uint64_t kMaxTableBytes = 4u << 20;

bool WriteText(const std::string& path, const std::string& text) {
    return WriteFileSafely(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

}  // namespace

bool DocEvaluation::LoadTable(const std::string& path) {
    FileBytes bytes;
    // The limit is 4 * 1048576 = 4194304 bytes, passed to the reader so that a wrongly chosen
    // large file is not taken for a table.
    if (ReadWholeFile(path, bytes, kMaxTableBytes) != ReadStatus::Ok) {
        doc_.Op().ShowMessage(kOpenFailed);
        return false;
    }
    auto decoded =
        DecodeSubstanceTable({reinterpret_cast<const char*>(bytes.data.get()), bytes.size});
    if (!decoded.table) {
        doc_.Op().ShowMessage("Niepoprawny plik tabeli substancji");
        return false;
    }
    // Reached after both reading and decoding succeeded, so a failed load keeps the previous table
    // and its path.
    table_ = std::move(*decoded.table);
    tablePath_ = path;
    return true;
}

bool DocEvaluation::SaveTable(const std::string& path) {
    if (!WriteText(path, EncodeSubstanceTable(table_))) {
        doc_.Op().ShowMessage("Błąd podczas zapisu tabeli substancji");
        return false;
    }
    // The path follows a successful write, and the next Evaluate then looks for calibrations from
    // the new folder.
    tablePath_ = path;
    return true;
}

bool DocEvaluation::Evaluate() {
    if (!doc_.RequireActive(kNoActiveCurves)) return false;
    if (table_.substances.empty()) {
        doc_.Op().ShowMessage("Tabela substancji jest pusta");
        return false;
    }
    // Calibration files are looked up with the table's folder; a table that has no file yet gives
    // an empty one.
    const std::string folder = tablePath_.empty()
                                   ? std::string()
                                   : std::filesystem::path(tablePath_).parent_path().string();
    std::vector<std::optional<Calibration>> calibrations;
    for (const Substance& s : table_.substances) {
        SubstanceCalibration loaded = LoadSubstanceCalibration(s, folder);
        // A substance that names no calibration file is not reported, since it never asked for
        // one.
        if (!s.calibrationFile.empty() && !loaded.calibration)
            doc_.Op().ShowMessage("Nie można użyć kalibracji " + s.calibrationFile + " (" + s.name +
                                  "): stężenie nie zostanie obliczone");
        // An entry is added even when it is empty, so calibrations[i] stays matched to substance
        // i.
        calibrations.push_back(std::move(loaded.calibration));
    }
    // These pointers are borrowed from the store and serve this one call.
    std::vector<const Curve*> curves;
    for (const int k : doc_.Store().ActiveIndices()) curves.push_back(doc_.Store().At(k));
    rows_ = EvaluateCurves(curves, table_, calibrations);
    doc_.RefreshViews();
    return true;
}

bool DocEvaluation::ExportCsv(const std::string& path) {
    if (rows_.empty()) {
        doc_.Op().ShowMessage("Brak wyników oceny");
        return false;
    }
    if (!WriteText(path, EvaluationCsv(rows_))) {
        doc_.Op().ShowMessage("Błąd podczas zapisu pliku");
        return false;
    }
    return true;
}

}  // namespace quorvel
