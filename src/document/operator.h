// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quorvel {

// Caption of the program's message boxes.
inline constexpr const char* kProgramTitle = "Quorvel";

// What the document needs of the person at the screen. The desktop program shows message boxes
// and file dialogs; the CLI prints; tests answer from a script.
class Operator {
  public:
    virtual ~Operator() = default;
    // A failure or a warning; caption "" means the program's title.
    virtual void ShowMessage(const std::string& text, const std::string& caption = "") = 0;
    // A report that something went well (an information icon, not a warning). By default it
    // is shown as any other message.
    virtual void ShowInformation(const std::string& text, const std::string& caption = "") {
        ShowMessage(text, caption);
    }
    // A Yes/No question with a question icon; true for Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& caption = "") = 0;
    // File choices; filter in the "Text (*.ext)|*.ext||" form of the program's filters.
    // nullopt when the operator cancels.
    virtual std::optional<std::string> ChooseOpenFile(const std::string& filter) {
        (void)filter;
        return std::nullopt;
    }
    virtual std::optional<std::string> ChooseSaveFile(const std::string& filter,
                                                      const std::string& defaultExt) {
        (void)filter;
        (void)defaultExt;
        return std::nullopt;
    }

    // --- measurement (doc_measurement.cpp) ---
    // The save form at the end of a measurement: file, curve name (at most 12 characters) and
    // comment, proposed as given. The form gives back what was typed whether it was confirmed or
    // cancelled (the next form proposes it again); nullopt when there is nothing to give back.
    struct MeasurementSave {
        std::string path;
        std::string name;
        std::string comment;
        bool confirmed = true;
    };
    virtual std::optional<MeasurementSave> ChooseMeasurementSave(const MeasurementSave& proposed) {
        (void)proposed;
        return std::nullopt;
    }

    // --- series (doc_series.cpp) ---
    // A message the series waits on without holding up the window: done runs once, when the
    // operator has confirmed it. The default shows the message and confirms at once.
    virtual void ConfirmLater(const std::string& text, std::function<void()> done) {
        ShowMessage(text);
        done();
    }
    // The series no longer waits (Stop): a confirmation still on the screen can go.
    virtual void WithdrawConfirm() {}
};

}  // namespace quorvel
