// SPDX-License-Identifier: MIT
// The scene's call sequence, checked on the recorder: order, colours and the
// exact single-precision values of every vertex.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "render/Scene.h"
#include "support/RecordingGl.h"
#include "support/ViewFixture.h"

namespace {

using Op = GlCall::Op;

float Bits(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}
const float kTenth = Bits(0x3DCCCCCD);
const float kGrey = Bits(0x3E99999A);

struct Colour {
    float r, g, b;
    bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& os, const Colour& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
const Colour kYellow{1, 1, kTenth}, kBlue{kTenth, kTenth, 1}, kRed{1, kTenth, kTenth},
    kWhite{1, 1, 1}, kGreen{0.5f, 1, 0.5f}, kGreyC{kGrey, kGrey, kGrey},
    kGridC{kTenth, kTenth, kTenth};

// One drawn thing: a Begin/End batch or a rectangle, with the colour in force.
struct Prim {
    unsigned mode; // kGlPoints, kGlLines, or kRect
    Colour colour;
    std::vector<float> v; // x, y pairs (the rectangle: x1, y1, x2, y2)
};
constexpr unsigned kRect = 0xFFFF;

// Replays the calls into primitives; every call must be well formed.
std::vector<Prim> Primitives(const std::vector<GlCall>& calls) {
    std::vector<Prim> out;
    Colour c{1, 1, 1};
    bool inBatch = false;
    for (const GlCall& k : calls) {
        switch (k.op) {
        case Op::Color3f:
            EXPECT_FALSE(inBatch);
            c = {k.f[0], k.f[1], k.f[2]};
            break;
        case Op::Begin:
            EXPECT_FALSE(inBatch);
            inBatch = true;
            out.push_back({k.mode, c, {}});
            break;
        case Op::End:
            EXPECT_TRUE(inBatch);
            inBatch = false;
            break;
        case Op::Vertex2f:
            EXPECT_TRUE(inBatch);
            out.back().v.push_back(k.f[0]);
            out.back().v.push_back(k.f[1]);
            break;
        case Op::Rectf:
            EXPECT_FALSE(inBatch);
            out.push_back({kRect, c, {k.f[0], k.f[1], k.f[2], k.f[3]}});
            break;
        default:
            EXPECT_FALSE(inBatch);
            break;
        }
    }
    EXPECT_FALSE(inBatch);
    return out;
}

class SceneTest : public ViewFixture {
  protected:
    RecordingGl gl;
    SceneTest() {
        view.State().m_bShowGrid = false;
        Resize(500, 400);
    }
    void Resize(int w, int h) {
        OnSize(gl, view, w, h);
        gl.calls.clear();
    }
    // Draws and returns the primitives between the clear and the flush.
    std::vector<Prim> Draw() {
        gl.calls.clear();
        OnDraw(gl, session.Scene());
        EXPECT_GE(gl.calls.size(), 2u);
        EXPECT_EQ(gl.calls.front(), GlCall::Clear(kGlColorBufferBit | kGlDepthBufferBit));
        EXPECT_EQ(gl.calls.back(), GlCall::Flush());
        return Primitives(gl.calls);
    }
    float X(double x) const {
        return static_cast<float>((x - view.State().m_halfWidth) / view.State().m_halfWidth);
    }
    float Y(double y) const {
        return static_cast<float>((view.State().m_halfHeight - y) / view.State().m_halfHeight);
    }
    // The marker colours of the current points, in drawing order.
    static std::vector<Colour> RectColours(const std::vector<Prim>& prims) {
        std::vector<Colour> out;
        for (const Prim& p : prims)
            if (p.mode == kRect)
                out.push_back(p.colour);
        return out;
    }
};

TEST_F(SceneTest, OnSizeSetsIdentityViewportAndHalfSizes) {
    OnSize(gl, view, 501, 37);
    ASSERT_EQ(gl.calls.size(), 2u);
    EXPECT_EQ(gl.calls[0], GlCall::LoadIdentity());
    EXPECT_EQ(gl.calls[1], GlCall::Viewport(0, 0, 501, 37));
    EXPECT_EQ(view.State().m_halfWidth, 250.5f);
    EXPECT_EQ(view.State().m_halfHeight, 18.5f);
}

TEST_F(SceneTest, ZeroAreaCanvasDrawsNothing) {
    SetPoints({Pt(10, 10), Pt(20, 20)});
    SetPrevious({Pt(1, 1), Pt(5, 5)});
    view.State().m_bShowGrid = true;
    for (auto [w, h] : {std::pair{0, 300}, {300, 0}, {0, 0}}) {
        Resize(w, h);
        OnDraw(gl, session.Scene());
        EXPECT_TRUE(gl.calls.empty()) << w << " x " << h;
    }
}

TEST_F(SceneTest, NoPointsGivesClearAndFlushOnly) {
    OnDraw(gl, session.Scene());
    ASSERT_EQ(gl.calls.size(), 2u);
}

TEST_F(SceneTest, GridBoundIsTwiceTheTruncatedHalfSize) {
    view.State().m_bShowGrid = true;
    for (int w : {500, 501}) {
        Resize(w, 95);
        const auto prims = Draw();
        ASSERT_EQ(prims.size(), 1u);
        const Prim& g = prims[0];
        EXPECT_EQ(g.mode, kGlLines);
        EXPECT_EQ(g.colour, kGridC);
        // 50 vertical lines (columns 0 .. 490) then 10 horizontal (rows 0 .. 90,
        // 95 truncating to a bound of 94).
        ASSERT_EQ(g.v.size(), (50u + 10u) * 4u) << "width " << w;
        for (int k = 0; k < 50; ++k) {
            const float x = X(10.0 * k);
            const std::vector<float> line(g.v.begin() + 4 * k, g.v.begin() + 4 * k + 4);
            EXPECT_EQ(line, (std::vector<float>{x, -1, x, 1})) << "width " << w << " line " << k;
        }
        EXPECT_EQ(g.v[0], -1.0f);
        for (int k = 0; k < 10; ++k) {
            const float y = Y(10.0 * k);
            const std::vector<float> line(g.v.begin() + 200 + 4 * k, g.v.begin() + 204 + 4 * k);
            EXPECT_EQ(line, (std::vector<float>{-1, y, 1, y}))
                << "width " << w << " row line " << k;
        }
    }
}

TEST_F(SceneTest, OnePointIsAYellowSquareAndCircle) {
    SetPoints({Pt(40, 60)});
    const auto prims = Draw();
    ASSERT_EQ(prims.size(), 2u);
    EXPECT_EQ(prims[0].mode, kRect);
    EXPECT_EQ(prims[0].colour, kYellow);
    EXPECT_EQ(prims[1].mode, kGlLines);
    EXPECT_EQ(prims[1].colour, kYellow);
    EXPECT_EQ(prims[1].v.size(), 14u * 4u);
}

TEST_F(SceneTest, SegmentComesBetweenTheMarkersItJoins) {
    SetPoints({Pt(40, 60), Pt(140, 90)});
    const auto prims = Draw();
    ASSERT_EQ(prims.size(), 5u);
    const unsigned modes[] = {kRect, kGlLines, kGlLines, kRect, kGlLines};
    const Colour colours[] = {kYellow, kYellow, kGreen, kBlue, kBlue};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(prims[k].mode, modes[k]) << k;
        EXPECT_EQ(prims[k].colour, colours[k]) << k;
    }
    EXPECT_EQ(prims[2].v, (std::vector<float>{X(40), Y(60), X(140), Y(90)}));
}

TEST_F(SceneTest, MarkerColoursCompareCoordinatesWithFirstAndLast) {
    struct Case {
        const char* name;
        std::vector<CurvePoint> pts;
        std::vector<Colour> colours;
    };
    const Case cases[] = {
        {"closed", {Pt(0, 0), Pt(50, 0), Pt(50, 50), Pt(0, 0)}, {kYellow, kRed, kRed, kYellow}},
        {"copies of first and last inside",
         {Pt(10, 10), Pt(30, 30), Pt(10, 10), Pt(30, 30), Pt(60, 5)},
         {kYellow, kRed, kYellow, kRed, kBlue}},
        {"copy of last inside",
         {Pt(1, 1), Pt(9, 9), Pt(2, 2), Pt(9, 9)},
         {kYellow, kBlue, kRed, kBlue}},
        {"static first, last and middle",
         {Pt(1, 1, true), Pt(5, 5, true), Pt(7, 7, false), Pt(9, 9, true)},
         {kWhite, kWhite, kRed, kWhite}},
        {"last bit differs", {Pt(3, 4), Pt(std::nextafter(3.0, 4.0), 4)}, {kYellow, kBlue}},
    };
    for (const Case& c : cases) {
        SetPoints(c.pts);
        EXPECT_EQ(RectColours(Draw()), c.colours) << c.name;
    }
}

TEST_F(SceneTest, StaticPointSetsItsColourThenWhite) {
    SetPoints({Pt(5, 5, true), Pt(8, 8)});
    Draw();
    // Clear, colour, colour, rectangle: the plain colour is set, then white.
    ASSERT_GE(gl.calls.size(), 4u);
    EXPECT_EQ(gl.calls[1], GlCall::Color(1, 1, kTenth));
    EXPECT_EQ(gl.calls[2], GlCall::Color(1, 1, 1));
    EXPECT_EQ(gl.calls[3].op, Op::Rectf);
}

TEST_F(SceneTest, MarkersOffGivesOneBluePointPerVertex) {
    view.State().m_bShowMarkers = false;
    SetPoints({Pt(10, 10), Pt(20, 30, true), Pt(10, 10)});
    const auto prims = Draw();
    ASSERT_EQ(prims.size(), 5u);
    const unsigned modes[] = {kGlPoints, kGlLines, kGlPoints, kGlLines, kGlPoints};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(prims[k].mode, modes[k]) << k;
        EXPECT_EQ(prims[k].colour, modes[k] == kGlPoints ? kBlue : kGreen) << k;
    }
    EXPECT_EQ(prims[2].v, (std::vector<float>{X(20), Y(30)}));
}

