// SPDX-License-Identifier: MIT
// The view map: client positions to canvas coordinates, zoom about a point,
// pan, zoom to fit, the status text, and the view's changes of its map.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>

#include "editor/ViewMap.h"
#include "support/ViewFixture.h"

namespace {

TEST(ViewMap, ClientPositionsTruncateToCanvasCoordinates) {
    struct Case {
        ViewMap map;
        CPoint client;
        double x, y; // the canvas coordinates
        PixelPos pixel;
    };
    const Case cases[] = {
        {{}, {-7, 12}, -7, 12, {-7, 12}},
        {{4, 0, 0}, {37, 53}, 9.25, 13.25, {9, 13}},
        // Toward zero on both sides of the origin, as a click at 100 % is.
        {{4, 0, 0}, {-3, -9}, -0.75, -2.25, {0, -2}},
        {{0.5, 10, 20}, {15, 21}, 10, 2, {10, 2}},
        {{1, 30, -20}, {40, -10}, 10, 10, {10, 10}},
    };
    for (const Case& c : cases) {
        const CurvePoint p = ClientToCanvas(c.map, c.client.x, c.client.y);
        EXPECT_EQ(p.x, c.x) << c.client.x << ", " << c.client.y;
        EXPECT_EQ(p.y, c.y) << c.client.x << ", " << c.client.y;
        const PixelPos px = ClientToCanvasPixel(c.map, c.client.x, c.client.y);
        EXPECT_EQ(px.x, c.pixel.x);
        EXPECT_EQ(px.y, c.pixel.y);
    }
}

TEST(ViewMap, ZoomKeepsItsCentreAndStaysInRange) {
    const ViewMap start{2, 10, -4};
    const ViewMap z = ZoomedAbout(start, 8, 30, 40);
    EXPECT_EQ(z.zoom, 8);
    EXPECT_EQ(z.ScreenX(30), start.ScreenX(30));
    EXPECT_EQ(z.ScreenY(40), start.ScreenY(40));
    EXPECT_EQ(ZoomedAbout(start, 1e6, 0, 0).zoom, kMaxZoom);
    EXPECT_EQ(ZoomedAbout(start, 1e-6, 0, 0).zoom, kMinZoom);
    // In and out again about the same point is where it started.
    EXPECT_EQ(ZoomedAbout(ZoomedAbout(start, 4, 7, 9), 2, 7, 9), start);
    EXPECT_EQ(Panned(start, 5, -6), (ViewMap{2, 15, -10}));
}

TEST(ViewMap, FitShowsTheExtentCentredWithItsMargin) {
    CanvasExtent e;
    EXPECT_EQ(FitMap(e, 500, 400), ViewMap{}); // nothing to show
    e.Add(100, 100);
    // One point: centred at 100 %.
    EXPECT_EQ(FitMap(e, 500, 400), (ViewMap{1, 150, 100}));
    e.Add(200, 150);
    e.Add(std::numeric_limits<double>::quiet_NaN(), 0); // passed over
    const ViewMap m = FitMap(e, 500, 400);
    // 100 x 50 units into 460 x 360 pixels: the width decides.
    EXPECT_DOUBLE_EQ(m.zoom, 4.6);
    EXPECT_NEAR(m.ScreenX(100), kFitMargin, 1e-9);
    EXPECT_NEAR(m.ScreenX(200), 500 - kFitMargin, 1e-9);
    EXPECT_NEAR(m.ScreenY(125), 200, 1e-9);
    // A tiny extent stops at the largest zoom.
    CanvasExtent tiny;
    tiny.Add(0, 0);
    tiny.Add(1e-6, 0);
    EXPECT_EQ(FitMap(tiny, 500, 400).zoom, kMaxZoom);
}

TEST(ViewMap, StatusText) {
    const std::pair<double, const char*> cases[] = {
        {1, "100 %"},      {4, "400 %"},       {4096, "409600 %"}, {0.5, "50 %"},
        {0.125, "12.5 %"}, {0.0625, "6.25 %"}, {4.6, "460 %"},     {1.0 / 3, "33.3 %"},
    };
    for (const auto& [zoom, text] : cases)
        EXPECT_EQ(ZoomText(zoom), text) << zoom;
}

using ViewZoomTest = ViewFixture;

TEST_F(ViewZoomTest, EveryChangeOfTheMapRepaintsAndChangesNothingElse) {
    SetPoints({Pt(10, 10), Pt(20, 20)});
    view.State().m_halfWidth = 250;
    view.State().m_halfHeight = 200;
    const int before = host.repaints;
    const std::size_t undo = view.Model().GetHistory().UndoCount();
    view.ZoomIn(); // about the canvas's centre
    EXPECT_EQ(view.Map(), (ViewMap{2, -250, -200}));
    EXPECT_EQ(host.repaints, before + 1);
    // The same map, a zoom out of range, a pan that is not a number: nothing.
    view.SetViewMap(view.Map());
    view.SetViewMap({2 * kMaxZoom, 0, 0});
    view.SetViewMap({2, std::numeric_limits<double>::quiet_NaN(), 0});
    EXPECT_EQ(host.repaints, before + 1);
    EXPECT_EQ(view.Map(), (ViewMap{2, -250, -200}));
    // At the end of the range a step changes nothing.
    view.SetViewMap({kMaxZoom, 0, 0});
    view.ZoomIn();
    EXPECT_EQ(view.Map(), (ViewMap{kMaxZoom, 0, 0}));
    EXPECT_EQ(host.repaints, before + 2);
    view.SetViewMap({kMinZoom, 0, 0});
    view.ZoomOut();
    EXPECT_EQ(view.Map().zoom, kMinZoom);
    view.ZoomActualSize();
    EXPECT_TRUE(view.Map().IsIdentity());
    EXPECT_EQ(host.repaints, before + 4);
    EXPECT_EQ(Points(), (std::vector<CurvePoint>{Pt(10, 10), Pt(20, 20)}));
    EXPECT_EQ(view.Model().GetHistory().UndoCount(), undo);
    EXPECT_TRUE(log.m_strLog.str().empty());
}

} // namespace
