// SPDX-License-Identifier: MIT
// The log pane's text box: read-only, multi-line, vertical scroll bar, no
// word wrap. It shows the whole log when attached, then puts each new entry
// at its top, and reports when the user activates it, so the frame can hand
// the active view back.
#pragma once

#include <QPlainTextEdit>
#include <functional>
#include <string>

#include "editor/LogView.h"

class QtLogDisplay : public QPlainTextEdit, public LogDisplay {
  public:
    explicit QtLogDisplay(QWidget* parent = nullptr);

    // Replaces the shown text with the whole log; the log's "\r\n" breaks
    // become the widget's line breaks. The newest entry, at the top, is in
    // view afterwards.
    void ShowText(const std::string& text) override;
    // Inserts the entry, its "\r\n" as a line break, before the first line;
    // the top of the log is in view afterwards.
    void InsertAtTop(const std::string& entry) override;

    // Called whenever the pane is activated: focus by click or by keyboard.
    void SetActivationHandler(std::function<void()> handler) { m_onActivate = std::move(handler); }

  protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    std::function<void()> m_onActivate;
};