TEST_F(SceneTest, PreviousPolygonSegmentsAndDotsWithoutTheFirst) {
    view.State().m_bShowMarkers = false;
    SetPrevious({Pt(7, 9)});
    EXPECT_TRUE(Draw().empty());

    SetPrevious({Pt(7, 9), Pt(70.5, 90.25), Pt(3, 4)});
    auto prims = Draw();
    ASSERT_EQ(prims.size(), 4u);
    EXPECT_EQ(prims[0].mode, kGlLines);
    EXPECT_EQ(prims[0].colour, kGreyC);
    EXPECT_EQ(prims[0].v, (std::vector<float>{X(7), Y(9), X(70.5), Y(90.25)}));
    EXPECT_EQ(prims[1].mode, kGlPoints);
    EXPECT_EQ(prims[1].colour, kWhite);
    EXPECT_EQ(prims[1].v, (std::vector<float>{X(70.5), Y(90.25)}));
    EXPECT_EQ(prims[3].v, (std::vector<float>{X(3), Y(4)}));

    // Drawn before the current polygon, and not at all when switched off.
    SetPoints({Pt(1, 1)});
    prims = Draw();
    ASSERT_EQ(prims.size(), 5u);
    EXPECT_EQ(prims[4].colour, kBlue);
    view.State().m_bShowPrevious = false;
    EXPECT_EQ(Draw().size(), 1u);
}

