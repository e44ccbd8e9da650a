// SPDX-License-Identifier: MIT
// An editing session (a canvas view and its side views) with a recording
// host and a log, and helpers to set and read its polygon and to run
// commands as the toolbar sends them.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "app/commands/CommandTable.h"
#include "app/commands/EditorSession.h"
#include "editor/CQuorvView.h"
#include "editor/LogView.h"
#include "support/ModelFixture.h"
#include "support/RecordingHost.h"

// Sets up a view wired to its host and log, and lets tests write its point arrays directly and
// read them back as vectors. Equality here is by value, so 0 equals -0 and a NaN equals nothing.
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
    EditorSession session{host, &log};
    CQuorvView& view = session.view;
    Workspace& ws = view.Model();

    ViewFixture() { log.m_pCanvasView = &view; }

    // Runs a canvas command by id, as the toolbar does.
    bool Command(int id) { return RunCommand(session, id); }

    void SetPoints(const std::vector<CurvePoint>& pts) { SetPolygon(ws, pts); }
    void SetPrevious(const std::vector<CurvePoint>& pts) { ::SetPrevious(ws, pts); }
    std::vector<CurvePoint> Points() const { return Polygon(ws); }
    std::vector<CurvePoint> Previous() const { return PreviousPolygon(ws); }
    // Fills the polygon with n distinct points far from (0, 0), cheaply.
    void FillPoints(int n) {
        FillPolygon(ws, n, [](int i) { return CurvePoint{1000.0 + i, 1000.0, false}; });
    }
};
