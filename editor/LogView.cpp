// SPDX-License-Identifier: MIT
// The log of refinement steps and its hand-back of activation to the canvas.
#include "editor/LogView.h"

CLogView::CLogView(LogDisplay* display) : m_display(display) {}

void CLogView::SetDisplay(LogDisplay* display) {
    m_display = display;
    UpdateData();
}

void CLogView::AddToLog(std::string entry) {
    entry += "\r\n";
    m_strLog.Prepend(entry);
    if (m_display)
        m_display->InsertAtTop(entry);
}

void CLogView::OnActivateView(bool bActivate, ActiveViewSink& frame) {
    if (bActivate && m_pCanvasView)
        frame.SetActiveView(m_pCanvasView);
}

void CLogView::UpdateData() {
    if (m_display)
        m_display->ShowText(m_strLog.str());
}
