// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "files/text_import.h"

namespace quorvel {

class CQuorvelDoc;

// What the operator confirms for curves read from a text file.
struct TextImportParams {
    std::string name;  // at most 12 characters
    std::string comment;
    int technique = 2;  // technique:: code
};

// The open data interchange: data packages out and in, curves from text files.
class DocInterchange {
  public:
    explicit DocInterchange(CQuorvelDoc& doc) : doc_(doc) {}

    // "Eksportuj pakiet danych...": the active curves into folder; false after a message.
    bool ExportDataPackage(const std::string& folder);
    // The curves of a package (its folder or descriptor) join the store, the last one current.
    bool ImportDataPackage(const std::string& path);

    // "Importuj krzywe z pliku tekstowego...", first step: reads and checks the file, so the
    // dialog can show what it holds; nullopt after the message naming the faulty line.
    std::optional<TextImportResult> ReadTextFile(const std::string& path);
    // Second step: the confirmed points become a curve of the store, made current.
    void AddTextCurve(const TextImportResult& points, const TextImportParams& params);

  private:
    CQuorvelDoc& doc_;
};

}  // namespace quorvel
