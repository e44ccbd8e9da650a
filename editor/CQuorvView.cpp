// SPDX-License-Identifier: MIT
// The view's repaint, its size and the partial edits it tells its observer of.
#include "editor/CQuorvView.h"

#include <algorithm>

CQuorvView::CQuorvView(ViewHost& host, CLogView* log) : m_host(host), m_pLog(log) {}

void CQuorvView::Repaint() {
    // Only a mouse edit says which pixels it changed; anything else is drawn
    // whole.
    if (!m_bLocalEdit) {
        m_model.m_journal.Everything();
        if (m_pObserver)
            m_pObserver->EverythingChanged();
    }
    m_bLocalEdit = false;
    m_host.RedrawWindow();
}

void CQuorvView::BeginLocalEdit(int lo, int hi) {
    m_bLocalEdit = true;
    if (m_pObserver)
        m_pObserver->UnitsChanging(*this, std::max(lo, 0), std::min(hi, m_model.m_nPoints - 1));
}

void CQuorvView::EndLocalEdit(int delta) {
    if (m_pObserver)
        m_pObserver->UnitsChanged(*this, delta);
}

void CQuorvView::OnSize(int cx, int cy) {
    m_state.m_halfWidth = static_cast<float>(cx * 0.5);
    m_state.m_halfHeight = static_cast<float>(cy * 0.5);
    if (m_pObserver)
        m_pObserver->EverythingChanged();
}
