// SPDX-License-Identifier: MIT
// The workspace's storage and the small operations every subsystem shares.
#include <algorithm>
#include <cstring>

#include "editor/CQuorvView.h"

PointArray AllocatePointArray(std::size_t n) {
    // Default-initialised records: no page is touched until it is written.
    return PointArray(new CurvePoint[n]);
}

CQuorvView::CQuorvView(ViewHost& host)
    : m_points(AllocatePointArray(kWorkCapacity)), m_prevPoints(AllocatePointArray(kMaxPoints)),
      m_work(AllocatePointArray(kWorkCapacity)), m_host(host) {}

void CQuorvView::BackupPoints() {
    if (m_nPoints <= 0)
        return;
    std::memcpy(m_prevPoints.get(), m_points.get(), sizeof(CurvePoint) * m_nPoints);
    m_nPrevPoints = m_nPoints;
}

void CQuorvView::ClearStaticFlags() {
    m_edits.ClearStaticFlags();
}

bool CQuorvView::IsClosed() const noexcept {
    return IsClosedPolygon(m_points.get(), m_nPoints);
}

void CQuorvView::Repaint() {
    // Only a mouse edit says which pixels it changed; anything else is drawn
    // whole.
    if (!m_bLocalEdit) {
        m_journal.Everything();
        if (m_pObserver)
            m_pObserver->EverythingChanged();
    }
    m_bLocalEdit = false;
    m_host.RedrawWindow();
}

void CQuorvView::BeginLocalEdit(int lo, int hi) {
    m_bLocalEdit = true;
    if (m_pObserver)
        m_pObserver->UnitsChanging(*this, std::max(lo, 0), std::min(hi, m_nPoints - 1));
}

void CQuorvView::EndLocalEdit(int delta) {
    if (m_pObserver)
        m_pObserver->UnitsChanged(*this, delta);
}
