// SPDX-License-Identifier: MIT
// The canvas commands: one dispatch table from id to handler, the five
// toggles, the two edits, and undo and redo. The scheme commands come from
// the scheme table.
#include "editor/Commands.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "editor/LogView.h"

#include "editor/CQuorvView.h"

namespace {

using Handler = void (CQuorvView::*)();

struct CommandEntry {
    int id;
    std::string_view name;
    Handler handler;
};

// One row per command, in id order, as a message map would list them; the
// scheme commands are the scheme table's.
constexpr std::array kCommandTable = {
    CommandEntry{ID_POINTS_SAVE, "ID_POINTS_SAVE", &CQuorvView::OnPointsSave},
    CommandEntry{ID_POINTS_LOAD, "ID_POINTS_LOAD", &CQuorvView::OnPointsLoad},
    CommandEntry{ID_POINTS_CLEAR, "ID_POINTS_CLEAR", &CQuorvView::OnPointsClear},
    CommandEntry{ID_TOGGLE_MARKERS, "ID_TOGGLE_MARKERS", &CQuorvView::OnToggleMarkers},
    CommandEntry{ID_TOGGLE_RIGHT_MODE, "ID_TOGGLE_RIGHT_MODE", &CQuorvView::OnToggleRightMode},
    CommandEntry{ID_POINTS_REMOVE_LAST, "ID_POINTS_REMOVE_LAST", &CQuorvView::OnPointsRemoveLast},
    CommandEntry{ID_TOGGLE_GRID, "ID_TOGGLE_GRID", &CQuorvView::OnToggleGrid},
    CommandEntry{ID_TOGGLE_PREVIOUS, "ID_TOGGLE_PREVIOUS", &CQuorvView::OnTogglePrevious},
    CommandEntry{ID_TOGGLE_LEFT_MODE, "ID_TOGGLE_LEFT_MODE", &CQuorvView::OnToggleLeftMode},
    CommandEntry{ID_EDIT_UNDO, "ID_EDIT_UNDO", &CQuorvView::OnEditUndo},
    CommandEntry{ID_EDIT_REDO, "ID_EDIT_REDO", &CQuorvView::OnEditRedo},
};

const std::vector<CommandName>& CommandNames() {
    static const std::vector<CommandName> names = [] {
        std::vector<CommandName> v;
        for (const CommandEntry& e : kCommandTable)
            v.push_back({e.id, e.name});
        for (const CommandName& c : SchemeCommandNames())
            v.push_back(c);
        std::sort(v.begin(), v.end(),
                  [](const CommandName& a, const CommandName& b) { return a.id < b.id; });
        return v;
    }();
    return names;
}

} // namespace

std::span<const CommandName> AllCommands() {
    return CommandNames();
}

std::optional<int> ParseCommand(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    const bool numeric = ec == std::errc{} && end == text.data() + text.size();
    for (const CommandName& c : CommandNames())
        if (numeric ? c.id == value : c.name == text)
            return c.id;
    return std::nullopt;
}

bool CQuorvView::OnCommand(int id) {
    for (const CommandEntry& e : kCommandTable) {
        if (e.id == id) {
            (this->*e.handler)();
            return true;
        }
    }
    return OnSchemeCommand(id);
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
        m_edits.RemoveLast();
        EndLocalEdit(-1);
    }
    Repaint();
}

void CQuorvView::OnPointsClear() {
    m_edits.Clear();
    m_host.SetDocumentTitle("Untitled");
    Repaint();
}

void CQuorvView::OnEditUndo() {
    RunHistoryStep(true);
}

void CQuorvView::OnEditRedo() {
    RunHistoryStep(false);
}

// A step taken back or done again repaints and logs as the refinement steps
// do: "--->Undo sp4" (or "--->Redo sp4"), the new total and whether the
// polygon is closed now. A mouse edit's step names the units it changes, so
// that a retained frame draws only those again, as after the edit itself.
void CQuorvView::RunHistoryStep(bool undo) {
    m_edits.FinishPending();
    History& history = m_edits.GetHistory();
    const EditStep* next = undo ? history.NextUndo() : history.NextRedo();
    if (next == nullptr)
        return;
    const std::optional<LocalUnits> units = undo ? next->UndoUnits() : next->RedoUnits();
    if (units)
        BeginLocalEdit(units->lo, units->hi);
    m_journal.Everything();
    EditStep* step = undo ? history.TakeUndo() : history.TakeRedo();
    const std::string name = step->Name();
    if (undo)
        step->Undo(*this);
    else
        step->Redo(*this);
    if (units)
        EndLocalEdit(units->delta);
    history.Settled();
    Repaint();
    if (CLogView* log = GetLogView())
        log->AddToLog(StepLogEntry((undo ? "--->Undo " : "--->Redo ") + name + "\r\n", m_nPoints,
                                   IsClosed()));
}
