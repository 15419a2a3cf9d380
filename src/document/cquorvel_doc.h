// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "core/curve_store.h"
#include "document/calibration_state.h"
#include "document/files_state.h"
#include "document/measurement_state.h"
#include "document/operator.h"
#include "document/processing_state.h"
#include "document/reports_state.h"
#include "document/view.h"

namespace quorvel {

class DocSeries;
class DocAccessories;

// The one place of state: owns the curve store and every setting, carries out the commands and
// reports to the operator. It never includes a GUI header; the windows implement Operator and
// View.
class CQuorvelDoc {
  public:
    explicit CQuorvelDoc(Operator& op);
    ~CQuorvelDoc();
    CQuorvelDoc(const CQuorvelDoc&) = delete;
    CQuorvelDoc& operator=(const CQuorvelDoc&) = delete;

    CurveStore& Store() { return store_; }
    const CurveStore& Store() const { return store_; }
    Operator& Op() { return op_; }
    // nullptr detaches the view; the document then refreshes nothing.
    void SetView(View* view);
    View& GetView() { return *view_; }
    void RefreshViews();

    // Saves one undo step (the curves and the selection as they are now). Every command that
    // changes or removes curves calls it first, once, after its checks and confirmations.
    void ArmUndo();

    // Curve list commands.
    void DeleteActive();
    void DeleteAll();
    void DeleteInactive();
    void ActivateAll();
    void Select(int index);
    // The name and comment of the current curve for the rename dialog; shows
    // "Brak krzywej / krzywych aktywnych" and gives nullopt without a current curve.
    std::optional<std::pair<std::string, std::string>> BeginRename();
    // Stores the confirmed name (at most 12 characters) and comment (at most 199).
    void Rename(const std::string& name, const std::string& comment);
    // 0 potential, 1 time, 2 number of the non-averaged sample.
    void SetAxisMode(int mode);
    void Undo();

    // Shows "Brak krzywej aktywnej" (or the given text) and gives false when no curve is
    // active; the processing commands start with it.
    bool RequireActive(const char* message = "Brak krzywej aktywnej");

    // --- areas add their commands below, each in its own block and source file ---

    // --- curve files, exports and parameter files (doc_files.cpp) ---
    FilesState& Files() { return files_; }
    const FilesState& Files() const { return files_; }
    // Loads curves of a curve file (selection 0 all, k >= 1 the k-th); reports failures with
    // the program's messages. True when every requested curve was read (or the file holds none).
    bool LoadCurveFile(const std::string& path, int selection, bool legacy);
    // "Wczytaj wszystkie", a dropped file, the command line: every curve of a .volt or .vol file
    // by its extension; other extensions load nothing and give false.
    bool LoadAllFromFile(const std::string& path);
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
    // Through the operator's file choice; the format follows the chosen extension.
    void SaveAsCommand();
    // "Eksportuj 1ms".
    void ExportRawSamplesCommand();
    // "Zapisz parametry", "Czytaj parametry" on a pulse set, with the operator's file choice or
    // a path; the parameterless forms work on the document's pulse set.
    bool SaveParameters(const std::string& chosenPath, const CurveParams& pulseSet);
    bool ReadParameters(const std::string& chosenPath, CurveParams& pulseSet);
    void SaveParametersCommand();
    void ReadParametersCommand();
    // "Kopiuj parametry": the current curve's 64 slots into the pulse or, for a linear sweep,
    // the linear set; false with "Brak krzywej aktywnej" without a current curve.
    bool CopyCurveParameters(CurveParams& pulseSet, CurveParams& linearSet);
    bool CopyCurveParametersCommand();

