// SPDX-License-Identifier: MIT
// The view's own commands: the five toggles, the two edits, and undo and
// redo, which the command table's rows (app/commands/CommandTable.cpp) run.
#include "editor/CQuorvView.h"
#include "editor/LogView.h"

void CQuorvView::OnToggleMarkers() {
    m_state.m_bShowMarkers = !m_state.m_bShowMarkers;
    Repaint();
}

void CQuorvView::OnToggleGrid() {
    m_state.m_bShowGrid = !m_state.m_bShowGrid;
    Repaint();
}

void CQuorvView::OnTogglePrevious() {
    m_state.m_bShowPrevious = !m_state.m_bShowPrevious;
    Repaint();
}

// The mode toggles only inform; nothing drawn depends on these flags.
void CQuorvView::OnToggleRightMode() {
    m_state.m_bRightAdds = !m_state.m_bRightAdds;
    m_host.MessageBox(m_state.m_bRightAdds
                          ? "RIGHT mouse button is configured for points ADDING now"
                          : "RIGHT mouse button is configured for points DELETING now",
                      MessageIcon::Information);
}

void CQuorvView::OnToggleLeftMode() {
    m_state.m_bLeftMoves = !m_state.m_bLeftMoves;
    m_host.MessageBox(m_state.m_bLeftMoves
                          ? "LEFT mouse button is configured for points MOVING now"
                          : "LEFT mouse button is configured for MAKING points STATIC now",
                      MessageIcon::Information);
}

void CQuorvView::OnPointsRemoveLast() {
    if (m_model.m_nPoints > 0) {
        // The point before becomes the last, with its marker's colour.
        BeginLocalEdit(m_model.m_nPoints - 2, m_model.m_nPoints - 1);
        m_model.Edits().RemoveLast();
        EndLocalEdit(-1);
    }
    Repaint();
}

void CQuorvView::OnPointsClear() {
    m_model.Edits().Clear();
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
    m_model.Edits().FinishPending();
    History& history = m_model.Edits().GetHistory();
    const EditStep* next = undo ? history.NextUndo() : history.NextRedo();
    if (next == nullptr)
        return;
    const std::optional<LocalUnits> units = undo ? next->UndoUnits() : next->RedoUnits();
    if (units)
        BeginLocalEdit(units->lo, units->hi);
    m_model.m_journal.Everything();
    EditStep* step = undo ? history.TakeUndo() : history.TakeRedo();
    const std::string name = step->Name();
    if (undo)
        step->Undo(m_model);
    else
        step->Redo(m_model);
    if (units)
        EndLocalEdit(units->delta);
    history.Settled();
    Repaint();
    if (m_pLog)
        m_pLog->AddToLog(StepLogEntry((undo ? "--->Undo " : "--->Redo ") + name + "\r\n",
                                      m_model.m_nPoints, IsClosed()));
}
