// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The file choosers of the curve, export and parameter commands, and the rules by which the
// chosen name gets its extension.

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

class QFileDialog;
class QWidget;

namespace quorvel {

// "Pliki Quorvel (*.volt)|*.volt|Pliki tekstowe (*.txt)|*.txt||" as the dialog's name filters.
// The pattern after each description is the one that filters, so a description whose own
// pattern in parentheses differs shows the pattern that really applies.
QStringList NameFilters(const std::string& filter);

struct FileChoice {
    std::string path;     // UTF-8, as the operator chose it
    int filterIndex = 0;  // position of the filter selected when the dialog closed
};

// Sets the options, Polish title and labels every chooser of the program shares on a dialog of
// our own making (the widget dialog, so extra controls can be placed in it and tests can drive
// it), and a file list that never reads the files it lists. Set the accept mode first: it
// chooses the title and the label of the accept button.
void PrepareFileDialog(QFileDialog& dialog, const std::string& filter);
// Room for the longer button texts of the curve dialogs.
void WidenButtons(QFileDialog& dialog);

// A save-type chooser. overwritePrompt asks before an existing file is chosen; with
// suffixByFilter the typed name gets the selected filter's extension (unless it ends with it)
// before the question, so the question is asked about the file that will really be written.
std::optional<FileChoice> ChooseFileToSave(QWidget* parent, const std::string& filter,
                                           bool overwritePrompt, bool suffixByFilter = false);
// The chooser of "&Dołącz": titled and labelled as appending, without an overwrite question.
std::optional<FileChoice> ChooseFileToAppend(QWidget* parent, const std::string& filter);
// An open-type chooser. existingOnly refuses names of files that do not exist; without it the
// command adds its extension to the typed name first.
std::optional<FileChoice> ChooseFileToOpen(QWidget* parent, const std::string& filter,
                                           bool existingOnly = true);

}  // namespace quorvel
