// SPDX-License-Identifier: MIT
// Zoom and pan of the canvas view: every change of the view map repaints
// whole, and changes nothing of the workspace, the log or the history.
#include <cmath>

#include "editor/CQuorvView.h"

void CQuorvView::SetViewMap(const ViewMap& map) {
    if (!(map.zoom >= kMinZoom && map.zoom <= kMaxZoom) || !std::isfinite(map.panX) ||
        !std::isfinite(map.panY))
        return;
    // The identity map is stored as itself, so that the drawing takes the
    // unmapped path.
    const ViewMap settled = map.IsIdentity() ? ViewMap{} : map;
    if (settled == m_state.m_viewMap)
        return;
    m_state.m_viewMap = settled;
    Repaint();
}

void CQuorvView::ZoomBy(double factor, double sx, double sy) {
    const ViewMap& m = m_state.m_viewMap;
    const double z = m.zoom * factor;
    // At the end of the range a step changes nothing.
    if ((factor > 1.0 && m.zoom >= kMaxZoom) || (factor < 1.0 && m.zoom <= kMinZoom) || !(z > 0.0))
        return;
    SetViewMap(ZoomedAbout(m, m.zoom * factor, m.CanvasX(sx), m.CanvasY(sy)));
}

void CQuorvView::ZoomIn() {
    ZoomBy(kZoomStep, m_state.m_halfWidth, m_state.m_halfHeight);
}

void CQuorvView::ZoomOut() {
    ZoomBy(1.0 / kZoomStep, m_state.m_halfWidth, m_state.m_halfHeight);
}

void CQuorvView::ZoomActualSize() {
    SetViewMap({});
}