    // --- measurement (doc_measurement.cpp) ---
    // The parameter sets, settings, link and run; created on first use.
    MeasurementState& Measurement();
    MeasurementSettings& MeasurementParams();
    // The socket the analyzer link uses (not owned: it must outlive the document or be detached
    // with nullptr first; nullptr: none, every connect fails).
    void SetAnalyzerTransport(Transport* transport);
    void SetAnalyzerAddress(const std::string& host, uint16_t port);
    // Opening a parameter dialog chooses the family of the next Start, whatever closes it; the
    // linear one also writes its fixed slots into the linear set.
    void OpenPulseParams();
    void OpenLinearParams();
    // "&Start pomiaru": validates, creates the measurement curves, connects and sends the
    // parameters. True when the measurement is running.
    bool StartMeasurement();
    // "Zatrzymanie pomiaru" (Esc).
    void StopMeasurement();
    bool IsMeasuring();
    // The view drew the point it was asked to refresh; the next completed point asks again.
    void MeasurementRepainted();
    // Called by the view's repaint timer with the milliseconds since its last call: a running
    // measurement that has heard nothing from the analyzer for longer than it can explain is
    // ended as disconnected, keeping what it measured.
    void MeasurementTick(int elapsedMs);
    // Ends a running or stopped measurement whose end frame will not come, asking the save
    // question for what it measured; status is shown afterwards.
    void AbandonMeasurement(const std::string& status);
    // True when the last measurement that ended got its end frame.
    bool LastMeasurementComplete();
    // The folder of the recovery journals (the user's data folder); empty: no journal.
    void SetDataFolder(const std::string& folder);
    // Offers the curves of journals left by a measurement that never ended and restores them
    // into the store, then asks where to save them (doc_recovery.cpp). True when any were.
    bool OfferRecovery();
    // Called by the link and the run (MeasurementEvents).
    void HandleMeasurementFrame(const uint8_t* frame);
    void HandleLinkError(const std::string& message);
    void HandleConnectionLost();
    void HandleFirstData();
    void HandlePointReady(int curve, int point);
    void HandleStatusText(const std::string& text);

    // --- series, accessories and drop test (doc_series.cpp, doc_accessories.cpp) ---
    DocSeries& Series();
    DocAccessories& Accessories();

    // --- calibration, calibration file and statistics (doc_calibration.cpp) ---
    Calibration& GetCalibration() { return calibration_; }
    const Calibration& GetCalibration() const { return calibration_; }
    // The two point indexes of the last two-marker task (also read from a calibration file).
    void SetMarkerRange(int from, int to);
    // Height (µA) of a curve between the stored markers by the calibration's curve shape.
    double MarkerHeight(const Curve& curve) const;
    // "Kalibracja - ustawienia" confirmed: comment (at most 50 characters), method 0-2, curve
    // shape 0-3; a value outside its range leaves that item as it was.
    void SetCalibrationSettings(const std::string& comment, int method, int curveShape);
    // "Nowa kalibracja".
    void NewCalibration();
    // "Dane do kalibracji": true when the marker mode may start (else the message is shown).
    bool CanEnterCalibrationData();
    // The markers are set: stores them and gives the rows the data dialog opens with (the
    // store's curves first, then the used rows without a curve). Nothing else changes.
    std::vector<CalibrationDataRow> CalibrationDataRows(int from, int to);
    // "Kalibracja" of the data dialog: takes the rows (used flags, heights, concentrations,
    // standard volumes) and the unit, fits the line and stores n, which it returns.
    int ApplyCalibrationData(const std::array<CalibrationRow, kCalibrationRows>& rows, int unit);
    // "Obliczanie stężenia" confirmed: V0, CW and the standard volumes are in the calibration.
    // Fills the concentrations of the rows with a curve; false and "Niepoprawne dane" when a
    // denominator was 0 (the dialog then keeps its fields).
    bool ComputeAdditionConcentrations();
    // "Wynik oznaczenia" on the current curve (methods 0, 1) or on every curve (method 2).
    Determination Determine();
    // The same for given heights instead of the store's curves: the one sample height for
    // methods 0 and 1, the heights of the sample and its additions for method 2.
    Determination DetermineHeights(std::span<const double> heights);
    // The blank dialog's initial text ("%7.3f" nA).
    std::string BlankDialogText() const;
    // "&OK" of the blank dialog: false with "Niepoprawne dane" (caption "BŁĄD") when the text is
    // not a number, so the dialog stays open; otherwise stores it and runs LimitFromBlank.
    bool ConfirmBlankDialog(const std::string& text);
    // "Granica oznaczalnosci" with a confirmed deviation (nA), which it stores; at or below 0
    // nothing more happens (status InvalidData, no message).
    LimitResult LimitFromBlank(double blankStdDevNanoamps);
    // "Pokaż kalibrację": true when the line has at least three points (else the message).
    bool CanShowCalibration();
    // "Zamknij" of the results window stores the "Przez 0" choice (0 Tak, 1 Nie).
    void SetThroughZeroChoice(int choice);
    CalibrationResultTexts CalibrationResultLines() const;
    // "Zapisz kalibrację" and "Czytaj kalibrację" with the operator's file choice.
    void SaveCalibration();
    void ReadCalibration();
    // "Analiza statystyczna piku/fali": the check before the marker mode, then the fields of
    // the dialog for the markers from, to over every curve of the store.
    bool CanStartPeakStatistics();
    StatisticsFields PeakStatistics(int from, int to);
    // "Analiza statystyczna wyników": the check, then the fields (status not Ok: the message
    // was shown and no dialog opens).
    bool CanStartResultsStatistics();
    ResultsStatistics ResultsStatisticsFor(int from, int to);

