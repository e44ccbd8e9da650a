// SPDX-License-Identifier: MIT
// The services a canvas view asks of the window that hosts it: a synchronous
// repaint, modal message boxes, the document title and the file dialogs.
// Pure standard C++, so the core can use it; the Qt side implements it.
#pragma once

#include <optional>
#include <string>

// Icon of a message box: refusals and errors, or notices and confirmations.
enum class MessageIcon { Error, Information };

class ViewHost {
  public:
    virtual ~ViewHost() = default;

    // Draws the scene again from the workspace before it returns.
    virtual void RedrawWindow() = 0;

    // Modal box with an OK button, the caption "quorv", the text and the icon.
    virtual void MessageBox(const std::string& text, MessageIcon icon) = 0;

    // Title of the view's document, shown in the main window's caption.
    virtual void SetDocumentTitle(const std::string& title) = 0;

    // File dialogs: the chosen full path, or nothing when cancelled. The save
    // dialog asks before it accepts an existing file.
    virtual std::optional<std::string> AskOpenFileName() = 0;
    virtual std::optional<std::string> AskSaveFileName() = 0;
};
