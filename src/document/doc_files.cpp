// SPDX-License-Identifier: GPL-3.0-or-later
// The document's commands on curve files, exports and parameter files.
#include <filesystem>

#include "core/ascii_text.h"
#include "core/curve_params.h"
#include "document/cquorvel_doc.h"
#include "document/messages.h"
#include "files/curve_export.h"
#include "files/curve_file_loader.h"
#include "files/file_io.h"
#include "files/param_file.h"

namespace quorvel {

namespace {

// Moves curves between the document's store and files, and parameter sets between the settings and
// their own files. Loading has two steps: ReadCurveFile fills a separate store, then TakeCurveFile
// arms undo, moves the curves into the document and shows the outcome. Appending and saving as
// .volt both end in AppendCurves, which remembers the last file and reports failures, while text,
// CSV and raw samples go through the export functions. The Can... checks show their own message
// and are meant to run before a file is chosen.
constexpr const char* kWriteError = "Błąd podczas zapisu krzywej do pliku";
constexpr const char* kMemoryError = "Memory allocation error! (memory full?)";
constexpr const char* kFileBusy =
    "Plik jest właśnie zapisywany przez inny program. Spróbuj ponownie za chwilę.";

bool EndsWith(const std::string& text, const std::string& tail) {
    // The length is compared first because the subtraction is unsigned and would wrap round for a
    // text shorter than the tail.
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

FilesArea::FilesArea(CQuorvelDoc& doc) : DocArea(doc) {}

MeasurementSettings& FilesArea::MeasurementParams() {
    return doc_.Measurement().MeasurementParams();
}

// Does both steps in one go; a caller that wants to do something between reading and taking can
// call them separately.
bool FilesArea::LoadCurveFile(const std::string& path, int selection, CurveFileKind kind,
                              const LoadProgress& progress) {
    return TakeCurveFile(ReadCurveFile(path, selection, kind, progress));
}

// Touches neither the document's store nor its views: the curves and the outcome travel in the
// returned contents until TakeCurveFile takes them over.
CurveFileContents FilesArea::ReadCurveFile(const std::string& path, int selection,
                                           CurveFileKind kind, const LoadProgress& progress) {
    CurveFileContents contents;
    // The namespace is needed because the member of the same name hides the free function. The
    // callback notes that reading began, which later decides whether undo is armed.
    contents.result = quorvel::LoadCurveFile(
        path, selection, kind, *contents.curves, [&contents] { contents.reading = true; },
        progress);
    return contents;
}

// Takes the contents by value because the curves are moved out of them. Curves read before an
// error are still added, so a false result does not mean that the store is unchanged.
bool FilesArea::TakeCurveFile(CurveFileContents contents) {
    const LoadResult& result = contents.result;
    CurveStore& read = *contents.curves;
    // Undo has to be armed before the first curve is added, or the saved state would already
    // contain the new ones. A file whose reading never began leaves undo alone.
    if (contents.reading) ArmUndo("wczytanie krzywych");
    if (read.Count() > 0) {
        // As if every record had been read into this store: each curve read became current
        // unless all curves are active, and the last record's unit code holds.
        const int first = store_.Count();
        // Taken before TakeAll hands the curves over, while the index still refers to them.
        const int lastRead = read.CurrentIndex();
        for (std::unique_ptr<Curve>& curve : read.TakeAll()) store_.AddExisting(std::move(curve));
        store_.SetUnitCode(read.UnitCode());
        // Indices in the read store shift by the number of curves already here: with 3 present and
        // the second of the new ones last, 3 + 1 = 4 becomes current. A negative lastRead names no
        // single curve, so the selection stays.
        if (store_.CurrentIndex() != CurveStore::AllCurves && lastRead >= 0)
            store_.SelectCurve(first + lastRead);
    }
    files_.workingFolder = result.folder;
    bool ok = true;
    switch (result.status) {
        case LoadResult::Status::Done:
        // A file without curves counts as a success and shows no message.
        case LoadResult::Status::NoCurves:
            break;
        case LoadResult::Status::CannotOpen:
            op_.ShowMessage(kFileHoldsNoData);
            ok = false;
            break;
        case LoadResult::Status::ReadFailed:
            // An incompatible curve gives two messages, the cause first and then the general read
            // error.
            if (result.incompatible) op_.ShowMessage("Krzywa niekompatybilna z tą wersją Quorvel");
            op_.ShowMessage(kReadError);
            ok = false;
            break;
        case LoadResult::Status::NoMemory:
            op_.ShowMessage(kMemoryError);
            ok = false;
            break;
    }
    // Depends on the curves made and not on the status, so the views also show what a partly read
    // file brought in.
    if (result.curvesMade > 0) RefreshViews();
    return ok;
}

// The selection 0 stands for the whole file. A path of another kind returns false with no message,
// which leaves the wording to the caller.
bool FilesArea::LoadAllFromFile(const std::string& path, const LoadProgress& progress) {
    switch (CurveFileKindOf(path)) {
        case CurveFileKind::Volt:
            return LoadCurveFile(path, 0, CurveFileKind::Volt, progress);
        case CurveFileKind::Vol:
            return LoadCurveFile(path, 0, CurveFileKind::Vol, progress);
        case CurveFileKind::Other:
            break;
    }
    return false;
}

std::optional<std::vector<std::string>> FilesArea::CurvePreview(const std::string& path) const {
    const CurveFileKind kind = CurveFileKindOf(path);
    if (kind == CurveFileKind::Other) return std::nullopt;
    const auto index = ReadCurveFileIndex(path, kind);
    if (!index || index->entries.empty()) return std::nullopt;
    // The first row offers the whole file, so entry k of the index appears at row k + 1.
    std::vector<std::string> rows{kPreviewAllRow};
    for (const FileIndexEntry& entry : index->entries) rows.push_back(entry.name);
    return rows;
}

void FilesArea::ShowAppendFailure(int code) {
    // A busy file gets a second line asking the operator to try again, since this failure can pass
    // by itself.
    if (code == append_code::Busy) {
        op_.ShowMessage(std::string(kWriteError) + "\n" + kFileBusy);
        return;
    }
    op_.ShowMessage(code == append_code::NoMemory ? kMemoryError : kWriteError);
}

// The .volt writes of this class end here. The code is returned as well as shown, so callers need
// not show it again.
int FilesArea::AppendCurves(const std::string& path, std::span<Curve* const> curves,
                            AppendMode mode) {
    const AppendResult result = AppendVoltCurves(path, curves, mode);
    // The writer says whether the file now counts as the last one used; this is tested apart from
    // the code, so the name can be remembered after a failure too.
    if (result.lastCurveFileSet) {
        files_.lastCurveFile = path;
        files_.appendName = result.appendName;
    }
    if (result.code != append_code::Ok) ShowAppendFailure(result.code);
    // Judged by the curves written, so the views are refreshed even if a later curve failed.
    if (result.appended > 0) RefreshViews();
    return result.code;
}

int FilesArea::AppendToVolt(const std::string& path, int which) {
    std::vector<Curve*> curves;
    // AllCurves is a special index and not a position, so it must be tested before the store is
    // asked for a curve.
    if (which == CurveStore::AllCurves) {
        for (int k = 0; k < store_.Count(); ++k) curves.push_back(store_.At(k));
    } else if (Curve* curve = store_.At(which)) {
        curves.push_back(curve);
    } else {
        op_.ShowMessage("Niepoprawna liczba krzywych do zapisu.");
        return append_code::Ok;
    }
    if (curves.empty()) return append_code::Ok;
    return AppendCurves(path, curves);
}

// An empty store is refused when all curves are selected, and otherwise the selected index must
// lead to a curve. After true, AppendToVolt finds something to write for the same selection.
bool FilesArea::CanAppend() {
    const int current = store_.CurrentIndex();
    if (current == CurveStore::AllCurves && store_.Count() == 0) {
        op_.ShowMessage(kNoCurves);
        return false;
    }
    if (current != CurveStore::AllCurves && store_.At(current) == nullptr) {
        op_.ShowMessage("Brak krzywych do dołączenia");
        return false;
    }
    return true;
}

void FilesArea::AppendToChosenFile(const std::string& chosenPath) {
    // The current index is passed on unchanged, so a selection of all curves appends each of them.
    AppendToVolt(WithExtension(chosenPath, ".volt"), store_.CurrentIndex());
}

void FilesArea::AppendCommand() {
    if (!CanAppend()) return;
    if (const auto path = op_.ChooseSaveFile(file_filter::Append, "volt"))
        AppendToChosenFile(*path);
}

bool FilesArea::CanSaveAs() {
    if (store_.Count() == 0) {
        op_.ShowMessage(kNoCurves);
        return false;
    }
    // A selection of all curves passes, since it is not NoCurve.
    if (store_.CurrentIndex() == CurveStore::NoCurve) {
        op_.ShowMessage(kNoActiveCurve);
        return false;
    }
    return true;
}

// Without active curves it returns false and shows nothing, because CanSaveAs is the check that
// explains the reason.
bool FilesArea::SaveAs(const std::string& chosenPath, SaveFormat format) {
    if (store_.ActiveIndices().empty()) return false;
    if (format == SaveFormat::Volt) {
        const std::string path = WithExtension(chosenPath, ".volt");
        // Tried before the curves are gathered, so a folder that cannot be written is reported as
        // an open error and not as a failed write.
        if (!CanCreateFile(path)) {
            op_.ShowMessage(kFileOpenError);
            return false;
        }
        // The new content replaces the old file in one step once it is written and checked,
        // so a failed save never leaves the operator without the previous file.
        std::vector<Curve*> curves;
        for (const int index : store_.ActiveIndices()) curves.push_back(store_.At(index));
        return AppendCurves(path, curves, AppendMode::Replace) == append_code::Ok;
    }
    std::string path = chosenPath;
    if (format == SaveFormat::Text) {
        // The ending is added and not exchanged: "a.dat" becomes "a.dat.txt", while "a.txt" stays
        // as it is.
        if (!EndsWith(path, ".txt") && !EndsWith(path, ".TXT")) path += ".txt";
    } else {
        path = WithExtension(path, ".csv");
    }
    // A folder that is missing or cannot be written would otherwise end the save without a
    // word, as if it had succeeded.
    if (!CanCreateFile(path)) {
        op_.ShowMessage(kOpenFailed);
        return false;
    }
    const ExportStatus status =
        format == SaveFormat::Text ? ExportText(path, store_) : ExportCsv(path, store_);
    // The two failures have different messages; both give false.
    if (status == ExportStatus::CannotOpen) op_.ShowMessage(kOpenFailed);
    if (status == ExportStatus::WriteFailed) op_.ShowMessage(kWriteError);
    return status == ExportStatus::Ok;
}

// Writes one file per active curve into the working folder, which is the folder of the file loaded
// last. The first failure stops the run, and the files written before it remain.
void FilesArea::ExportRawSamplesCommand() {
    const std::vector<int> active = store_.ActiveIndices();
    if (active.empty()) {
        op_.ShowMessage(kNoActiveCurves);
        return;
    }
    for (const int index : active) {
        const RawExportResult result = ExportRawSamples(*store_.At(index), files_.workingFolder);
        switch (result.status) {
            case RawExportStatus::Ok:
                // Goes on with the next curve; the other cases return, so the closing message
                // appears just when each active curve was exported.
                continue;
            case RawExportStatus::NoRawSamples:
                op_.ShowMessage("Krzywa nie posiada danych dla 1 ms");
                return;
            case RawExportStatus::FileExists:
                op_.ShowMessage("Plik " + result.fileName + " istnieje, nie można eksportować");
                return;
            case RawExportStatus::CannotCreate:
            case RawExportStatus::WriteFailed:
                op_.ShowMessage("Nie udało się utworzyć pliku " + result.fileName);
                return;
        }
    }
    op_.ShowInformation("Wyeksportowano pomyślnie");
}

// The marker from files_ goes into both saving and reading, so the two must keep using the same
// one.
bool FilesArea::SaveParameters(const std::string& chosenPath, const CurveParams& pulseSet) {
    if (SaveParamFile(WithCfgExtension(chosenPath), files_.paramFileMarker, pulseSet) ==
        ParamFileStatus::Ok)
        return true;
    op_.ShowMessage(kWriteError);
    return false;
}

bool FilesArea::ReadParameters(const std::string& chosenPath, CurveParams& pulseSet) {
    switch (ReadParamFile(WithCfgExtension(chosenPath), files_.paramFileMarker, pulseSet)) {
        case ParamFileStatus::Ok:
            return true;
        case ParamFileStatus::TooShort:
            // Only a whole parameter set is taken: a cut file would mix two sets.
            op_.ShowMessage(kFileHoldsNoData);
            return false;
        // Failures other than a file that is too short are shown as a file that cannot be opened.
        default:
            op_.ShowMessage(kOpenFailed);
            return false;
    }
}

bool FilesArea::ReadPulseParameters(const std::string& chosenPath) {
    // Reads straight into the live pulse settings, with no copy between, so the measurement
    // parameters change as soon as the file is read.
    return ReadParameters(chosenPath, MeasurementParams().pulse);
}

// The curve's technique decides which set is overwritten: a linear sweep goes to linearSet,
// anything else to pulseSet, and the other set stays as it was.
bool FilesArea::CopyCurveParameters(CurveParams& pulseSet, CurveParams& linearSet) {
    const Curve* curve = store_.Current();
    if (curve == nullptr) {
        op_.ShowMessage(kNoActiveCurve);
        return false;
    }
    if (curve->GetParam(slot::Technique) == technique::LinearSweep) {
        linearSet = curve->Params();
        // A multicyclic curve is copied with averaging set to 0, whatever the curve itself holds;
        // the curve is not changed.
        if (linearSet[slot::SweepMode] == sweep::Multicyclic) linearSet[slot::Averaging] = 0;
    } else {
        pulseSet = curve->Params();
    }
    return true;
}

bool FilesArea::CopyCurveParametersCommand() {
    MeasurementSettings& settings = MeasurementParams();
    if (!CopyCurveParameters(settings.pulse, settings.linear)) return false;
    // Refreshed after the copy so that the views read the new settings; a refused copy skips it.
    RefreshViews();
    return true;
}

}  // namespace quorvel
