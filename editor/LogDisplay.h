// SPDX-License-Identifier: MIT
// What the log asks of the window: a place to show its text, and the frame
// whose active view it hands back to the canvas.
#pragma once

#include <string>

class CQuorvView;

// Where the log shows its text; the window's read-only text box.
class LogDisplay {
  public:
    virtual ~LogDisplay() = default;
    // Replaces what is shown by the whole text.
    virtual void ShowText(const std::string& text) = 0;
    // Puts a new entry (with its "\r\n") in front of what is shown, without
    // touching the rest, so that its cost does not grow with the log.
    virtual void InsertAtTop(const std::string& entry) = 0;
};

// The frame whose active view the log hands back to the canvas.
class ActiveViewSink {
  public:
    virtual ~ActiveViewSink() = default;
    virtual void SetActiveView(CQuorvView* view) = 0;
};
