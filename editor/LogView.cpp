// SPDX-License-Identifier: MIT
// The log of refinement steps and its hand-back of activation to the canvas.
#include "editor/LogView.h"

namespace {
// New entries go to m_strLog and, when a display is attached, to its top; attaching one later
// shows the whole stored text. This pointer owns nothing.
CLogView* g_logView = nullptr;
}

CLogView* GetLogView() {
    return g_logView;
}

CLogView::CLogView(LogDisplay* display) : m_display(display) {
    g_logView = this;
}

CLogView::~CLogView() {
    // An older log destroyed after a newer one was constructed must leave the newer one
    // registered.
    if (g_logView == this)
        g_logView = nullptr;
}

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
