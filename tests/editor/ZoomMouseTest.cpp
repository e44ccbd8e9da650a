// SPDX-License-Identifier: MIT
// The mouse rules under zoom: the pick radius, the segment rules and the snap
// are screen pixels, and a click adds, inserts or drops a point at the whole
// canvas coordinates under the cursor.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editor/ViewMap.h"
#include "support/ViewFixture.h"

namespace {

enum class Action { Add, Delete, Drag };

// One case at zoom z about the origin (the pan is 0): the polygon in canvas
// coordinates, the action's client positions, and the polygon after it.
struct ZoomMouseCase {
    const char* what;
    Action action;
    std::vector<CurvePoint> before;
    std::vector<CPoint> at; // Add, Delete: the click; Drag: press, moves..., release
    std::vector<CurvePoint> after;
};

int S(double v, double z) {
    return static_cast<int>(v * z); // a canvas value's screen pixel at zoom z
}

std::vector<ZoomMouseCase> Cases(double z) {
    const int p10 = S(10, z);
    return {
        {"a click 14 screen pixels from a point picks it",
         Action::Delete,
         {Pt(10, 10), Pt(50, 50)},
         {{p10 + 14, p10}},
         {Pt(50, 50)}},
        {"a click 15 screen pixels from a point misses, however few canvas units",
         Action::Delete,
         {Pt(10, 10), Pt(50, 50)},
         {{p10 + 15, p10}},
         {Pt(10, 10), Pt(50, 50)}},
        {"a hit in add mode appends the point's own pixel",
         Action::Add,
         {Pt(10, 10)},
         {{p10 + 5, p10 - 5}},
         {Pt(10, 10), Pt(10, 10)}},
        {"a miss appends the truncated canvas coordinates under the cursor",
         Action::Add,
         {Pt(10, 10)},
         {{S(37.75, z) + 1, S(53.25, z) + 1}},
         {Pt(10, 10), Pt(std::trunc((S(37.75, z) + 1) / z), std::trunc((S(53.25, z) + 1) / z))}},
        {"a click 9 screen pixels off a segment inserts on it",
         Action::Add,
         {Pt(0, 100), Pt(100, 100)},
         {{S(50, z) + 1, S(100, z) + 9}},
         {Pt(0, 100), Pt(std::trunc((S(50, z) + 1) / z), 100), Pt(100, 100)}},
        {"a click 10 screen pixels off a segment appends",
         Action::Add,
         {Pt(0, 100), Pt(100, 100)},
         {{S(50, z), S(100, z) + 10}},
         {Pt(0, 100), Pt(100, 100), Pt(50, std::trunc((S(100, z) + 10) / z))}},
        {"a drag drops the point on the canvas coordinates under the cursor",
         Action::Drag,
         {Pt(10, 10), Pt(50, 50)},
         {{p10, p10}, {S(20, z) + 1, S(30, z) + 1}, {S(20, z) + 1, S(30, z) + 1}},
         {Pt(20, 30), Pt(50, 50)}},
        {"a release 10 screen pixels from another point snaps onto it",
         Action::Drag,
         {Pt(10, 10), Pt(50, 50)},
         {{p10, p10}, {S(50, z) + 10, S(50, z)}, {S(50, z) + 10, S(50, z)}},
         {Pt(50, 50), Pt(50, 50)}},
        {"a release 15 screen pixels from another point does not snap",
         Action::Drag,
         {Pt(10, 10), Pt(50, 50)},
         {{p10, p10}, {S(50, z) + 15, S(50, z)}, {S(50, z) + 15, S(50, z)}},
         {Pt(std::trunc((S(50, z) + 15) / z), 50), Pt(50, 50)}},
    };
}

class ZoomMouseTest : public ViewFixture, public ::testing::WithParamInterface<double> {};

TEST_P(ZoomMouseTest, ClicksActOnWhatTheScreenShows) {
    const double z = GetParam();
    for (const ZoomMouseCase& c : Cases(z)) {
        SetPoints(c.before);
        view.SetViewMap({z, 0, 0});
        ASSERT_EQ(view.Map().zoom, z);
        switch (c.action) {
        case Action::Add:
            view.State().m_bRightAdds = true;
            view.OnRButtonUp(0, c.at[0]);
            break;
        case Action::Delete:
            view.State().m_bRightAdds = false;
            view.OnRButtonUp(0, c.at[0]);
            break;
        case Action::Drag:
            view.State().m_bLeftMoves = true;
            view.OnLButtonDown(0, c.at.front());
            for (std::size_t k = 1; k + 1 < c.at.size(); ++k)
                view.OnMouseMove(0, c.at[k]);
            view.OnLButtonUp(0, c.at.back());
            break;
        }
        EXPECT_EQ(Points(), c.after) << c.what << " at zoom " << z;
    }
}

INSTANTIATE_TEST_SUITE_P(Zooms, ZoomMouseTest, ::testing::Values(2.0, 4.0, 8.0),
                         [](const ::testing::TestParamInfo<double>& p) {
                             return "Zoom" + std::to_string(static_cast<int>(p.param));
                         });

// Under a pan the same rules hold where the canvas shows the points, and the
// client position maps back through the pan.
using ZoomPanTest = ViewFixture;

TEST_F(ZoomPanTest, PannedClicksMapThroughThePan) {
    SetPoints({Pt(10, 10)});
    view.SetViewMap({1.0, 30, -20});
    view.State().m_bRightAdds = false;
    view.OnRButtonUp(0, {10, 10}); // where the point was at 100 %: a miss now
    EXPECT_EQ(Points(), (std::vector<CurvePoint>{Pt(10, 10)}));
    view.State().m_bRightAdds = true;
    view.OnRButtonUp(0, {100, 100});
    EXPECT_EQ(Points(), (std::vector<CurvePoint>{Pt(10, 10), Pt(70, 120)}));
    EXPECT_EQ(view.ClientToCanvasPoint({40, -10}).x, 10.0);
    EXPECT_EQ(view.ClientToCanvasPoint({40, -10}).y, 10.0);
}

} // namespace
