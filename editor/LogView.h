// SPDX-License-Identifier: MIT
// The log of refinement steps: newest entry first, every entry followed by
// "\r\n". The text goes to a display (the log pane in the window), which
// gets each new entry to put at its top.
#pragma once

#include <string>

#include "editor/LogDisplay.h"
#include "editor/LogText.h"

class CQuorvView;

class CLogView {
  public:
    explicit CLogView(LogDisplay* display = nullptr);
    CLogView(const CLogView&) = delete;
    CLogView& operator=(const CLogView&) = delete;

    LogText m_strLog;
    CQuorvView* m_pCanvasView = nullptr;

    // Puts the entry and "\r\n" in front of the log and of the display's
    // text. The cost does not depend on the length of the log.
    void AddToLog(std::string entry);

    // The log pane was activated (the user clicked into it): hand the active
    // view straight back to the canvas so commands keep reaching it.
    void OnActivateView(bool bActivate, ActiveViewSink& frame);

    // The display shows the whole log from now on.
    void SetDisplay(LogDisplay* display);

  private:
    void UpdateData();
    LogDisplay* m_display;
};
