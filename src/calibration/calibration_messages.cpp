// SPDX-License-Identifier: GPL-3.0-or-later
#include "calibration/calibration_messages.h"

namespace quorvel {

// Maps each calibration status to a fixed Polish text, empty for success; the results are string
// literals, so callers neither free them nor worry about their lifetime.
const char* CalibrationMessage(CalibrationStatus status) {
    switch (status) {
        case CalibrationStatus::Ok:
            return "";
        case CalibrationStatus::TooFewPoints:
            return "Brak krzywych do kalibracji";
        case CalibrationStatus::DataError:
            return "Błąd w danych do kalibracji";
        case CalibrationStatus::InvalidData:
            return "Niepoprawne dane";
        case CalibrationStatus::OpenFailed:
            return "Próba otwarcia pliku nie powiodła się";
        case CalibrationStatus::WriteFailed:
            return "Błąd podczas zapisu kalibracji do pliku";
        case CalibrationStatus::NoActiveCurve:
            return "Brak krzywej aktywnej";
    }
    // Reached only by a value outside the enumeration. Having no default label lets compilers warn
    // when a new status lacks a case.
    return "";
}

}  // namespace quorvel
