// SPDX-License-Identifier: MIT
// The log's text: pieces appended, read newest first.
#include "editor/LogText.h"

// Pieces lie in m_bytes in arrival order and m_ends marks where each stops, so readers walk the
// ends backwards. Empty pieces are never recorded, which keeps the ends strictly increasing.
LogText& LogText::operator=(std::string text) {
    m_bytes = std::move(text);
    m_ends.clear();
    if (!m_bytes.empty())
        m_ends.push_back(m_bytes.size());
    return *this;
}

void LogText::Prepend(std::string_view piece) {
    if (piece.empty())
        return;
    m_bytes.append(piece);
    m_ends.push_back(m_bytes.size());
}

void LogText::clear() noexcept {
    m_bytes.clear();
    m_ends.clear();
}

std::string LogText::str() const {
    std::string text;
    text.reserve(m_bytes.size());
    // Prepending "a", then "bc" stores "abc" with ends 1 and 3; the loop copies [1, 3), then [0,
    // 1), giving "bca".
    for (std::size_t i = m_ends.size(); i-- > 0;) {
        const std::size_t begin = i == 0 ? 0 : m_ends[i - 1];
        text.append(m_bytes, begin, m_ends[i] - begin);
    }
    return text;
}

bool operator==(const LogText& a, std::string_view b) noexcept {
    if (a.m_bytes.size() != b.size())
        return false;
    for (std::size_t i = a.m_ends.size(); i-- > 0;) {
        const std::size_t begin = i == 0 ? 0 : a.m_ends[i - 1];
        const std::size_t n = a.m_ends[i] - begin;
        if (std::string_view(a.m_bytes).substr(begin, n) != b.substr(0, n))
            return false;
        // The equal sizes checked first guarantee that b still has n characters to remove.
        b.remove_prefix(n);
    }
    return true;
}
