// SPDX-License-Identifier: MIT
// Printing and answering for the headless runner's view host.
#include "tools/ScriptHost.h"

// Turns what the view shows or asks into single output lines and takes the dialog results from the
// queue that the script filled. Message text is escaped first, so a line break inside it cannot
// look like a new output line.
std::string EscapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

void ScriptHost::MessageBox(const std::string& text, MessageIcon icon) {
    m_out << (icon == MessageIcon::Error ? "message error: " : "message info: ") << EscapeText(text)
          << '\n';
}

std::optional<std::string> ScriptHost::AskOpenFileName() {
    return NextAnswer("open");
}

std::optional<std::string> ScriptHost::AskSaveFileName() {
    return NextAnswer("save");
}

std::optional<std::string> ScriptHost::NextAnswer(const char* kind) {
    m_out << "dialog " << kind << '\n';
    // The dialog is printed even when no answer is left; an empty queue and a queued cancel give
    // the same empty result.
    if (m_answers.empty())
        return std::nullopt;
    std::optional<std::string> answer = std::move(m_answers.front());
    m_answers.pop_front();
    return answer;
}
