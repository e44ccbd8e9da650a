// SPDX-License-Identifier: MIT
// The mouse rules: right button add, insert and delete; left button drag and
// static mode; and which handlers repaint.
#include <cmath>
#include <limits>

#include "support/SamePolygon.h"
#include "support/ViewFixture.h"

using MouseEditingTest = ViewFixture;

namespace {
// One row of the right-click table: a polygon, one click in whole pixels, and the polygon expected
// afterwards. The rows are filled by position, so the order of the fields has to match the braces
// in the table.
struct RightClickCase {
    const char* what;
    std::vector<CurvePoint> before;
    CPoint click;
    std::vector<CurvePoint> after;
};
} // namespace

// The rows fix the order of decisions in add mode. A point within reach of the click comes first
// and its truncated pixel is appended, even when a segment passes there too; next, the first
// segment close enough takes an inserted point; otherwise the click itself is appended.
TEST_F(MouseEditingTest, RightClickInAddMode) {
    // A segment counts when the click is less than 10 from its line, measured along y or along x.
    // For (0,0)-(100,100) and click (50,58) the line has y = 50, a difference of 8, so (50,50)
    // goes in. For (0,0)-(10,100) and click (8,50) the y difference is 80 - 50 = 30, but at y = 50
    // the line has x = 5, only 3 away, so (5,50) goes in.
    const RightClickCase cases[] = {
        {"empty polygon appends the click", {}, {40, 60}, {Pt(40, 60)}},
        {"near the only point appends its pixel copy",
         {Pt(100, 100)},
         {105, 105},
         {Pt(100, 100), Pt(100, 100)}},
        {"away from the only point appends the click",
         {Pt(100, 100)},
         {130, 100},
         {Pt(100, 100), Pt(130, 100)}},
        {"horizontal segment inserts on the line",
         {Pt(100, 100), Pt(200, 100)},
         {150, 105},
         {Pt(100, 100), Pt(150, 100), Pt(200, 100)}},
        {"line difference of exactly 10 appends",
         {Pt(100, 100), Pt(200, 100)},
         {150, 110},
         {Pt(100, 100), Pt(200, 100), Pt(150, 110)}},
        {"vertical segment inserts on it",
         {Pt(100, 100), Pt(100, 200)},
         {108, 150},
         {Pt(100, 100), Pt(100, 150), Pt(100, 200)}},
        {"diagonal inserts by y",
         {Pt(0, 0), Pt(100, 100)},
         {50, 58},
         {Pt(0, 0), Pt(50, 50), Pt(100, 100)}},
        {"steep segment inserts by x",
         {Pt(0, 0), Pt(10, 100)},
         {8, 50},
         {Pt(0, 0), Pt(5, 50), Pt(10, 100)}},
        {"the closing edge is never a segment",
         {Pt(0, 0), Pt(100, 0), Pt(100, 100)},
         {50, 50},
         {Pt(0, 0), Pt(100, 0), Pt(100, 100), Pt(50, 50)}},
        {"near a point and on a segment appends the copy",
         {Pt(100, 100), Pt(200, 100)},
         {110, 102},
         {Pt(100, 100), Pt(200, 100), Pt(100, 100)}},
        {"two passing segments: the lower one wins",
         {Pt(0, 100), Pt(200, 100), Pt(200, 104), Pt(0, 104)},
         {100, 102},
         {Pt(0, 100), Pt(100, 100), Pt(200, 100), Pt(200, 104), Pt(0, 104)}},
        {"hit snaps to the truncated pixel and goes to the end",
         {Pt(10.9, 20.7, true), Pt(300, 300)},
         {12, 22},
         {Pt(10.9, 20.7, true), Pt(300, 300), Pt(10, 20)}},
        {"outside the widened box the line does not count",
         {Pt(0, 0), Pt(100, 100)},
         {111, 111},
         {Pt(0, 0), Pt(100, 100), Pt(111, 111)}},
    };
    for (const RightClickCase& c : cases) {
        SetPoints(c.before);
        // The host is shared by all rows, so the count restarts here to check one repaint per
        // click.
        host.repaints = 0;
        view.OnRButtonUp(0, c.click);
        EXPECT_TRUE(SamePolygon(Points(), c.after)) << c.what;
        EXPECT_EQ(host.repaints, 1) << c.what;
        EXPECT_TRUE(host.messages.empty()) << c.what;
    }
}

