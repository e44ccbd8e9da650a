// SPDX-License-Identifier: MIT
// The four mouse handlers of the canvas: add, insert and delete with the
// right button; drag or make static with the left. Every change goes
// through the view's funnel of edits, which records it.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editor/CQuorvView.h"

namespace {

// A click's searches need only the units within this many pixels of it: a
// point hits strictly within kPickRadius, and a segment's box is widened by
// kSegmentMargin.
constexpr int kPickReach = static_cast<int>(kPickRadius) + 1;
static_assert(kPickReach > kSegmentMargin);

long long TruncDiff(double v, int c) {
    return std::llabs(static_cast<long long>(TruncToInt(v)) - c);
}

// Whether p hits (x, y) closer than the best so far (best < 0: none yet).
bool Closer(CurvePoint p, int x, int y, int best, double& bestDist) noexcept {
    const double dx = p.x - x;
    const double dy = p.y - y;
    // A point a whole pixel beyond the radius in either axis is no hit,
    // whatever the rounding of the distance; NaN falls through.
    if (std::abs(dx) >= kPickRadius + 1.0 || std::abs(dy) >= kPickRadius + 1.0)
        return false;
    const double d = std::sqrt(dx * dx + dy * dy);
    // Only hits compete, so a NaN distance (a point whose coordinates
    // overflowed) is never a candidate and cannot shadow later points.
    if (d < kPickRadius && (best < 0 || d < bestDist)) {
        bestDist = d;
        return true;
    }
    return false;
}

// Whether the segment P-Q accepts (x, y), and the point to insert after P.
bool SegmentAccepts(CurvePoint P, CurvePoint Q, int x, int y, CurvePoint& inserted) noexcept {
    // A segment to a point without a position is nowhere.
    if (std::isnan(P.x) || std::isnan(P.y) || std::isnan(Q.x) || std::isnan(Q.y))
        return false;
    if (!(std::min(P.x, Q.x) - kSegmentMargin <= x && x <= std::max(P.x, Q.x) + kSegmentMargin &&
          std::min(P.y, Q.y) - kSegmentMargin <= y && y <= std::max(P.y, Q.y) + kSegmentMargin))
        return false;
    if (Q.x == P.x) {
        if (TruncDiff(P.x, x) < kLineTolerance) {
            inserted = {static_cast<double>(TruncToInt(P.x)), static_cast<double>(y), false};
            return true;
        }
        return false;
    }
    const double slope = (Q.y - P.y) / (Q.x - P.x);
    const double intercept = P.y - slope * P.x;
    const double yLine = slope * x + intercept;
    // Infinite ends can still make the line's values NaN; those are near nothing.
    if (!std::isnan(yLine) && TruncDiff(yLine, y) < kLineTolerance) {
        inserted = {static_cast<double>(x), static_cast<double>(TruncToInt(yLine)), false};
        return true;
    }
    if (Q.y == P.y)
        return false;
    const double xLine = (y - intercept) / slope;
    if (!std::isnan(xLine) && TruncDiff(xLine, x) < kLineTolerance) {
        inserted = {static_cast<double>(TruncToInt(xLine)), static_cast<double>(y), false};
        return true;
    }
    return false;
}

} // namespace

// Both searches look in increasing order, at the units near the click when
// the edit observer (a retained canvas's tile index) can name them, else at
// every point: the same candidates in the same order, so the same answer.
int CQuorvView::FindNearestPoint(int x, int y, int exclude) const noexcept {
    const CurvePoint* p = m_model.m_points.get();
    int best = -1;
    double bestDist = -1.0;
    // Distances are screen pixels: under zoom each point is compared where
    // the canvas shows it.
    const bool mapped = !m_state.m_viewMap.IsIdentity();
    const ViewMap& map = m_state.m_viewMap;
    const auto consider = [&](int i) {
        if (i != exclude && Closer(mapped ? map.ToScreen(p[i]) : p[i], x, y, best, bestDist))
            best = i;
    };
    if (const std::vector<int>* near =
            m_pObserver ? m_pObserver->UnitsNear(*this, x, y, kPickReach) : nullptr) {
        for (const int i : *near)
            consider(i);
    } else {
        for (int i = 0; i < m_model.m_nPoints; ++i)
            consider(i);
    }
    return best;
}