TEST_F(SceneTest, SquareOnExactPositionCircleOnTruncatedPixel) {
    SetPoints({Pt(100.7, 50.2)});
    const auto prims = Draw();
    ASSERT_EQ(prims.size(), 2u);
    const float px = X(100.7), py = Y(50.2);
    const float bw = static_cast<float>(1.0 / 250.0), bh = static_cast<float>(1.0 / 200.0);
    EXPECT_EQ(prims[0].v, (std::vector<float>{px - bw, py - bh, px + bw, py + bh}));

    // Fourteen segments: lower and upper half column by column around
    // (100, 50), through heights 0, sqrt 5, sqrt 8, 3, sqrt 8, sqrt 5, 0.
    const std::vector<float>& v = prims[1].v;
    ASSERT_EQ(v.size(), 56u);
    const double h[] = {0, std::sqrt(5.0), std::sqrt(8.0), 3, std::sqrt(8.0), std::sqrt(5.0), 0};
    for (int k = 0; k < 7; ++k) {
        const double xPrev = 97 + (k == 0 ? 0 : k - 1), x = 97 + k;
        const double yPrev = 50 + (k == 0 ? 0 : h[k - 1]), y = 50 + h[k];
        const std::vector<float> seg(v.begin() + 8 * k, v.begin() + 8 * k + 8);
        EXPECT_EQ(seg, (std::vector<float>{X(xPrev), Y(yPrev), X(x), Y(y), X(xPrev), Y(100 - yPrev),
                                           X(x), Y(100 - y)}))
            << "column " << k;
    }
}