TEST_F(MouseEditingTest, EqualDistancesPickTheLowerIndex) {
    SetPoints({Pt(90, 100), Pt(110, 100)});
    EXPECT_EQ(view.FindNearestPoint(100, 100), 0);
    // The third argument is an index to leave out of the search. Both points are 10 away, so
    // leaving out 0 gives 1, and without it the lower index wins.
    EXPECT_EQ(view.FindNearestPoint(100, 100, 0), 1);
    EXPECT_EQ(view.FindNearestPoint(100, 100, 1), 0);
    SetPoints({Pt(100, 100)});
    // With the only point left out there is nothing to pick, which is reported as -1.
    EXPECT_EQ(view.FindNearestPoint(100, 100, 0), -1);
}

TEST_F(MouseEditingTest, RightClickInDeleteMode) {
    view.State().m_bRightAdds = false;
    SetPoints({Pt(0, 0), Pt(100, 100), Pt(200, 0, true)});
    view.OnRButtonUp(0, {115, 100}); // exactly 15 away: a miss
    EXPECT_EQ(Points().size(), 3u);
    // A miss repaints too. The count is not reset in this test, so it grows by one with each
    // click, up to the one on the empty polygon.
    EXPECT_EQ(host.repaints, 1);

    SetPoints({Pt(0, 0), Pt(100, 100.1), Pt(200, 0, true)});
    view.OnRButtonUp(0, {100, 115}); // 14.9 away: deleted, the tail shifts down
    EXPECT_TRUE(SamePolygon(Points(), std::vector{Pt(0, 0), Pt(200, 0, true)}));
    EXPECT_EQ(host.repaints, 2);

    SetPoints({});
    view.OnRButtonUp(0, {5, 5});
    EXPECT_EQ(view.Model().m_nPoints, 0);
    EXPECT_EQ(host.repaints, 3);
}

