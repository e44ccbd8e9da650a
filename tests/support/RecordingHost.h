// SPDX-License-Identifier: MIT
// A view host that records what the view asked of its window: repaints,
// message boxes, titles and dialogs, answering the dialogs from a queue.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "editor/ViewHost.h"

struct ShownMessage {
    std::string text;
    MessageIcon icon;
    bool operator==(const ShownMessage&) const = default;
};

class RecordingHost : public ViewHost {
  public:
    int repaints = 0;
    std::vector<ShownMessage> messages;
    std::vector<std::string> titles;                // every title set, in order
    std::vector<std::string> dialogs;               // "open" or "save", in order
    std::deque<std::optional<std::string>> answers; // next dialog results

    void RedrawWindow() override { ++repaints; }
    void MessageBox(const std::string& text, MessageIcon icon) override {
        messages.push_back({text, icon});
    }
    void SetDocumentTitle(const std::string& title) override { titles.push_back(title); }
    std::optional<std::string> AskOpenFileName() override { return Answer("open"); }
    std::optional<std::string> AskSaveFileName() override { return Answer("save"); }

  private:
    std::optional<std::string> Answer(const char* kind) {
        dialogs.emplace_back(kind);
        if (answers.empty())
            return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};