// Under zoom the segment rules run on screen pixels, and the point they give
// is turned back into whole canvas coordinates.
int CQuorvView::FindSegment(int x, int y, CurvePoint& inserted) const noexcept {
    const CurvePoint* pts = m_model.m_points.get();
    const bool mapped = !m_state.m_viewMap.IsIdentity();
    const ViewMap& map = m_state.m_viewMap;
    const auto accepts = [&](int i) {
        if (!mapped)
            return SegmentAccepts(pts[i], pts[i + 1], x, y, inserted);
        CurvePoint onScreen{};
        if (!SegmentAccepts(map.ToScreen(pts[i]), map.ToScreen(pts[i + 1]), x, y, onScreen))
            return false;
        const PixelPos c = ToPixel({map.CanvasX(onScreen.x), map.CanvasY(onScreen.y), false});
        inserted = {static_cast<double>(c.x), static_cast<double>(c.y), false};
        return true;
    };
    // Unit u holds the segment into point u.
    if (const std::vector<int>* near =
            m_pObserver ? m_pObserver->UnitsNear(*this, x, y, kPickReach) : nullptr) {
        for (const int u : *near)
            if (u >= 1 && accepts(u - 1))
                return u - 1;
        return -1;
    }
    for (int i = 0; i + 1 < m_model.m_nPoints; ++i)
        if (accepts(i))
            return i;
    return -1;
}

void CQuorvView::OnRButtonUp(unsigned /*nFlags*/, CPoint point) {
    if (m_state.m_bRightAdds && m_model.m_nPoints > kAddLimit - 1) {
        m_host.MessageBox("Max points in array reached!!! Can't add new point...",
                          MessageIcon::Error);
        return;
    }
    // The old last point's marker changes colour when a point follows it; a
    // deleted point takes its two segments and may leave a new first or last.
    const int k = FindNearestPoint(point.x, point.y);
    if (k >= 0) {
        if (m_state.m_bRightAdds) {
            const PixelPos px = ToPixel(m_model.m_points[k]);
            BeginLocalEdit(m_model.m_nPoints - 1, m_model.m_nPoints - 1);
            m_model.Edits().AppendPoint(
                {static_cast<double>(px.x), static_cast<double>(px.y), false});
            EndLocalEdit(1);
        } else {
            BeginLocalEdit(k - 1, k + 1);
            m_model.Edits().RemovePoint(k);
            EndLocalEdit(-1);
        }
    } else if (m_state.m_bRightAdds) {
        // The whole canvas coordinates under the cursor.
        const PixelPos at = ClientToCanvasPixel(m_state.m_viewMap, point.x, point.y);
        const CurvePoint clicked{static_cast<double>(at.x), static_cast<double>(at.y), false};
        CurvePoint inserted{};
        const int seg = m_model.m_nPoints >= 2 ? FindSegment(point.x, point.y, inserted) : -1;
        if (seg >= 0) {
            BeginLocalEdit(seg + 1, seg + 1);
            m_model.Edits().InsertPoint(seg + 1, inserted);
        } else {
            BeginLocalEdit(m_model.m_nPoints - 1, m_model.m_nPoints - 1);
            m_model.Edits().AppendPoint(clicked);
        }
        EndLocalEdit(1);
    }
    Repaint();
}

void CQuorvView::OnLButtonDown(unsigned /*nFlags*/, CPoint point) {
    const int k = FindNearestPoint(point.x, point.y);
    if (k < 0)
        return;
    if (m_state.m_bLeftMoves) {
        m_state.m_bDragging = true;
        m_state.m_nDragIndex = k;
    } else {
        BeginLocalEdit(k, k);
        m_model.Edits().ToggleStatic(k);
        EndLocalEdit(0);
        Repaint();
    }
}

void CQuorvView::OnMouseMove(unsigned /*nFlags*/, CPoint point) {
    if (!m_state.m_bDragging)
        return;
    // The drag index stays below the capacity, so even after the polygon
    // shrank under a drag this writes inside the array (and changes no
    // pixel: the edit's units are clamped to the polygon).
    const PixelPos at = ClientToCanvasPixel(m_state.m_viewMap, point.x, point.y);
    BeginLocalEdit(m_state.m_nDragIndex, m_state.m_nDragIndex + 1);
    m_model.Edits().MoveDragged(m_state.m_nDragIndex, at.x, at.y);
    EndLocalEdit(0);
    Repaint();
}

void CQuorvView::OnLButtonUp(unsigned /*nFlags*/, CPoint point) {
    if (!m_state.m_bDragging)
        return;
    const int k = FindNearestPoint(point.x, point.y, m_state.m_nDragIndex);
    const PixelPos at = ClientToCanvasPixel(m_state.m_viewMap, point.x, point.y);
    double fx = at.x;
    double fy = at.y;
    if (k >= 0) {
        const PixelPos px = ToPixel(m_model.m_points[k]);
        fx = px.x;
        fy = px.y;
    }
    BeginLocalEdit(m_state.m_nDragIndex, m_state.m_nDragIndex + 1);
    m_model.Edits().MoveDragged(m_state.m_nDragIndex, fx, fy);
    EndLocalEdit(0);
    // The moves and the snap are one step from here on.
    m_model.Edits().EndDrag();
    m_state.m_bDragging = false;
    Repaint();
}
