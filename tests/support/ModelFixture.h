// SPDX-License-Identifier: MIT
// Setting and reading a workspace's polygons through its own arrays, as a
// load or a step leaves them: the fixture every test and benchmark builds
// its scenes with.
#pragma once

#include <cstddef>
#include <vector>

#include "editor/Workspace.h"

// The current polygon becomes `pts`, the previous one `prev` (the history is
// left alone: these stand for a workspace as a file or a step made it).
inline void SetPolygon(Workspace& ws, const std::vector<CurvePoint>& pts) {
    for (std::size_t i = 0; i < pts.size(); ++i)
        ws.m_points[i] = pts[i];
    ws.m_nPoints = static_cast<int>(pts.size());
    ws.m_journal.Everything();
}
inline void SetPrevious(Workspace& ws, const std::vector<CurvePoint>& prev) {
    for (std::size_t i = 0; i < prev.size(); ++i)
        ws.m_prevPoints[i] = prev[i];
    ws.m_nPrevPoints = static_cast<int>(prev.size());
    ws.m_journal.Everything();
}
// The first n records of the current polygon as `fill(i)` gives them.
template <typename Fill> void FillPolygon(Workspace& ws, int n, Fill&& fill) {
    for (int i = 0; i < n; ++i)
        ws.m_points[static_cast<std::size_t>(i)] = fill(i);
    ws.m_nPoints = n;
    ws.m_journal.Everything();
}
inline std::vector<CurvePoint> Polygon(const Workspace& ws) {
    return {ws.m_points.get(), ws.m_points.get() + ws.m_nPoints};
}
inline std::vector<CurvePoint> PreviousPolygon(const Workspace& ws) {
    return {ws.m_prevPoints.get(), ws.m_prevPoints.get() + ws.m_nPrevPoints};
}
