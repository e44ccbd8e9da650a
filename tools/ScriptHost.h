// SPDX-License-Identifier: MIT
// The view host of the headless runner: it prints every message box and file
// dialog as it is shown, answers the dialogs from a queue of scripted
// answers, keeps the document title and counts the repaints.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "editor/ViewHost.h"

// The text with backslash, CR, LF and TAB written as \\, \r, \n and \t, so
// that it fits on one output line.
std::string EscapeText(std::string_view text);

class ScriptHost : public ViewHost {
  public:
    explicit ScriptHost(std::ostream& out) : m_out(out) {}

    void RedrawWindow() override {
        ++m_repaints;
        if (m_onRedraw)
            m_onRedraw();
    }
    // Called on every repaint after it is counted.
    void SetRedrawHook(std::function<void()> hook) { m_onRedraw = std::move(hook); }
    void MessageBox(const std::string& text, MessageIcon icon) override;
    void SetDocumentTitle(const std::string& title) override { m_title = title; }
    std::optional<std::string> AskOpenFileName() override;
    // The question before replacing an existing file counts as answered yes.
    std::optional<std::string> AskSaveFileName() override;

    // Queues the result of a later dialog; nothing stands for cancel.
    void QueueAnswer(std::optional<std::string> answer) { m_answers.push_back(std::move(answer)); }

    long long Repaints() const { return m_repaints; }
    const std::string& Title() const { return m_title; }

  private:
    std::optional<std::string> NextAnswer(const char* kind);

    std::ostream& m_out;
    std::deque<std::optional<std::string>> m_answers;
    long long m_repaints = 0;
    std::function<void()> m_onRedraw;
    // A new document is named so by the window at start-up.
    std::string m_title = "Untitled";
};
