// SPDX-License-Identifier: MIT
// The scene's calls under zoom, on the recorder: the grid stays 10 canvas
// units apart and is left out below 4 screen pixels, marker colours follow
// the canvas coordinates, and units off the canvas are not drawn.
#include <gtest/gtest.h>

#include <vector>

#include "render/GlApi.h"
#include "render/Scene.h"
#include "support/RecordingGl.h"
#include "support/ViewFixture.h"

namespace {

using Op = GlCall::Op;

class ZoomSceneTest : public ViewFixture {
  protected:
    RecordingGl gl;
    ZoomSceneTest() {
        OnSize(gl, view, 100, 80);
        view.State().m_bShowGrid = false;
        gl.calls.clear();
    }
    std::vector<GlCall> Draw() {
        gl.calls.clear();
        OnDraw(gl, session.Scene());
        return gl.calls;
    }
    float X(double x) const {
        return static_cast<float>((x - view.State().m_halfWidth) / view.State().m_halfWidth);
    }
    float Y(double y) const {
        return static_cast<float>((view.State().m_halfHeight - y) / view.State().m_halfHeight);
    }
    // The vertices of the first lines batch drawn in the grid's colour.
    std::vector<float> GridVertices() {
        const float tenth = 0.1f;
        const std::vector<GlCall> calls = Draw();
        std::vector<float> v;
        for (std::size_t k = 0; k + 1 < calls.size(); ++k) {
            if (!(calls[k] == GlCall::Color(tenth, tenth, tenth)) ||
                !(calls[k + 1] == GlCall::Begin(kGlLines)))
                continue;
            for (std::size_t j = k + 2; j < calls.size() && calls[j].op == Op::Vertex2f; ++j) {
                v.push_back(calls[j].f[0]);
                v.push_back(calls[j].f[1]);
            }
            break;
        }
        return v;
    }
};

TEST_F(ZoomSceneTest, GridStaysTenCanvasUnitsApart) {
    view.State().m_bShowGrid = true;
    view.SetViewMap({2, 5, -3});
    // Columns 5, 25, 45, 65, 85 and rows 17, 37, 57, 77 of the 100 x 80 canvas.
    std::vector<float> expected;
    for (double x : {5, 25, 45, 65, 85})
        expected.insert(expected.end(), {X(x), -1, X(x), 1});
    for (double y : {17, 37, 57, 77})
        expected.insert(expected.end(), {-1, Y(y), 1, Y(y)});
    EXPECT_EQ(GridVertices(), expected);
}

TEST_F(ZoomSceneTest, GridIsLeftOutBelowFourScreenPixels) {
    view.State().m_bShowGrid = true;
    const struct {
        double zoom;
        std::size_t lines; // vertical and horizontal
    } cases[] = {{0.25, 0}, {0.375, 0}, {0.4, 25 + 20}, {0.5, 20 + 16}};
    for (const auto& c : cases) {
        view.SetViewMap({c.zoom, 0, 0});
        EXPECT_EQ(GridVertices().size(), c.lines * 4) << "zoom " << c.zoom;
    }
}

TEST_F(ZoomSceneTest, MarkerColoursFollowTheCanvasCoordinates) {
    // The middle point differs from the first on the canvas, but not on
    // screen once the pan is added: it stays red.
    SetPoints({Pt(0, 0), Pt(1e-20, 0), Pt(20, 20)});
    view.SetViewMap({2, 10, 10});
    const std::vector<GlCall> calls = Draw();
    std::vector<GlCall> colours; // the colour before each marker square
    GlCall last = GlCall::Clear(0);
    for (const GlCall& c : calls) {
        if (c.op == Op::Color3f)
            last = c;
        else if (c.op == Op::Rectf)
            colours.push_back(last);
    }
    const float tenth = 0.1f;
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_EQ(colours[0], GlCall::Color(1, 1, tenth));
    EXPECT_EQ(colours[1], GlCall::Color(1, tenth, tenth));
    EXPECT_EQ(colours[2], GlCall::Color(tenth, tenth, 1));
}

TEST_F(ZoomSceneTest, UnitsOffTheCanvasAreNotDrawn) {
    // At zoom 4 the canvas shows canvas units 0 .. 25 x 0 .. 20; points 2
    // and 3 lie far to the right: unit 2 (the segment into point 2, with its
    // marker) reaches the canvas, unit 3 does not.
    SetPoints({Pt(5, 5), Pt(10, 10), Pt(200, 10), Pt(300, 10)});
    view.SetViewMap({4, 0, 0});
    long long squares = 0;
    for (const GlCall& c : Draw()) {
        squares += c.op == Op::Rectf;
        if (c.op == Op::Vertex2f) {
            EXPECT_LT(c.f[0], X(1000)) << "a vertex of the unit into point 3";
        }
    }
    EXPECT_EQ(squares, 3);
}

} // namespace
