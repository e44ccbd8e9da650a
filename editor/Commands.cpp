// SPDX-License-Identifier: MIT
// The canvas commands: one dispatch table from id to handler, the five
// toggles and the two edits.
#include "editor/Commands.h"

#include <array>
#include <charconv>

#include "editor/CQuorvView.h"

namespace {

using Handler = void (CQuorvView::*)();

struct CommandEntry {
    int id;
    std::string_view name;
    Handler handler;
};

// One row per command, in id order, as a message map would list them.
constexpr std::array kCommandTable = {
    CommandEntry{ID_POINTS_SAVE, "ID_POINTS_SAVE", &CQuorvView::OnPointsSave},
    CommandEntry{ID_POINTS_LOAD, "ID_POINTS_LOAD", &CQuorvView::OnPointsLoad},
    CommandEntry{ID_POINTS_CLEAR, "ID_POINTS_CLEAR", &CQuorvView::OnPointsClear},
    CommandEntry{ID_SCHEME_BUTTERFLY, "ID_SCHEME_BUTTERFLY", &CQuorvView::OnSchemeButterfly},
    CommandEntry{ID_TOGGLE_MARKERS, "ID_TOGGLE_MARKERS", &CQuorvView::OnToggleMarkers},
    CommandEntry{ID_TOGGLE_RIGHT_MODE, "ID_TOGGLE_RIGHT_MODE", &CQuorvView::OnToggleRightMode},
    CommandEntry{ID_POINTS_REMOVE_LAST, "ID_POINTS_REMOVE_LAST", &CQuorvView::OnPointsRemoveLast},
    CommandEntry{ID_TOGGLE_GRID, "ID_TOGGLE_GRID", &CQuorvView::OnToggleGrid},
    CommandEntry{ID_TOGGLE_PREVIOUS, "ID_TOGGLE_PREVIOUS", &CQuorvView::OnTogglePrevious},
    CommandEntry{ID_SCHEME_SP3_REVERSE, "ID_SCHEME_SP3_REVERSE", &CQuorvView::OnSchemeSp3Reverse},
    CommandEntry{ID_SCHEME_SP3, "ID_SCHEME_SP3", &CQuorvView::OnSchemeSp3},
    CommandEntry{ID_SCHEME_SP4, "ID_SCHEME_SP4", &CQuorvView::OnSchemeSp4},
    CommandEntry{ID_SCHEME_SP4_REVERSE, "ID_SCHEME_SP4_REVERSE", &CQuorvView::OnSchemeSp4Reverse},
    CommandEntry{ID_SCHEME_BUTTERFLY_REVERSE, "ID_SCHEME_BUTTERFLY_REVERSE",
                 &CQuorvView::OnSchemeButterflyReverse},
    CommandEntry{ID_TOGGLE_LEFT_MODE, "ID_TOGGLE_LEFT_MODE", &CQuorvView::OnToggleLeftMode},
};

constexpr std::array<CommandName, kCommandTable.size()> MakeNames() {
    std::array<CommandName, kCommandTable.size()> names{};
    for (std::size_t i = 0; i < kCommandTable.size(); ++i)
        names[i] = {kCommandTable[i].id, kCommandTable[i].name};
    return names;
}
constexpr auto kCommandNames = MakeNames();

} // namespace

std::span<const CommandName> AllCommands() {
    return kCommandNames;
}

std::optional<int> ParseCommand(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    const bool numeric = ec == std::errc{} && end == text.data() + text.size();
    for (const CommandEntry& e : kCommandTable)
        if (numeric ? e.id == value : e.name == text)
            return e.id;
    return std::nullopt;
}

bool CQuorvView::OnCommand(int id) {
    for (const CommandEntry& e : kCommandTable) {
        if (e.id == id) {
            (this->*e.handler)();
            return true;
        }
    }
    return false;
}

void CQuorvView::OnToggleMarkers() {
    m_bShowMarkers = !m_bShowMarkers;
    Repaint();
}

void CQuorvView::OnToggleGrid() {
    m_bShowGrid = !m_bShowGrid;
    Repaint();
}

void CQuorvView::OnTogglePrevious() {
    m_bShowPrevious = !m_bShowPrevious;
    Repaint();
}

// The mode toggles only inform; nothing drawn depends on these flags.
void CQuorvView::OnToggleRightMode() {
    m_bRightAdds = !m_bRightAdds;
    m_host.MessageBox(m_bRightAdds ? "RIGHT mouse button is configured for points ADDING now"
                                   : "RIGHT mouse button is configured for points DELETING now",
                      MessageIcon::Information);
}

void CQuorvView::OnToggleLeftMode() {
    m_bLeftMoves = !m_bLeftMoves;
    m_host.MessageBox(m_bLeftMoves ? "LEFT mouse button is configured for points MOVING now"
                                   : "LEFT mouse button is configured for MAKING points STATIC now",
                      MessageIcon::Information);
}

void CQuorvView::OnPointsRemoveLast() {
    if (m_nPoints > 0) {
        // The point before becomes the last, with its marker's colour.
        BeginLocalEdit(m_nPoints - 2, m_nPoints - 1);
        --m_nPoints;
        EndLocalEdit(-1);
    }
    Repaint();
}

void CQuorvView::OnPointsClear() {
    m_nPoints = 0;
    m_nPrevPoints = 0;
    m_host.SetDocumentTitle("Untitled");
    Repaint();
}