    // --- reports (doc_reports.cpp) ---
    DocReports& Reports() { return reports_; }
    const DocReports& Reports() const { return reports_; }

    // --- curve processing (doc_processing.cpp) ---
    ProcessingState& Processing() { return processing_; }
    const ProcessingState& Processing() const { return processing_; }
    // "Ustawienia" of "Interpretacja": true when dialog 137 may open, else shows
    // "Brak krzywej / krzywych aktywnych".
    bool CanOpenInterpretationSettings();
    // "&OK" (smoothNow false) or "Wygładzanie" (true) of "USTAWIENIA": false with
    // "Niepoprawne parametry" when the cross-field check fails (the dialog stays open);
    // otherwise stores the settings and, with smoothNow, smooths at once.
    bool ApplyInterpretationSettings(const InterpretationSettings& settings, bool smoothNow);
    // "Wygładzanie": the stored method on the active curve(s).
    void Smooth();
    // "Usuwanie zaburzeń impulsowych": true when dialog 145 may open (else the message).
    bool CanOpenSpikeRemoval();
    // "OK" of dialog 145: false with "Niepoprawne parametry" for a window outside 5..25;
    // otherwise stores the spike fields and removes spikes from the active curve(s).
    bool ApplySpikeRemoval(const InterpretationSettings& settings);
    // "Uśrednianie".
    void Average();
    // "Generacja tła": true when the four-marker mode may start (else "Brak krzywej aktywnej").
    bool CanGenerateBackground();
    // Fifth click of the four-marker mode: fits the background of the current curve. False with
    // "Niepoprawne dane" when the marked stretches cannot determine the model.
    bool GenerateBackgroundAt(int m1, int m2, int m3, int m4);
    // Sixth click: subtracts the generated model from the current curve and hides it.
    void SubtractGeneratedBackground();
    // The four-marker mode took markers back or ended: the generated background is hidden.
    void HideGeneratedBackground();
    // "Zapamiętywanie krzywej aktywnej jako tła", "Odejmowanie tła od aktywnych",
    // "Odejmowanie tła od nieaktywnych".
    void RememberActiveAsBackground();
    void SubtractBackgroundFromActive();
    void SubtractBackgroundFromInactive();
    // "Szukanie pików": fills Processing().peaks, sets the peak-marks flag and asks the view to
    // show the marks.
    void SearchPeaks();
    // The main form hides the marks on its next refresh.
    void ClearPeakMarks();
    // Peak or wave height (µA) by the calibration's curve shape.
    double CurveHeight(const Curve& curve, int from, int to) const;

  private:
    Operator& op_;
    View nullView_;
    View* view_ = &nullView_;
    CurveStore store_;
    // curve processing (doc_processing.cpp)
    ProcessingState processing_;
    // The background subtracted from the given curves, skipping those it does not fit.
    void SubtractBackgroundFrom(const std::vector<int>& indices);
    // curve files (doc_files.cpp)
    FilesState files_;
    void ShowAppendFailure(int code);
    void SmoothCurve(Curve& curve, bool itRecords);
    // measurement (doc_measurement.cpp)
    std::unique_ptr<MeasurementState> measurement_;
    // series, accessories and drop test (doc_series.cpp, doc_accessories.cpp)
    std::unique_ptr<DocSeries> series_;
    std::unique_ptr<DocAccessories> accessories_;
    // calibration (doc_calibration.cpp)
    Calibration calibration_;
    void ShowCalibrationStatus(CalibrationStatus status);
    // MarkerHeight of every curve of the store, in store order.
    std::vector<double> MarkerHeightsOfAll() const;
    void EndMeasurement(bool complete = false);
    bool SaveMeasurement();
    void StartJournal();
    void JournalNewPoints();
    // Finishes the journal; it is deleted unless keep (curves that are still only in memory).
    void CloseJournal(bool keep);
    void NameMeasurementCurves();
    void KeepMeasurementCurves();
    void LeaveMeasuringMode();
    // reports (doc_reports.cpp)
    DocReports reports_{*this};
};

// Caption of the graph's X axis for an axis mode ("Potencjał / mV", "Czas / ms", "Numer próbki").
std::string AxisCaption(int mode);

}  // namespace quorvel
