// SPDX-License-Identifier: MIT
// The guard band, on the recorder: a segment inside it is sent with exactly
// the vertices it always had, one reaching beyond it is cut to it along its
// own line, and no line of any layer (polygons, preview, comb) is sent with
// a vertex beyond it, zoomed or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "editor/ViewMap.h"
#include "render/GlApi.h"
#include "render/Preview.h"
#include "render/Scene.h"
#include "render/SegmentClip.h"
#include "support/RecordingGl.h"
#include "support/ViewFixture.h"

namespace {

using Op = GlCall::Op;

struct Line {
    float x0, y0, x1, y1;
};

class GuardBandTest : public ViewFixture {
  protected:
    RecordingGl gl;
    GuardBandTest() {
        view.State().m_bShowGrid = false;
        view.State().m_bShowMarkers = false;
        Resize(500, 400);
    }
    void Resize(int w, int h) {
        OnSize(gl, view, w, h);
        gl.calls.clear();
    }
    double Hw() const { return view.State().m_halfWidth; }
    double Hh() const { return view.State().m_halfHeight; }
    float X(double x) const { return static_cast<float>((x - Hw()) / Hw()); }
    float Y(double y) const { return static_cast<float>((Hh() - y) / Hh()); }
    // The canvas pixels of a sent vertex, in double.
    double PixelX(float x) const { return (static_cast<double>(x) + 1.0) * Hw(); }
    double PixelY(float y) const { return (1.0 - static_cast<double>(y)) * Hh(); }

    // Every line sent in a lines batch in the colour `colour` (any colour
    // when null), in order.
    std::vector<Line> Lines(const float* colour = nullptr) {
        gl.calls.clear();
        OnDraw(gl, session.Scene());
        std::vector<Line> out;
        bool lines = false, wanted = colour == nullptr;
        std::vector<float> v;
        for (const GlCall& c : gl.calls) {
            if (c.op == Op::Color3f)
                wanted = colour == nullptr ||
                         (c.f[0] == colour[0] && c.f[1] == colour[1] && c.f[2] == colour[2]);
            else if (c.op == Op::Begin)
                lines = c.mode == kGlLines;
            else if (c.op == Op::End)
                lines = false;
            else if (c.op == Op::Vertex2f && lines && wanted)
                v.insert(v.end(), {c.f[0], c.f[1]});
        }
        EXPECT_EQ(v.size() % 4, 0u);
        for (std::size_t k = 0; k + 3 < v.size(); k += 4)
            out.push_back({v[k], v[k + 1], v[k + 2], v[k + 3]});
        return out;
    }

    // Distance in canvas pixels of the sent vertex (x, y) from the line
    // through a and b.
    double OffLine(float x, float y, CurvePoint a, CurvePoint b) const {
        const double dx = b.x - a.x, dy = b.y - a.y;
        return std::abs((PixelX(x) - a.x) * dy - (PixelY(y) - a.y) * dx) / std::hypot(dx, dy);
    }
};

constexpr float kGreen[] = {0.5f, 1.0f, 0.5f};

TEST_F(GuardBandTest, SegmentsInsideTheBandKeepTheirVerticesBitForBit) {
    // The band of a 500 x 400 canvas: half the canvas beyond each edge,
    // x -250 .. 750, y -200 .. 600; its edges count as inside.
    const std::vector<CurvePoint> pts = {Pt(250.3, 200.7), Pt(-250, -200),    Pt(750, 600),
                                         Pt(-250, 600),    Pt(749.9, -199.9), Pt(1.0 / 3, 0.1)};
    SetPoints(pts);
    const std::vector<Line> lines = Lines(kGreen);
    ASSERT_EQ(lines.size(), pts.size() - 1);
    for (std::size_t i = 1; i < pts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i - 1].x0, X(pts[i - 1].x));
        EXPECT_EQ(lines[i - 1].y0, Y(pts[i - 1].y));
        EXPECT_EQ(lines[i - 1].x1, X(pts[i].x));
        EXPECT_EQ(lines[i - 1].y1, Y(pts[i].y));
    }
    // A small canvas's band reaches 64 pixels beyond it.
    Resize(40, 30);
    SetPoints({Pt(20, 15), Pt(104, -64), Pt(-64, 94)});
    const std::vector<Line> small = Lines(kGreen);
    ASSERT_EQ(small.size(), 2u);
    EXPECT_EQ(small[0].x1, X(104));
    EXPECT_EQ(small[0].y1, Y(-64));
    EXPECT_EQ(small[1].x1, X(-64));
    EXPECT_EQ(small[1].y1, Y(94));
}

