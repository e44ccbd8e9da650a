// SPDX-License-Identifier: MIT
// The culling pass on its own: which parts of the scene list it leaves out,
// and that coordinates far beyond the canvas are drawn and cost nothing.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "render/CoverCuller.h"
#include "render/Preview.h"
#include "render/SceneList.h"
#include "support/ViewFixture.h"
#include "tests/render/Scenes.h"

namespace {

class CoverCullerTest : public ViewFixture {
  protected:
    SceneList list;
    SceneParts parts;
    CoverCuller culler;

    // The parts left of the current polygon's units on a w x h canvas and
    // viewport.
    std::vector<int> CurrentParts(int w, int h) {
        view.State().m_halfWidth = static_cast<float>(w * 0.5);
        view.State().m_halfHeight = static_cast<float>(h * 0.5);
        ListWholeScene(session.Scene(), nullptr, list);
        culler.Run(list, CullViewport{0, 0, w, h}, parts);
        const std::vector<std::uint8_t>& p = parts.parts.back();
        return {p.begin(), p.end()};
    }
};

constexpr int S = kPartSquare, C = kPartCircle, G = kPartSegment, D = kPartDot;

TEST_F(CoverCullerTest, LeavesOutOnlyWhatLaterPrimitivesCover) {
    view.State().m_bShowGrid = false;
    // 40 x 40 canvas. A, B and C lie in one 2 x 2 pixel block: C's square
    // covers A's and B's squares and both segments; A's and B's circles are
    // drawn again around the same pixel by C. D's square has its edges on
    // pixel centres (rows 8.5 and 10.5 from the bottom), so its pixels are
    // uncertain and it stays. E and F lie beyond the canvas at the same
    // coordinates: F's marker is drawn and covers E's, the same vertices; the
    // segment between them has zero length and lights nothing.
    SetPoints({Pt(20, 20), Pt(20.3, 20.2), Pt(20.4, 20.4), Pt(5, 30.5), Pt(-50, 4), Pt(-50, 4)});
    EXPECT_EQ(CurrentParts(40, 40), (std::vector<int>{0, 0, S | C, S | C | G, G, S | C}));

    // Markers off: the dots of A and B and the segments into B and C lie in
    // C's pixel.
    view.State().m_bShowMarkers = false;
    SetPoints({Pt(20.5, 20.5), Pt(20.6, 20.6), Pt(20.7, 20.7), Pt(30.5, 30.5)});
    EXPECT_EQ(CurrentParts(40, 40), (std::vector<int>{0, 0, D, D | G}));
    // A dot whose position lies on a pixel edge may light either pixel.
    SetPoints({Pt(20.5, 20.5), Pt(20, 20.5), Pt(20.7, 20.7)});
    EXPECT_EQ(CurrentParts(40, 40), (std::vector<int>{0, D | G, D | G}));
}

TEST_F(CoverCullerTest, FarAndInvalidCoordinatesAreDrawnAndCostNothing) {
    // A dense block that covers itself, with points far beyond the canvas in
    // between: near the int limits, near 1e15, infinite and not a number.
    // Every unit that touches one of them is drawn; the pass must not walk
    // the columns of their segments (it would take hours).
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double far[][2] = {{2147483647.0, 1000.0},
                             {-2147483648.0, 1000.0},
                             {1e15, -1e15},
                             {-1e15, 3.0},
                             {inf, 10.0},
                             {nan, 10.0}};
    for (const bool markers : {true, false}) {
        view.State().m_bShowMarkers = markers;
        // Rows of steps of 0.2 pixel along x over 8 x 8 pixels (steps
        // shorter than the vertices' uncertainty could be taken along
        // either axis, and their pixels' neighbours would have to be
        // covered too).
        std::vector<CurvePoint> pts;
        for (int k = 0; k < 1600; ++k)
            pts.push_back(Pt(100.1 + 0.2 * (k % 40), 100.1 + 0.2 * (k / 40)));
        for (int f = 0; f < 6; ++f)
            pts.insert(pts.begin() + 50 + 50 * f, Pt(far[f][0], far[f][1]));
        SetPoints(pts);
        const std::vector<int> p = CurrentParts(500, 400);
        for (int f = 0; f < 6; ++f) {
            const int i = 50 + 50 * f;
            const int marker = markers ? S : D;
            EXPECT_EQ(p[i] & (marker | G), marker | G) << "far point " << f;
            EXPECT_NE(p[i + 1] & G, 0) << "segment from far point " << f;
        }
        // The block itself is still culled.
        int drawn = 0;
        for (int v : p)
            drawn += v != 0;
        EXPECT_LT(drawn, 100) << (markers ? "markers" : "no markers");
    }
}

TEST_F(CoverCullerTest, EveryLayerIsCulledBackToFront) {
    // The previous polygon, the preview and the comb lie under the current
    // polygon's dense markers, and are left out; the parts outside stay.
    std::vector<CurvePoint> pts;
    for (int k = 0; k < 2000; ++k)
        pts.push_back(Pt(50 + 0.05 * k, 50 + 0.05 * (k % 7)));
    SetPoints(pts);
    for (int k = 0; k < 1000; ++k)
        view.Model().m_prevPoints[k] = Pt(50 + 0.1 * k, 50.2);
    view.Model().m_prevPoints[1000] = Pt(200, 200);
    view.Model().m_nPrevPoints = 1001;
    session.sides.m_nPreviewScheme = SCHEME_SP4;
    session.sides.m_nPreviewLevels = 1;
    view.State().m_halfWidth = 150.0f;
    view.State().m_halfHeight = 150.0f;
    SetComb(view, session.sides, true);
    const SideViewFrame views = ComputeSideViews(session.Scene());
    ASSERT_NE(views.points, nullptr);
    ListWholeScene(session.Scene(), &views, list);
    ASSERT_EQ(list.layers.size(), 5u);
    culler.Run(list, CullViewport{0, 0, 300, 300}, parts);
    for (std::size_t e = 1; e < 4; ++e) {
        const std::vector<std::uint8_t>& p = parts.parts[e];
        ASSERT_EQ(static_cast<int>(p.size()), list.layers[e].Size());
        int hidden = 0;
        for (std::uint8_t v : p)
            hidden += v == 0;
        EXPECT_GT(hidden, static_cast<int>(p.size()) / 2) << "layer " << e;
    }
    // The previous polygon's segment out to (200, 200) and its dot there.
    EXPECT_EQ(parts.parts[1].back(), kPartSegment | kPartDot);
}

// Under a clip (a scissor box) only its pixels count: a previous polygon's
// segment whose pixels beyond the current polygon's dots lie outside the
// clip is left out with its dot; without the clip, or with a clip that
// takes in those pixels, both are drawn.
TEST_F(CoverCullerTest, AClipLeavesOutWhatLightsOnlyOutsideIt) {
    view.State().m_bShowGrid = false;
    view.State().m_bShowMarkers = false;
    std::vector<CurvePoint> block;
    for (int k = 0; k <= 40; ++k)
        block.push_back(Pt(10.5 + k, 20.5));
    SetPoints(block);
    SetPrevious({Pt(14, 20.5), Pt(90, 20.5)});
    view.State().m_bShowPrevious = true;
    view.State().m_halfWidth = 50.0f;
    view.State().m_halfHeight = 20.0f;
    ListWholeScene(session.Scene(), nullptr, list);
    ASSERT_EQ(list.layers.size(), 2u);
    struct Case {
        const char* name;
        bool clipped;
        CullClip clip;
        int previous;
    };
    const Case cases[] = {
        {"no clip", false, {}, G | D},
        {"left of the block's end", true, {0, 0, 45, 39}, 0},
        {"past the block's end", true, {0, 0, 60, 39}, G},
        {"around the dot", true, {85, 0, 95, 39}, G | D},
    };
    for (const Case& c : cases) {
        culler.Run(list, CullViewport{0, 0, 100, 40}, parts, c.clipped ? &c.clip : nullptr);
        ASSERT_EQ(parts.parts[0].size(), 1u) << c.name;
        EXPECT_EQ(parts.parts[0][0], c.previous) << c.name;
    }
}

// Every vertex the back-ends send lies 1/16 pixel into its pixel. A marker
// circle's outline, traced once and moved to every centre, must still be
// credited with the pixels its segments certainly light there: on the dense
// circle with markers the pass then leaves in about as many of the
// polygon's segments and squares as without the shift. (Widening the moved
// outline's slack far beyond the vertices' rounding once lost a pixel of
// every circle at the shift, and 26 times as many segments were drawn.)
TEST_F(CoverCullerTest, MarkerCirclesAreCreditedAtTheBackEndsShift) {
    constexpr int w = 500, h = 475;
    view.State().m_halfWidth = w * 0.5f;
    view.State().m_halfHeight = h * 0.5f;
    for (const int n : {100'000, 1'000'000}) {
        FillDenseCircle(view.Model().m_points.get(), n, w * 0.5, h * 0.5, 200.0);
        view.Model().m_nPoints = n;
        ListWholeScene(session.Scene(), nullptr, list);
        culler.Run(list, CullViewport{0, 0, w, h}, parts);
        const CoverCuller::Drawn unshifted = CoverCuller::Count(list, parts);
        culler.Run(list, CullViewport{0, 0, w, h, kVertexShift, -kVertexShift}, parts);
        const CoverCuller::Drawn shifted = CoverCuller::Count(list, parts);
        EXPECT_LT(unshifted.segments, n / 20) << n;
        EXPECT_LE(shifted.segments, 2 * unshifted.segments) << n;
        EXPECT_LE(shifted.squares, 2 * unshifted.squares + 10) << n;
        EXPECT_EQ(shifted.circles, unshifted.circles) << n;
    }
}

// On a GL that rasterises in hardware a whole frame is culled only where
// that was measured cheaper with a GL that draws nothing: the dense
// polygons with markers of the paint benchmark's scenes, and nothing else.
TEST_F(CoverCullerTest, OnAGpuOnlyDensePolygonsWithMarkersAreCulled) {
    struct Case {
        const char* name;
        int scene; // 0 walk, 1 circle, 2 random points
        int points;
        bool markers;
        bool culls;
    };
    const Case cases[] = {
        {"walk of 1,000,000 with markers", 0, 1'000'000, true, true},
        {"walk of 100,000 with markers", 0, 100'000, true, false},
        {"walk of 1,000,000 without markers", 0, 1'000'000, false, false},
        {"circle of 10,000 with markers", 1, 10'000, true, true},
        {"circle of 1,000 with markers", 1, 1'000, true, false},
        {"circle of 1,000,000 without markers", 1, 1'000'000, false, false},
        {"random points, 1,000,000 with markers", 2, 1'000'000, true, false},
    };
    constexpr int w = 500, h = 475;
    view.State().m_halfWidth = w * 0.5f;
    view.State().m_halfHeight = h * 0.5f;
    for (const Case& c : cases) {
        CurvePoint* pts = view.Model().m_points.get();
        if (c.scene == 0)
            FillRandomWalk(pts, c.points, w, h, 11);
        else if (c.scene == 1)
            FillDenseCircle(pts, c.points, w * 0.5, h * 0.5, 200.0);
        else
            FillRandomPoints(pts, c.points, w, h, 13);
        view.Model().m_nPoints = c.points;
        view.State().m_bShowMarkers = c.markers;
        ListWholeScene(session.Scene(), nullptr, list);
        CullViewport gpu{0, 0, w, h};
        gpu.softwareRaster = false;
        EXPECT_EQ(CoverCuller::Pays(list, gpu), c.culls) << c.name;
    }
}

} // namespace
