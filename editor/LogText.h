// SPDX-License-Identifier: MIT
// The text of the log, newest entry first, kept so that adding an entry
// costs the same however long the log has grown.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Pieces of text in the order they arrived, read newest first: the text is
// the last piece, then the one before it, and so on. Adding a piece appends
// to one buffer; the whole text is built only when it is asked for.
class LogText {
  public:
    LogText() = default;
    LogText(std::string text) { *this = std::move(text); }
    // The whole text becomes `text`, as one piece.
    LogText& operator=(std::string text);
    LogText& operator=(const char* text) { return *this = std::string(text); }

    // Puts `piece` in front of the text.
    void Prepend(std::string_view piece);
    void clear() noexcept;

    bool empty() const noexcept { return m_bytes.empty(); }
    std::size_t size() const noexcept { return m_bytes.size(); }

    // The whole text, newest piece first.
    std::string str() const;
    operator std::string() const { return str(); }

    friend bool operator==(const LogText& a, std::string_view b) noexcept;
    friend bool operator==(const LogText& a, const char* b) noexcept {
        return a == std::string_view(b);
    }
    friend bool operator==(const LogText& a, const std::string& b) noexcept {
        return a == std::string_view(b);
    }
    friend std::ostream& operator<<(std::ostream& os, const LogText& t) { return os << t.str(); }

  private:
    std::string m_bytes;             // the pieces, oldest first
    std::vector<std::size_t> m_ends; // where each piece ends in m_bytes
};
