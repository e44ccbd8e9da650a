// SPDX-License-Identifier: MIT
// The view host of the window: repaints the canvas widget synchronously,
// shows modal message boxes captioned "quorv", asks for file names with the
// Qt file dialogs and passes the document title on to the frame.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "editor/ViewHost.h"

class QWidget;

// The save dialog's first filter: the point files' own extension.
inline constexpr const char* kPointFileFilter = "Point files (*.qpts)";

class QtViewHost : public ViewHost {
  public:
    // `dialogOwner` owns every box and dialog (see MakeOwnedDialog), so that
    // they stay over the main window.
    explicit QtViewHost(QWidget& dialogOwner) : m_dialogOwner(dialogOwner) {}

    // The canvas that RedrawWindow repaints; null while there is none.
    void SetCanvas(QWidget* canvas) { m_canvas = canvas; }
    // Receives every title the view sets for its document.
    void SetTitleSink(std::function<void(const std::string&)> sink) {
        m_titleSink = std::move(sink);
    }

    // The next AskOpenFileName answers with this path instead of showing a
    // dialog: the command line hands its file to the toolbar's loader so.
    void PresetOpenFileName(std::optional<std::string> path) { m_presetOpen = std::move(path); }

    void RedrawWindow() override;
    void MessageBox(const std::string& text, MessageIcon icon) override;
    void SetDocumentTitle(const std::string& title) override;
    std::optional<std::string> AskOpenFileName() override;
    std::optional<std::string> AskSaveFileName() override;

  private:
    QWidget* m_canvas = nullptr;
    QWidget& m_dialogOwner;
    std::function<void(const std::string&)> m_titleSink;
    std::optional<std::string> m_presetOpen;
};
