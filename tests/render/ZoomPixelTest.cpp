// SPDX-License-Identifier: MIT
// Drawing under zoom on the real Mesa GL: with the grid off, a polygon P
// shown at zoom 2, 4 or 8 about the origin gives exactly the pixels of the
// polygon 2P, 4P or 8P at 100 % (doubling is exact), for both back-ends; and
// a whole pan gives the pixels of the moved polygon.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "render/BatchedGl.h"
#include "render/ImmediateGl.h"
#include "render/offscreen/OffscreenGl.h"
#include "support/RecordingHost.h"
#include "support/ViewFixture.h"

namespace {

// Builds the same polygon twice from one fixed seed, draws one copy under a zoomed and panned view
// map and the other with its points already moved through that map, then compares the two images
// pixel by pixel. The suite shares one offscreen GL context, created before the first test; each
// case makes its own back-end and draws both views through it. Fill must run before the map is
// set, because it writes the model's points directly.
constexpr int kW = 500, kH = 400;

struct ZoomPixelCase {
    double zoom;
    double panX, panY;
    bool batched;
    bool markers;
};

std::string Name(const ::testing::TestParamInfo<ZoomPixelCase>& p) {
    const ZoomPixelCase& c = p.param;
    return "Zoom" + std::to_string(static_cast<int>(c.zoom)) +
           (c.panX != 0 || c.panY != 0 ? "Panned" : "") + (c.batched ? "Batched" : "Immediate") +
           (c.markers ? "Markers" : "Dots");
}

// A walk of whole and half units near the origin, some static, whose last
// points leave the canvas at the larger zooms; and a previous polygon.
void Fill(CQuorvView& v, const ViewMap& m) {
    std::mt19937 rng(24);
    std::uniform_int_distribution<int> step(-6, 6);
    double x = 20, y = 20;
    int n = 0;
    for (; n < 120; ++n) {
        // Steps are multiples of 0.5, which binary floating point holds exactly, so scaling by a
        // power of two adds no rounding.
        x = std::clamp(x + step(rng) * 0.5, 2.0, 48.0);
        y = std::clamp(y + step(rng) * 0.5, 2.0, 44.0);
        v.Model().m_points[static_cast<std::size_t>(n)] = {x, y, n % 7 == 3};
    }
    // Without a pan, x = 90 lands on 180 at zoom 2, 360 at zoom 4 and 720 at zoom 8, past the
    // 500-pixel width.
    v.Model().m_points[static_cast<std::size_t>(n++)] = {90, 30, false};
    v.Model().m_points[static_cast<std::size_t>(n++)] = {95, 70, false};
    v.Model().m_points[static_cast<std::size_t>(n++)] = v.Model().m_points[0]; // closed
    v.Model().m_nPoints = n;
    for (int i = 0; i < 40; ++i)
        v.Model().m_prevPoints[static_cast<std::size_t>(i)] = {4.0 + i, 30 + (i % 5) * 1.5, false};
    v.Model().m_nPrevPoints = 40;
    // Mapped last and in place, so the closing copy still equals the first point after the move.
    for (int i = 0; i < v.Model().m_nPoints; ++i)
        v.Model().m_points[static_cast<std::size_t>(i)] = m.ToScreen(v.Model().m_points[i]);
    for (int i = 0; i < v.Model().m_nPrevPoints; ++i)
        v.Model().m_prevPoints[static_cast<std::size_t>(i)] = m.ToScreen(v.Model().m_prevPoints[i]);
}

class ZoomPixelTest : public ::testing::TestWithParam<ZoomPixelCase> {
  protected:
    static std::unique_ptr<OffscreenGl> s_gl;
    static std::string s_error;
    static void SetUpTestSuite() {
        // Set before the context is created, so that Mesa's software rasteriser can see it; the
        // final 0 keeps a value already in the environment.
        setenv("LP_NUM_THREADS", "4", 0);
        // The reason is kept because each test prints it when no context could be made.
        s_error = OffscreenGl::Create(s_gl).reason;
    }
    static void TearDownTestSuite() { s_gl.reset(); }

    static std::unique_ptr<GlApi> Backend(bool batched) {
        if (!batched)
            return std::make_unique<ImmediateGl>();
        auto gl = std::make_unique<BatchedGl>();
        gl->SetCulling(CullMode::On);
        return gl;
    }
};
std::unique_ptr<OffscreenGl> ZoomPixelTest::s_gl;
std::string ZoomPixelTest::s_error;

TEST_P(ZoomPixelTest, ZoomedPolygonIsTheScaledPolygonAtActualSize) {
    ASSERT_NE(s_gl, nullptr) << s_error;
    const ZoomPixelCase& c = GetParam();
    const ViewMap map{c.zoom, c.panX, c.panY};
    RecordingHost host;
    CQuorvView zoomed(host), scaled(host);
    Fill(zoomed, {});
    Fill(scaled, map);
    for (CQuorvView* v : {&zoomed, &scaled}) {
        v->State().m_bShowGrid = false;
        v->State().m_bShowMarkers = c.markers;
    }
    zoomed.SetViewMap(map);
    // The comparison means something only if the view took the map unchanged.
    ASSERT_EQ(zoomed.Map(), map);
    const auto gl = Backend(c.batched);
    const auto a = s_gl->Render(zoomed, kW, kH, *gl);
    const auto b = s_gl->Render(scaled, kW, kH, *gl);
    ASSERT_TRUE(a && b);
    long long differing = 0, lit = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // The postfix increment counts each differing pixel, while the position is noted just
            // for the first in row order.
            if (!(a->At(x, y) == b->At(x, y)) && differing++ == 0) {
                firstX = x;
                firstY = y;
            }
            const Rgba p = b->At(x, y);
            lit += (p.r | p.g | p.b) != 0;
        }
    EXPECT_EQ(differing, 0) << "first difference at (" << firstX << ", " << firstY << ")";
    // Two blank images would also be equal, so enough pixels must be lit.
    EXPECT_GT(lit, 300);
}

INSTANTIATE_TEST_SUITE_P(
    Zooms, ZoomPixelTest,
    ::testing::Values(ZoomPixelCase{2, 0, 0, false, true}, ZoomPixelCase{2, 0, 0, true, true},
                      ZoomPixelCase{4, 0, 0, false, true}, ZoomPixelCase{4, 0, 0, true, true},
                      ZoomPixelCase{8, 0, 0, false, true}, ZoomPixelCase{8, 0, 0, true, true},
                      ZoomPixelCase{8, 0, 0, true, false}, ZoomPixelCase{4, 0, 0, false, false},
                      ZoomPixelCase{1, 37, -12, true, true}, ZoomPixelCase{4, -90, 25, true, true},
                      ZoomPixelCase{4, -90, 25, false, true}),
    Name);

} // namespace
