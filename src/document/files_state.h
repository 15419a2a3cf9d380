// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/param_file.h"
#include "files/volt_append.h"

namespace quorvel {

// Document values of the curve files, exports and parameter files.
struct FilesState {
    // Name under which the last curve was appended, and the file last appended to.
    std::string appendName;
    std::string lastCurveFile;
    // Folder of the file loaded last; a curve without a file exports its 1 ms samples here.
    // Empty means the process's working folder.
    std::string workingFolder;
    // Written first into every parameter file saved, replaced by that of every file read.
    int16_t paramFileMarker = kDefaultParamFileMarker;
};

// Output format chosen in "&Zapisz jako..." by the dialog's filter (0, 1, 2 in filter order).
enum class SaveFormat { Volt = 0, Text = 1, Csv = 2 };

// The file dialogs' filters and default extension, in the "Text (*.ext)|*.ext||" form.
namespace file_filter {
inline constexpr const char* Open = "Pliki Quorvel (*.volt)|*.volt|Pliki Ostrova (*.vol)|*.vol||";
inline constexpr const char* Append = "Pliki Quorvel (*.volt)|*.volt||";
inline constexpr const char* SaveAs =
    "Pliki Quorvel (*.volt)|*.volt|Pliki tekstowe (*.txt)|*.txt|Pliki CSV (*.csv)|*.csv||";
inline constexpr const char* SaveAsDefaultExt = "*.VOLT|*.volt||";
inline constexpr const char* SaveParameters = "Pliki Ostrova (*.cgf)|*.cfg|||";
inline constexpr const char* ReadParameters = "Pliki Ostrova (*.cfg)|*.cfg|||";
}  // namespace file_filter

// First row of the curve preview list: loads every curve of the file.
inline constexpr const char* kPreviewAllRow = "- wszystkie -";

}  // namespace quorvel
