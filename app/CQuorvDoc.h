// SPDX-License-Identifier: MIT
// The document: only a title. All curve state lives in the canvas view, so
// the document reads and writes nothing and is never modified.
#pragma once

#include <functional>
#include <string>

class CQuorvDoc {
  public:
    // A new document is named "Untitled"; nothing else is reset.
    bool OnNewDocument();
    // Reads and writes nothing in either direction.
    void Serialize() {}

    void SetTitle(const std::string& title);
    const std::string& GetTitle() const { return m_strTitle; }
    bool IsModified() const { return false; }

    // Called after every title change (the frame's caption follows it).
    void SetTitleListener(std::function<void()> listener) { m_onTitle = std::move(listener); }

  private:
    std::string m_strTitle = "Untitled";
    std::function<void()> m_onTitle;
};
