// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/curve_params.h"
#include "document/doc_area.h"
#include "document/files_state.h"
#include "document/measurement_state.h"
#include "files/curve_file_loader.h"

namespace quorvel {

// What LoadCurveFile read from a file, in a store of its own, before the document takes it in.
struct CurveFileContents {
    LoadResult result;
    std::unique_ptr<CurveStore> curves = std::make_unique<CurveStore>();
    bool reading = false;  // the file held records and their reading began
};

// Curve files, exports and parameter files (doc_files.cpp), reached by CQuorvelDoc::Files().
class FilesArea : private DocArea {
  public:
    explicit FilesArea(CQuorvelDoc& doc);
    const FilesState& State() const { return files_; }

    // Loads curves of a curve file (selection 0 all, k >= 1 the k-th); reports failures with
    // the program's messages. True when every requested curve was read (or the file holds none).
    // progress runs after every record read (see LoadCurveFile of the files layer); it must not
    // call the document.
    bool LoadCurveFile(const std::string& path, int selection, CurveFileKind kind,
                       const LoadProgress& progress = nullptr);
    // LoadCurveFile in two halves, so that a window can read a large file on another thread
    // and keep answering: ReadCurveFile touches nothing of any document (progress runs on the
    // reading thread); TakeCurveFile then takes the curves in on the document's thread with
    // the undo step, the selection and the messages of LoadCurveFile, and gives its result.
    static CurveFileContents ReadCurveFile(const std::string& path, int selection,
                                           CurveFileKind kind,
                                           const LoadProgress& progress = nullptr);
    bool TakeCurveFile(CurveFileContents contents);
    // "Wczytaj wszystkie", a dropped file, the command line: every curve of a .volt or .vol file
    // by its extension; other extensions load nothing and give false.
    bool LoadAllFromFile(const std::string& path, const LoadProgress& progress = nullptr);
    // The preview list of a file ("- wszystkie -", then the curve names); nullopt when the file
    // cannot be read or holds no curve, so the list keeps what it showed.
    std::optional<std::vector<std::string>> CurvePreview(const std::string& path) const;
    // Appends curves to a .volt file in one pass, reporting a failure; sets appendName and
    // lastCurveFile. Gives the code of the first failing curve or 0.
    int AppendCurves(const std::string& path, std::span<Curve* const> curves,
                     AppendMode mode = AppendMode::Append);
    // A store index or AllCurves; anything else is refused with its message.
    int AppendToVolt(const std::string& path, int which);
    // "&Dołącz": true when the file dialog may open (else the message was shown); then the
    // chosen path. AppendCommand does both through the operator's file choice.
    bool CanAppend();
    void AppendToChosenFile(const std::string& chosenPath);
    void AppendCommand();
    // "&Zapisz jako...": the check before the dialog, then the chosen path and filter.
    bool CanSaveAs();
    // True when the file was written; every failure has shown its message.
    bool SaveAs(const std::string& chosenPath, SaveFormat format);
    // "Eksportuj 1ms".
    void ExportRawSamplesCommand();
    // "Zapisz parametry", "Czytaj parametry" with a chosen path on a pulse set.
    bool SaveParameters(const std::string& chosenPath, const CurveParams& pulseSet);
    bool ReadParameters(const std::string& chosenPath, CurveParams& pulseSet);
    // The same into the document's pulse set.
    bool ReadPulseParameters(const std::string& chosenPath);
    // "Kopiuj parametry": the current curve's 64 slots into the pulse or, for a linear sweep,
    // the linear set; false with "Brak krzywej aktywnej" without a current curve.
    bool CopyCurveParameters(CurveParams& pulseSet, CurveParams& linearSet);
    bool CopyCurveParametersCommand();

  private:
    // The end of a measurement proposes and records the file it saves to.
    friend class MeasurementArea;
    FilesState files_;
    void ShowAppendFailure(int code);
    MeasurementSettings& MeasurementParams();
};

}  // namespace quorvel