TEST_F(MouseEditingTest, AddLimitRefusesWithoutRepaintButDeleteStillWorks) {
    // Leaves room for exactly one more point below the limit of 999,999, so the first click
    // succeeds and the second is refused.
    FillPoints(999'998);
    view.OnRButtonUp(0, {5, 5});
    EXPECT_EQ(view.Model().m_nPoints, 999'999);
    EXPECT_EQ(view.Model().m_points[999'998], Pt(5, 5));
    EXPECT_EQ(host.repaints, 1);

    view.OnRButtonUp(0, {9, 9});
    EXPECT_EQ(view.Model().m_nPoints, 999'999);
    EXPECT_EQ(host.repaints, 1);
    // Stops the test here if no message came, since the next check reads the first one.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0],
              (ShownMessage{"Max points in array reached!!! Can't add new point...",
                            MessageIcon::Error}));

    view.State().m_bRightAdds = false;
    view.OnRButtonUp(0, {5, 5});
    EXPECT_EQ(view.Model().m_nPoints, 999'998);
    EXPECT_EQ(host.repaints, 2);
}

TEST_F(MouseEditingTest, DragFollowsTheCursorAndSnapsOnRelease) {
    SetPoints({Pt(100, 100, true), Pt(300.7, 200.2)});
    // The press is 10 from point 0, which is within reach. It only records the drag; the first
    // repaint comes with the move.
    view.OnLButtonDown(0, {110, 100});
    EXPECT_TRUE(view.State().m_bDragging);
    EXPECT_EQ(view.State().m_nDragIndex, 0);
    EXPECT_EQ(host.repaints, 0);

    view.OnMouseMove(0, {250, 190});
    EXPECT_EQ(view.Model().m_points[0], Pt(250, 190, true));
    EXPECT_EQ(host.repaints, 1);

    // The distance to (300.7, 200.2) is about 7.7, so the point lands on the truncated pixel (300,
    // 200) and not on the fractional position. The dragged point keeps its own static flag.
    view.OnLButtonUp(0, {295, 195}); // within 15 of the other point: lands on its pixel
    EXPECT_EQ(view.Model().m_points[0], Pt(300, 200, true));
    EXPECT_FALSE(view.State().m_bDragging);
    EXPECT_EQ(host.repaints, 2);

    view.OnLButtonUp(0, {0, 0}); // no drag: nothing
    view.OnMouseMove(0, {0, 0});
    EXPECT_EQ(view.Model().m_points[0], Pt(300, 200, true));
    EXPECT_EQ(host.repaints, 2);
}

TEST_F(MouseEditingTest, PressAndReleaseWithoutMovingDropsAtTheRelease) {
    SetPoints({Pt(100, 100), Pt(400, 400)});
    view.OnLButtonDown(0, {110, 100});
    // The release is 10 from the point's own old position. The dragged point has to be left out of
    // the snap search, or it would jump back to (100, 100).
    view.OnLButtonUp(0, {110, 100});
    EXPECT_EQ(view.Model().m_points[0], Pt(110, 100));

    SetPoints({Pt(100, 100)}); // the only point never snaps
    view.OnLButtonDown(0, {105, 100});
    view.OnLButtonUp(0, {105, 100});
    EXPECT_EQ(view.Model().m_points[0], Pt(105, 100));
}

TEST_F(MouseEditingTest, DraggingTheLastPointOntoTheFirstClosesThePolygon) {
    SetPoints({Pt(100, 100), Pt(200, 100), Pt(200, 200)});
    view.OnLButtonDown(0, {200, 200});
    view.OnMouseMove(0, {150, 150});
    // About 8.9 from the first point, so the last one snaps to exactly (100, 100) and the two ends
    // coincide.
    view.OnLButtonUp(0, {108, 104});
    EXPECT_TRUE(view.IsClosed());
}

TEST_F(MouseEditingTest, PressOnNothingChangesNothing) {
    SetPoints({Pt(100, 100)});
    // Exactly 15 away is a miss here as well, in drag mode and then in static mode.
    view.OnLButtonDown(0, {115, 100});
    EXPECT_FALSE(view.State().m_bDragging);
    view.State().m_bLeftMoves = false;
    view.OnLButtonDown(0, {115, 100});
    EXPECT_FALSE(view.Model().m_points[0].bStatic);
    EXPECT_EQ(host.repaints, 0);
}

TEST_F(MouseEditingTest, StaticModeTogglesOnEachPress) {
    view.State().m_bLeftMoves = false;
    SetPoints({Pt(100, 100), Pt(200, 100)});
    view.OnLButtonDown(0, {101, 100});
    EXPECT_TRUE(view.Model().m_points[0].bStatic);
    EXPECT_FALSE(view.State().m_bDragging);
    // The release in static mode neither toggles nor repaints: the two repaints at the end come
    // from the two presses.
    view.OnLButtonUp(0, {101, 100});
    view.OnLButtonDown(0, {101, 100});
    EXPECT_FALSE(view.Model().m_points[0].bStatic);
    EXPECT_FALSE(view.Model().m_points[1].bStatic);
    EXPECT_EQ(host.repaints, 2);
}

TEST_F(MouseEditingTest, DragSurvivesALostReleaseAndAShrunkenPolygon) {
    SetPoints({Pt(100, 100), Pt(200, 100), Pt(300, 100)});
    view.OnLButtonDown(0, {300, 100});
    // The drag still holds index 2, now past the end. The move must leave the remaining point
    // alone, and the release must still end the drag.
    view.Model().m_nPoints = 1; // the polygon shrank under the drag
    view.OnMouseMove(0, {50, 50});
    EXPECT_TRUE(SamePolygon(Points(), std::vector{Pt(100, 100)}));
    view.OnLButtonUp(0, {100, 100});
    EXPECT_FALSE(view.State().m_bDragging);
    EXPECT_TRUE(SamePolygon(Points(), std::vector{Pt(100, 100)}));
}

TEST_F(MouseEditingTest, HugeAndNonFiniteCoordinatesStayDefined) {
    const double inf = std::numeric_limits<double>::infinity();
    SetPoints({Pt(-1e300, 1e300), Pt(inf, -inf), Pt(std::nan(""), 5)});
    view.OnRButtonUp(0, {10, 10});
    EXPECT_EQ(view.Model().m_nPoints, 4);
    // Index 3 shows that the click was appended; an insertion into a segment would have put it at
    // 1 or 2.
    EXPECT_EQ(view.FindNearestPoint(10, 10), 3);
}

// A point whose coordinates became NaN (a long run of reverse steps can
// overflow them) is never the one picked, and a segment to it is never the
// one a click inserts into: the other points stay movable, markable and
// deletable, wherever the NaN point stands in the polygon.
TEST_F(MouseEditingTest, NaNPointsNeverBlockPicking) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const CurvePoint bad : {Pt(nan, nan), Pt(nan, 100), Pt(100, nan)}) {
        SCOPED_TRACE(testing::Message() << "NaN point " << bad);
        // The NaN point stands first on purpose: comparisons with NaN are false, so a search that
        // took it as its first best would never replace it.
        SetPoints({bad, Pt(100, 100), Pt(300, 300)});
        EXPECT_EQ(view.FindNearestPoint(102, 101), 1);
        // Without point 1 only the NaN point and one about 281 away remain, so nothing is picked.
        EXPECT_EQ(view.FindNearestPoint(102, 101, 1), -1);

        view.OnLButtonDown(0, {102, 101});
        view.OnMouseMove(0, {150, 160});
        view.OnLButtonUp(0, {150, 160});
        EXPECT_EQ(view.Model().m_points[1], Pt(150, 160)) << "drag";

        view.OnToggleLeftMode();
        view.OnLButtonDown(0, {150, 160});
        view.OnLButtonUp(0, {150, 160});
        EXPECT_TRUE(view.Model().m_points[1].bStatic) << "static mode";
        // Each mode is switched back after use, because the view keeps its state for the next NaN
        // point in the loop.
        view.OnToggleLeftMode();

        view.OnToggleRightMode();
        view.OnRButtonUp(0, {150, 160});
        EXPECT_EQ(view.Model().m_nPoints, 2) << "delete mode";
        EXPECT_EQ(view.Model().m_points[1], Pt(300, 300)) << "delete mode";
        view.OnToggleRightMode();
    }

    // The segment search: x of the far end NaN makes the line's values NaN,
    // whose whole-pixel value (0) must not count as near a click at x < 10;
    // an infinite end can make them NaN too.
    const struct {
        const char* what;
        CurvePoint from, to;
        // Each click lies within 10 of 0 in the coordinate where the line's value is NaN: x = 5 in
        // the first two rows, y = 8 in the last.
        CPoint click;
    } segments[] = {
        {"far end's x is NaN", Pt(5, 5), Pt(nan, 300), {5, 200}},
        {"near end's x is NaN", Pt(nan, 300), Pt(5, 5), {5, 200}},
        {"far end infinite: the slope is NaN", Pt(5, 5), Pt(inf, inf), {200, 8}},
    };
    for (const auto& c : segments) {
        SCOPED_TRACE(c.what);
        SetPoints({c.from, c.to});
        view.OnRButtonUp(0, c.click);
        ASSERT_EQ(view.Model().m_nPoints, 3);
        // The count of 3 would also fit an insertion; the click standing at index 2 is what proves
        // it was appended.
        EXPECT_EQ(view.Model().m_points[2], Pt(c.click.x, c.click.y)) << "the click is appended";
    }
}
