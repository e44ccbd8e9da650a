// SPDX-License-Identifier: MIT
// The workspace's starting state, its shared operations and its memory cost.
#include <climits>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include "support/SamePolygon.h"
#include "support/ViewFixture.h"

using WorkspaceTest = ViewFixture;

TEST_F(WorkspaceTest, StartsEmptyWithEveryFlagOn) {
    EXPECT_EQ(view.Model().m_nPoints, 0);
    EXPECT_EQ(view.Model().m_nPrevPoints, 0);
    EXPECT_FALSE(view.State().m_bDragging);
    EXPECT_TRUE(view.State().m_bShowMarkers && view.State().m_bRightAdds &&
                view.State().m_bLeftMoves && view.State().m_bShowGrid &&
                view.State().m_bShowPrevious);
    EXPECT_FALSE(view.IsClosed());
    // Building the view must not ask the host for a repaint.
    EXPECT_EQ(host.repaints, 0);
}

namespace {
// Scans the process status for the line that starts with "VmRSS:" and returns its number, in kB.
// stol skips the blanks before the digits and stops at the unit after them. Returns -1 when no
// such line is found.
long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}
} // namespace

TEST(WorkspaceMemory, FreshViewTouchesNoneOfItsArrays) {
    const long before = ResidentKb();
    // Stops here on the -1 of a failed reading, which would make the growth below meaningless.
    ASSERT_GT(before, 0);
    RecordingHost host;
    CQuorvView view(host);
    // Read while the view is still alive, so whatever its constructor touched is counted.
    const long after = ResidentKb();
    // 96 MB of arrays; a fresh view must not make them resident.
    EXPECT_LT(after - before, 4 * 1024) << "resident grew by " << (after - before) << " kB";
#if !defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer the shadow of the views of earlier tests, kept
    // in its quarantine, stays resident; only the growth says something there.
    EXPECT_LT(after, 40 * 1024);
#endif
}

TEST_F(WorkspaceTest, BackupCopiesWholeRecordsAndSkipsAnEmptyPolygon) {
    SetPoints({Pt(1, 2, true), Pt(3, 4)});
    ws.BackupPoints();
    EXPECT_TRUE(SamePolygon(Previous(), std::vector{Pt(1, 2, true), Pt(3, 4)}));

    // An empty polygon must leave the earlier backup in place, so the same two points are expected
    // again.
    SetPoints({});
    ws.BackupPoints();
    EXPECT_TRUE(SamePolygon(Previous(), std::vector{Pt(1, 2, true), Pt(3, 4)}));
}

TEST_F(WorkspaceTest, ClearStaticFlagsStopsAtTheCount) {
    SetPoints({Pt(1, 2, true), Pt(3, 4, true), Pt(5, 6, true)});
    // Lowering only the count leaves the third record in the array with its flag still set.
    view.Model().m_nPoints = 2;
    ws.ClearStaticFlags();
    EXPECT_FALSE(view.Model().m_points[0].bStatic);
    EXPECT_FALSE(view.Model().m_points[1].bStatic);
    EXPECT_TRUE(view.Model().m_points[2].bStatic); // stale element left alone
    EXPECT_EQ(view.Model().m_points[1].x, 3.0);
}

TEST(SharedOperations, PointsEqualIsExactAndIgnoresTheFlag) {
    EXPECT_TRUE(PointsEqual(Pt(10, 20, true), Pt(10, 20, false)));
    EXPECT_FALSE(PointsEqual(Pt(10, 20), Pt(10.000001, 20)));
    // The next double above 10 already differs, which rules out any tolerance.
    EXPECT_FALSE(PointsEqual(Pt(10, 20), Pt(std::nextafter(10.0, 11.0), 20)));
}

TEST(SharedOperations, ToPixelTruncatesTowardZeroAndSaturates) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double v;
        int expected;
    };
    // Truncation differs from floor below zero: -3.7 gives -3, not -4. 2147483647.9 still
    // truncates to INT_MAX, while 2147483648.0 is the first value that has to saturate. A plain
    // cast of an out-of-range value or a NaN is undefined in C++.
    const Case cases[] = {
        {12.9, 12},
        {7.5, 7},
        {-3.7, -3},
        {-0.2, 0},
        {2147483647.9, INT_MAX},
        {2147483648.0, INT_MAX},
        {-2147483648.9, INT_MIN},
        {-2147483649.0, INT_MIN},
        {1e300, INT_MAX},
        {-1e300, INT_MIN},
        {inf, INT_MAX},
        {-inf, INT_MIN},
        {nan, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TruncToInt(c.v), c.expected) << c.v;
        // Only x is compared: y is not always the negated expectation, as -INT_MIN does not fit an
        // int.
        const PixelPos p = ToPixel(Pt(c.v, -c.v));
        EXPECT_EQ(p.x, c.expected) << c.v;
    }
    const PixelPos p = ToPixel(Pt(12.9, 7.5, true));
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 7);
}

TEST_F(WorkspaceTest, ClosedMeansFirstEqualsLast) {
    struct Case {
        std::vector<CurvePoint> pts;
        bool closed;
    };
    // A single point is its own first and last, so it counts as closed; no points do not. A gap of
    // 1e-12 keeps the polygon open, as the comparison is exact.
    const Case cases[] = {
        {{}, false},
        {{Pt(5, 5)}, true},
        {{Pt(0, 0), Pt(50, 0), Pt(0, 0)}, true},
        {{Pt(0, 0), Pt(50, 0)}, false},
        {{Pt(0, 0), Pt(50, 0), Pt(0, 1e-12)}, false},
    };
    for (const Case& c : cases) {
        SetPoints(c.pts);
        EXPECT_EQ(view.IsClosed(), c.closed) << c.pts.size() << " points";
    }
}
