// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QWidget;

namespace quorvel {

class CQuorvelDoc;
class DocEvaluation;
class MesForm;

namespace cmd {
// The evaluation and interchange commands of the "Interpretacja" and "Plik" menus.
inline constexpr int AutoEvaluation = 33101;
inline constexpr int ExportDataPackage = 33102;
inline constexpr int ImportText = 33103;
}  // namespace cmd

// "Ocena automatyczna...": the substance dialog, the evaluation, the base lines in the graph
// while the results window is open. Keeps the substance table for the whole session.
class EvaluationCommands : public QObject {
  public:
    EvaluationCommands(CQuorvelDoc& doc, MesForm& form, QWidget* parent);
    ~EvaluationCommands() override;
    void Run();

  private:
    void ShowBaseLines(bool shown);

    QWidget* parent_;
    MesForm& form_;
    std::unique_ptr<DocEvaluation> evaluation_;
};

// "Eksportuj pakiet danych..." and "Importuj krzywe z pliku tekstowego..."; loaded runs after
// curves were added (the window fits the graph to them).
void ExportDataPackageCommand(QWidget* parent, CQuorvelDoc& doc);
void ImportTextCommand(QWidget* parent, CQuorvelDoc& doc, const std::function<void()>& loaded);

}  // namespace quorvel
