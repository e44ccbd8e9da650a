// The log of refinement steps: newest entry first, every entry followed by
// "\r\n". The text goes to a display (the log pane in the window).
#pragma once

#include <string>

class CQuorvView;

// Where the log shows its text; the window's read-only text box.
class LogDisplay {
  public:
    virtual ~LogDisplay() = default;
    virtual void ShowText(const std::string& text) = 0;
};

// The frame whose active view the log hands back to the canvas.
class ActiveViewSink {
  public:
    virtual ~ActiveViewSink() = default;
    virtual void SetActiveView(CQuorvView* view) = 0;
};

class CLogView {
  public:
    // Records itself as the one log that GetLogView returns.
    explicit CLogView(LogDisplay* display = nullptr);
    CLogView(const CLogView&) = delete;
    CLogView& operator=(const CLogView&) = delete;
    ~CLogView();

    std::string m_strLog;
    CQuorvView* m_pCanvasView = nullptr;

    // Puts the entry and "\r\n" in front of the log and shows the whole text.
    void AddToLog(std::string entry);

    // The log pane was activated (the user clicked into it): hand the active
    // view straight back to the canvas so commands keep reaching it.
    void OnActivateView(bool bActivate, ActiveViewSink& frame);

    void SetDisplay(LogDisplay* display);

  private:
    void UpdateData();
    LogDisplay* m_display;
};

// The log pane recorded by the most recent CLogView constructor (null once
// it is destroyed).
CLogView* GetLogView();