TEST_F(SceneTest, LeavesOutWhatLaterPrimitivesCoverWhenTheBackEndCulls) {
    // A back-end that asks for the culling pass on every frame, on a 500 x
    // 400 viewport.
    struct Culling : RecordingGl {
        int asked = 0;
        std::optional<CullViewport> CullingViewport() override {
            ++asked;
            CullViewport v{0, 0, 500, 400};
            v.always = true;
            return v;
        }
    } culling;
    OnSize(culling, view, 500, 400);
    // Points 0 to 2 lie in one 2 x 2 pixel block around the pixel (10, 10):
    // point 2's square covers the squares before it and the segments within
    // the block, and its circle, around the same pixel, the circles before.
    SetPoints({Pt(10, 10), Pt(10.2, 10.1), Pt(10.4, 10.3), Pt(40, 40)});
    culling.calls.clear();
    OnDraw(culling, session.Scene());
    EXPECT_EQ(culling.asked, 1);
    const auto prims = Primitives(culling.calls);
    // Point 2: square and circle; point 3: the segment into it, square and
    // circle.
    ASSERT_EQ(prims.size(), 5u);
    const unsigned modes[] = {kRect, kGlLines, kGlLines, kRect, kGlLines};
    const Colour colours[] = {kRed, kRed, kGreen, kBlue, kBlue};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(prims[k].mode, modes[k]) << k;
        EXPECT_EQ(prims[k].colour, colours[k]) << k;
    }
    // Point 2's circle without the segments the line into point 3 covers.
    EXPECT_GT(prims[1].v.size(), 0u);
    EXPECT_LT(prims[1].v.size(), 56u);
    EXPECT_EQ(prims[2].v.size(), 4u);

    // Markers off: the first three points fall in one pixel.
    view.State().m_bShowMarkers = false;
    SetPoints({Pt(10.5, 10.5), Pt(10.6, 10.6), Pt(10.7, 10.7), Pt(40.5, 40.5)});
    culling.calls.clear();
    OnDraw(culling, session.Scene());
    const auto off = Primitives(culling.calls);
    // Points 0 and 1 share point 2's pixel: their dots and the segments
    // into 1 and 2 are covered; point 2's dot, the segment into 3 and its
    // dot are drawn.
    ASSERT_EQ(off.size(), 3u);
    const unsigned offModes[] = {kGlPoints, kGlLines, kGlPoints};
    const Colour offColours[] = {kBlue, kGreen, kBlue};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(off[k].mode, offModes[k]) << k;
        EXPECT_EQ(off[k].colour, offColours[k]) << k;
    }

    // The same scene through a back-end that does not ask: everything.
    RecordingGl plain;
    OnSize(plain, view, 500, 400);
    plain.calls.clear();
    OnDraw(plain, session.Scene());
    EXPECT_EQ(Primitives(plain.calls).size(), 7u);
}

TEST_F(SceneTest, DrawCircleWithNegativeRadiusIsAnEmptyBatch) {
    DrawCircle(gl, view, 10, 10, -1.0);
    EXPECT_EQ(gl.calls, (std::vector<GlCall>{GlCall::Begin(kGlLines), GlCall::End()}));
}

} // namespace
