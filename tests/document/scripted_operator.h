// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "document/operator.h"

namespace quorvel::test {

// Records every message and question and answers from queues; an unscripted question is
// answered No and an unscripted file choice is cancelled, so a test never blocks.
class ScriptedOperator : public Operator {
  public:
    void ShowMessage(const std::string& text, const std::string& caption = "") override {
        messages.push_back(text);
        captions.push_back(caption);
    }
    // Kept with the other messages, in order; informations names which of them were reports.
    void ShowInformation(const std::string& text, const std::string& caption = "") override {
        ShowMessage(text, caption);
        informations.push_back(text);
    }
    bool AskYesNo(const std::string& text, const std::string& caption = "") override {
        questions.push_back(text);
        questionCaptions.push_back(caption);
        if (answers.empty()) return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::string> ChooseOpenFile(const std::string& filter) override {
        fileFilters.push_back(filter);
        return NextFile();
    }
    std::optional<std::string> ChooseSaveFile(const std::string& filter,
                                              const std::string& defaultExt) override {
        (void)defaultExt;
        fileFilters.push_back(filter);
        return NextFile();
    }

    std::vector<std::string> messages;
    std::vector<std::string> captions;
    std::vector<std::string> informations;
    std::vector<std::string> questions;
    std::vector<std::string> questionCaptions;
    std::vector<std::string> fileFilters;
    std::deque<bool> answers;
    std::deque<std::optional<std::string>> files;

  private:
    std::optional<std::string> NextFile() {
        if (files.empty()) return std::nullopt;
        auto file = files.front();
        files.pop_front();
        return file;
    }
};

}  // namespace quorvel::test
