// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The operator's message texts that more than one command of the document (or a dialog above
// it) shows, written once so that a wording change reaches every place at the same time.

namespace quorvel {

inline constexpr const char* kNoActiveCurve = "Brak krzywej aktywnej";
inline constexpr const char* kNoActiveCurves = "Brak krzywej / krzywych aktywnych";
inline constexpr const char* kNoCurves = "Brak krzywej / krzywych";
inline constexpr const char* kInvalidData = "Niepoprawne dane";
inline constexpr const char* kErrorCaption = "BŁĄD";
inline constexpr const char* kDisconnected = "Analizator odłączony";
inline constexpr const char* kOpenFailed = "Próba otwarcia pliku nie powiodła się";
inline constexpr const char* kFileHoldsNoData = "Plik nie zawiera danych";
inline constexpr const char* kReadError = "Błąd odczytu krzywej z pliku";
inline constexpr const char* kFileOpenError = "Błąd podczas otwierania pliku";
inline constexpr const char* kNotAllowed = "Operacja niedozwolona";
inline constexpr const char* kStartFailed = "Nie udało się rozpocząć pomiaru";

}  // namespace quorvel
