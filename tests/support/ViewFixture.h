// SPDX-License-Identifier: MIT
// A canvas view with a recording host and a log, and helpers to set and read
// its polygon.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "editor/CQuorvView.h"
#include "editor/LogView.h"
#include "support/RecordingHost.h"

inline bool operator==(const CurvePoint& a, const CurvePoint& b) {
    return a.x == b.x && a.y == b.y && a.bStatic == b.bStatic;
}

inline std::ostream& operator<<(std::ostream& os, const CurvePoint& p) {
    os.precision(17);
    return os << "(" << p.x << ", " << p.y << (p.bStatic ? ", static)" : ")");
}

inline CurvePoint Pt(double x, double y, bool s = false) {
    return {x, y, s};
}

class ViewFixture : public ::testing::Test {
  protected:
    RecordingHost host;
    CLogView log;
    CQuorvView view{host};

    ViewFixture() { log.m_pCanvasView = &view; }

    void SetPoints(const std::vector<CurvePoint>& pts) {
        for (std::size_t i = 0; i < pts.size(); ++i)
            view.Model().m_points[i] = pts[i];
        view.Model().m_nPoints = static_cast<int>(pts.size());
    }
    void SetPrevious(const std::vector<CurvePoint>& pts) {
        for (std::size_t i = 0; i < pts.size(); ++i)
            view.Model().m_prevPoints[i] = pts[i];
        view.Model().m_nPrevPoints = static_cast<int>(pts.size());
    }
    std::vector<CurvePoint> Points() const {
        return {view.Model().m_points.get(), view.Model().m_points.get() + view.Model().m_nPoints};
    }
    std::vector<CurvePoint> Previous() const {
        return {view.Model().m_prevPoints.get(), view.Model().m_prevPoints.get() + view.Model().m_nPrevPoints};
    }
    // Fills the polygon with n distinct points far from (0, 0), cheaply.
    void FillPoints(int n) {
        for (int i = 0; i < n; ++i)
            view.Model().m_points[i] = {1000.0 + i, 1000.0, false};
        view.Model().m_nPoints = n;
    }
};