TEST_F(GuardBandTest, SegmentsBeyondTheBandAreCutToItAlongTheirLine) {
    // From the canvas out past each edge and past a corner, through the
    // canvas between two far ends, just past an edge, and wholly beyond the
    // band on one side (nothing to send).
    const CurvePoint near{250.25, 200.5, false};
    const std::vector<CurvePoint> pts = {
        near, Pt(4e9, 200.5 + 3e6), near,           Pt(-7.5e12, 1e12),
        near, Pt(260, 1e15),        Pt(240, -1e15), Pt(std::nextafter(750.0, 1e9), 300),
        near, Pt(-1e7, -2e7),       Pt(-3e7, -1e7)};
    SetPoints(pts);
    const std::vector<Line> lines = Lines(kGreen);
    // The last segment lies wholly beyond the band: it is not sent.
    ASSERT_EQ(lines.size(), pts.size() - 2);
    const GuardBand band(PixelToGl{Hw(), Hh()});
    // A thousandth of a pixel, or the rounding of coordinates as large as
    // the segment's (at 1e15 the points themselves are only known to an
    // eighth of a pixel).
    const auto tolerance = [](CurvePoint a, CurvePoint b) {
        const double most = std::max({std::abs(a.x), std::abs(a.y), std::abs(b.x), std::abs(b.y)});
        return 1e-3 + 4 * std::numeric_limits<double>::epsilon() * most;
    };
    const auto onEdge = [&](float x, float y, double tol) {
        const double px = PixelX(x), py = PixelY(y);
        return (std::abs(px - band.box.x0) < tol || std::abs(px - band.box.x1) < tol ||
                std::abs(py - band.box.y0) < tol || std::abs(py - band.box.y1) < tol) &&
               px > band.box.x0 - tol && px < band.box.x1 + tol && py > band.box.y0 - tol &&
               py < band.box.y1 + tol;
    };
    for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
        SCOPED_TRACE(i);
        const Line& l = lines[i - 1];
        const CurvePoint a = pts[i - 1], b = pts[i];
        const double tol = tolerance(a, b);
        // Each end is the point's own vertex where the point is inside the
        // band, else a point of the band's edge; both lie on the segment's
        // line within the float rounding of a vertex (2^-24 of 2 GL units:
        // about 1e-4 pixel here) and the tolerance.
        if (band.box.Contains(a.x, a.y)) {
            EXPECT_EQ(l.x0, X(a.x));
            EXPECT_EQ(l.y0, Y(a.y));
        } else {
            EXPECT_TRUE(onEdge(l.x0, l.y0, tol)) << PixelX(l.x0) << ", " << PixelY(l.y0);
        }
        if (band.box.Contains(b.x, b.y)) {
            EXPECT_EQ(l.x1, X(b.x));
            EXPECT_EQ(l.y1, Y(b.y));
        } else {
            EXPECT_TRUE(onEdge(l.x1, l.y1, tol)) << PixelX(l.x1) << ", " << PixelY(l.y1);
        }
        EXPECT_LT(OffLine(l.x0, l.y0, a, b), tol);
        EXPECT_LT(OffLine(l.x1, l.y1, a, b), tol);
    }
}

TEST_F(GuardBandTest, CoordinatesThatAreNotFiniteAreSentAsBefore) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    SetPoints({Pt(100, 100), Pt(nan, 100), Pt(1e9, inf)});
    const std::vector<Line> lines = Lines(kGreen);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].x0, X(100));
    EXPECT_TRUE(std::isnan(lines[0].x1));
    EXPECT_TRUE(std::isnan(lines[1].x0));
    EXPECT_EQ(lines[1].x1, X(1e9));
    EXPECT_EQ(lines[1].y1, Y(inf));
}

TEST_F(GuardBandTest, NoLayerSendsALineBeyondTheBandUnderAnyZoom) {
    // A walk of long whole-number and fractional steps, its previous
    // polygon, a preview and a comb, at zooms up to 4096 about points of
    // the walk, each put at the canvas's middle: every line of every layer
    // stays inside the band (its edge within float rounding), and some
    // lines are sent at every zoom.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> step(-400, 400);
    std::uniform_real_distribution<double> frac(0.0, 1.0);
    std::vector<CurvePoint> pts;
    double x = 250, y = 200;
    for (int i = 0; i < 60; ++i) {
        x += step(rng) + (i % 2 ? frac(rng) : 0.0);
        y += step(rng) + (i % 3 ? frac(rng) : 0.0);
        pts.push_back(Pt(x, y));
    }
    SetPoints(pts);
    SetPrevious(pts);
    view.State().m_bShowPrevious = true;
    SetPreview(view, session.sides, SCHEME_SP4, 2);
    SetComb(view, session.sides, true);
    const float lx = 2.0f * (1.0f + 1e-6f), ly = lx;
    for (const double zoom : {1.0, 16.0, 4096.0}) {
        for (int anchor = 0; anchor < 60; anchor += 7) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << " about point " << anchor);
            // The point at the canvas's middle.
            const CurvePoint c = pts[static_cast<std::size_t>(anchor)];
            view.SetViewMap({zoom, 250 - c.x * zoom, 200 - c.y * zoom});
            const std::vector<Line> lines = Lines();
            ASSERT_FALSE(lines.empty());
            for (const Line& l : lines)
                ASSERT_TRUE(std::abs(l.x0) <= lx && std::abs(l.x1) <= lx && std::abs(l.y0) <= ly &&
                            std::abs(l.y1) <= ly)
                    << l.x0 << ", " << l.y0 << " - " << l.x1 << ", " << l.y1;
        }
    }
}

} // namespace
