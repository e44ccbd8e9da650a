// SPDX-License-Identifier: MIT
// The batched back-end against the immediate one on the real Mesa GL: the
// same scene drawn both ways must give the same picture, pixel for pixel.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "render/BatchedGl.h"
#include "render/ImmediateGl.h"
#include "render/RendererFactory.h"
#include "render/Scene.h"
#include "render/offscreen/OffscreenGl.h"
#include "support/RecordingGl.h"
#include "support/ViewFixture.h"
#include "tests/render/Scenes.h"

namespace {

class BatchedPixelTest : public ViewFixture {
  protected:
    static std::unique_ptr<OffscreenGl> s_gl;
    static std::string s_error;
    static void SetUpTestSuite() {
        // Four raster threads at most: with one per core, LeakSanitizer's
        // scan of the threads' dynamic TLS at exit crashes in the sanitizer
        // runtime on this system (Mesa's libraries are loaded at run time).
        setenv("LP_NUM_THREADS", "4", 0);
        s_error = OffscreenGl::Create(s_gl).reason;
    }
    static void TearDownTestSuite() { s_gl.reset(); }

    ImmediateGl immediate;

    // Draws the view at w x h with both back-ends and compares.
    // `depth`: whether the batched back-end's framebuffer has a depth buffer.
    void ExpectSamePixels(const char* scene, int w, int h, BatchedGl& batched, bool depth = true) {
        ASSERT_NE(s_gl, nullptr) << s_error;
        batched.SetCulling(CullMode::On);
        auto a = s_gl->Render(view, session.sides, w, h, immediate);
        auto b = s_gl->Render(view, session.sides, w, h, batched, depth);
        ASSERT_TRUE(a && b) << scene;
        ASSERT_EQ(a->pixels.size(), b->pixels.size());
        long long differing = 0;
        int firstX = -1, firstY = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (!(a->At(x, y) == b->At(x, y)) && differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
        EXPECT_EQ(differing, 0) << scene << ": first difference at (" << firstX << ", " << firstY
                                << ")";
        // The scene must have drawn something beyond the background.
        long long lit = 0;
        for (std::size_t k = 0; k < a->pixels.size(); k += 4)
            lit += (a->pixels[k] | a->pixels[k + 1] | a->pixels[k + 2]) != 0;
        EXPECT_GT(lit, 0) << scene;
    }
    static float NdcX(double x, int w) {
        return static_cast<float>((x - kVertexShift) / (w / 2.0) - 1);
    }
    static float NdcY(double y, int h) {
        return static_cast<float>((y + kVertexShift) / (h / 2.0) - 1);
    }
    // One white line from (ax, ay) to (bx, by) in window coordinates (y up)
    // on a black w x h framebuffer that is bound, drawn immediately.
    RgbaImage DrawWhiteLine(double ax, double ay, double bx, double by, int w, int h) {
        immediate.Viewport(0, 0, w, h);
        immediate.Clear(kGlColorBufferBit);
        immediate.Color3f(1, 1, 1);
        immediate.Begin(kGlLines);
        // Window coordinates to NDC, exactly for these sizes, less the
        // back-end's shift (GL adds it back).
        immediate.Vertex2f(NdcX(ax, w), NdcY(ay, h));
        immediate.Vertex2f(NdcX(bx, w), NdcY(by, h));
        immediate.End();
        return s_gl->Read();
    }
    void ExpectSamePixels(const char* scene, int w, int h) {
        BatchedGl batched;
        ExpectSamePixels(scene, w, h, batched);
    }
};
std::unique_ptr<OffscreenGl> BatchedPixelTest::s_gl;
std::string BatchedPixelTest::s_error;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST_F(BatchedPixelTest, SmallScenesThatStressOrder) {
    struct Case {
        const char* name;
        std::vector<CurvePoint> pts;
        std::vector<CurvePoint> prev;
        int w, h;
        bool markers, grid;
    };
    const Case cases[] = {
        {"overlapping markers",
         {Pt(20, 20), Pt(21, 20), Pt(22, 21), Pt(20, 22), Pt(23, 23), Pt(21, 21)},
         {},
         60,
         50,
         true,
         true},
        {"copies of first and last inside",
         {Pt(30, 30), Pt(40, 30), Pt(50, 40), Pt(30, 30), Pt(45, 35), Pt(50, 40), Pt(30.5, 30),
          Pt(50, 40)},
         {},
         80,
         60,
         true,
         true},
        {"static points",
         {Pt(10, 10, true), Pt(12, 11), Pt(13, 10, true), Pt(11, 12, true), Pt(12, 11)},
         {},
         40,
         30,
         true,
         false},
        {"closed",
         {Pt(10, 10), Pt(50, 12), Pt(30, 40), Pt(10, 10)},
         {Pt(12, 10), Pt(40, 40), Pt(11, 11)},
         64,
         48,
         true,
         true},
        {"fractional and half-pixel",
         {Pt(10.5, 10.5), Pt(11.25, 10.75), Pt(12.5, 12.5), Pt(10.999, 11.001), Pt(-0.5, 5.5),
          Pt(33.5, 0.5)},
         {Pt(0.5, 0.5), Pt(33.5, 24.5), Pt(10.5, 10.5)},
         34,
         25,
         true,
         true},
        {"odd size",
         {Pt(100.7, 50.2), Pt(3, 200), Pt(332, 1), Pt(166.5, 128.5)},
         {Pt(1, 1), Pt(330, 250)},
         333,
         257,
         true,
         true},
        {"markers off",
         {Pt(10, 10), Pt(10.5, 10.5), Pt(11, 10), Pt(10, 10)},
         {Pt(10, 10), Pt(12, 12)},
         30,
         20,
         false,
         true},
        {"grid off", {Pt(5, 5), Pt(25, 15), Pt(5, 5)}, {}, 30, 20, true, false},
        {"outside the canvas",
         {Pt(-20, -20), Pt(-2, 10), Pt(50, 70), Pt(45, 2)},
         {Pt(-5, -5), Pt(60, 60)},
         48,
         36,
         true,
         true},
        {"NaN and infinite coordinates",
         {Pt(30, 30), Pt(kNaN, 20), Pt(20, kNaN), Pt(60, 30), Pt(kInf, 25), Pt(40, -kInf),
          Pt(30, 30)},
         {Pt(kNaN, 5), Pt(10, 10), Pt(-kInf, 40), Pt(50, 40)},
         64,
         48,
         true,
         true},
        {"NaN and infinite coordinates, markers off",
         {Pt(30, 30), Pt(kNaN, 20), Pt(60, 30), Pt(kInf, kInf), Pt(10, 40)},
         {},
         64,
         48,
         false,
         false},
    };
    for (const Case& c : cases) {
        SetPoints(c.pts);
        SetPrevious(c.prev);
        view.State().m_bShowMarkers = c.markers;
        view.State().m_bShowGrid = c.grid;
        ExpectSamePixels(c.name, c.w, c.h);
    }
}

TEST_F(BatchedPixelTest, PreviewAndCombOverThePolygons) {
    struct Case {
        const char* name;
        std::vector<CurvePoint> pts;
        int scheme;
        int levels;
        bool comb, markers, grid;
        int w, h;
    };
    const std::vector<CurvePoint> square = {Pt(40, 30), Pt(160, 35), Pt(150, 120), Pt(45, 110),
                                            Pt(40, 30)};
    const Case cases[] = {
        {"sp4 of a closed polygon, comb", square, SCHEME_SP4, 4, true, true, true, 200, 150},
        {"Butterfly, comb, no grid", square, SCHEME_BUTTERFLY, 3, true, true, false, 200, 150},
        {"sp3 with static points, one level",
         {Pt(20, 20, true), Pt(90, 25), Pt(100, 90, true), Pt(30, 80), Pt(60, 50)},
         SCHEME_SP3,
         1,
         true,
         true,
         true,
         120,
         100},
        {"comb of the current polygon",
         {Pt(10.5, 60.25), Pt(50, 10), Pt(90.75, 70), Pt(110, 20)},
         kPreviewNone,
         4,
         true,
         false,
         true,
         121,
         81},
        {"preview reaching outside the canvas",
         {Pt(-30, 10), Pt(70, -20), Pt(90, 90), Pt(-10, 70), Pt(-30, 10)},
         SCHEME_SP4,
         6,
         true,
         true,
         true,
         80,
         60},
        {"Butterfly refused on an open polygon",
         {Pt(10, 10), Pt(50, 40), Pt(20, 50)},
         SCHEME_BUTTERFLY,
         4,
         true,
         true,
         true,
         64,
         64},
    };
    for (const Case& c : cases) {
        SetPoints(c.pts);
        SetPrevious({Pt(5, 5), Pt(60, 70), Pt(100, 10)});
        session.sides.m_nPreviewScheme = c.scheme;
        session.sides.m_nPreviewLevels = c.levels;
        // Switched on, or fitted again, on this case's polygon.
        session.sides.m_bShowComb = c.comb;
        if (c.comb)
            OnCombFit(view, session.sides);
        view.State().m_bShowMarkers = c.markers;
        view.State().m_bShowGrid = c.grid;
        ExpectSamePixels(c.name, c.w, c.h);
    }
    // A thousand-point walk, its preview of 16,000 points and their comb.
    FillRandomWalk(view.Model().m_points.get(), 1000, 300, 200, 4, 6.0);
    view.Model().m_nPoints = 1000;
    session.sides.m_nPreviewScheme = SCHEME_SP4;
    session.sides.m_nPreviewLevels = 4;
    session.sides.m_bShowComb = true;
    OnCombFit(view, session.sides);
    ASSERT_GT(session.sides.m_dCombFit, 0.0) << "the comb draws no teeth";
    ExpectSamePixels("walk 1000, sp4 4 levels, comb", 300, 200);
}

TEST_F(BatchedPixelTest, DepthClearsAndSmallArraysKeepThePicture) {
    // A cap of a few levels forces many depth-only clears, and tiny arrays
    // many draws, including lines batches split across draws.
    FillRandomWalk(view.Model().m_points.get(), 3000, 120, 90, 7, 3.0, 0.1);
    view.Model().m_nPoints = 3000;
    FillRandomWalk(view.Model().m_prevPoints.get(), 1000, 120, 90, 8, 3.0, 0.0);
    view.Model().m_nPrevPoints = 1000;
    for (auto [chunk, levels] : {std::pair<std::size_t, int>{64, 5}, {6, 2}, {1 << 12, 1}}) {
        BatchedGl batched(chunk, levels);
        ExpectSamePixels("capped", 120, 90, batched);
        EXPECT_GT(batched.DepthWraps(), 0);
        view.State().m_bShowMarkers = !view.State().m_bShowMarkers;
    }
}

TEST_F(BatchedPixelTest, WithoutADepthBufferEveryCallGoesStraightToGl) {
    // No levels to order the batches by: the back-end forwards each call, and
    // a paint must still match, markers on and off, with the culling asked.
    FillRandomWalk(view.Model().m_points.get(), 2000, 120, 90, 5, 3.0, 0.1);
    view.Model().m_nPoints = 2000;
    FillRandomWalk(view.Model().m_prevPoints.get(), 500, 120, 90, 6, 3.0, 0.0);
    view.Model().m_nPrevPoints = 500;
    for (bool markers : {true, false}) {
        view.State().m_bShowMarkers = markers;
        BatchedGl batched;
        ExpectSamePixels(markers ? "no depth, markers" : "no depth, no markers", 120, 90, batched,
                         false);
        EXPECT_EQ(batched.DepthWraps(), 0);
    }
}

TEST_F(BatchedPixelTest, TwentyThousandPointWalkAndDenseCircle) {
    FillRandomWalk(view.Model().m_points.get(), 20'000, 300, 200, 1);
    view.Model().m_nPoints = 20'000;
    FillRandomWalk(view.Model().m_prevPoints.get(), 10'000, 300, 200, 2);
    view.Model().m_nPrevPoints = 10'000;
    ExpectSamePixels("walk 20000", 301, 201);
    FillDenseCircle(view.Model().m_points.get(), 20'000, 150.3, 100.6, 60);
    ExpectSamePixels("circle 20000", 300, 200);
    // Coordinates on a quarter-pixel grid put many square edges exactly on
    // pixel centres, where the covered pixels are left to the rasteriser.
    FillRandomWalk(view.Model().m_points.get(), 3000, 120, 80, 9, 2.0);
    view.Model().m_nPoints = 3000;
    for (int i = 0; i < 3000; ++i) {
        CurvePoint& p = view.Model().m_points[i];
        p.x = std::round(p.x * 4) / 4;
        p.y = std::round(p.y * 4) / 4;
    }
    view.Model().m_nPrevPoints = 0;
    ExpectSamePixels("quarter-pixel walk 3000", 120, 80);
}

TEST_F(BatchedPixelTest, CullingRulesOnAdversarialScenes) {
    // Each scene aims at one rule of the culling: points repeated on one
    // pixel and on pixel edges, long and 45-degree lines over points and
    // markers, lines along and beyond the canvas border, and circles partly
    // covered by later squares and lines. First and last points have their
    // own colours, so that a wrongly hidden marker or segment shows.
    struct Case {
        const char* name;
        std::vector<CurvePoint> pts;
        int w, h;
    };
    std::vector<CurvePoint> repeats;
    for (int k = 0; k < 40; ++k)
        repeats.push_back(Pt(10 + 0.25 * (k % 5), 10 + 0.5 * (k % 3)));
    repeats.push_back(Pt(30, 10));
    repeats.push_back(Pt(10.5, 10.5));
    repeats.push_back(Pt(10.999, 10.001));
    repeats.push_back(Pt(11, 10));
    std::vector<CurvePoint> row; // points on a row, then lines along it
    for (int k = 0; k < 30; ++k)
        row.push_back(Pt(5 + k, 20 + 0.5 * (k % 2)));
    for (double y : {20.0, 20.5, 19.99, 21.0})
        row.insert(row.end(), {Pt(2, y), Pt(40, y)});
    std::vector<CurvePoint> ring; // a circle, then squares and lines across its outline
    ring.push_back(Pt(20, 20));
    for (double x = 14; x <= 26; x += 0.5)
        ring.push_back(Pt(x, 20 + (x - 20) * 0.1));
    for (double a = 0; a < 6.3; a += 0.4)
        ring.push_back(Pt(20 + 3 * std::cos(a), 20 + 3 * std::sin(a)));
    ring.insert(ring.end(), {Pt(10, 17), Pt(30, 17), Pt(20, 8), Pt(20, 32), Pt(21.5, 20)});
    const Case cases[] = {
        {"repeated points", repeats, 40, 30},
        {"lines over a row of points", row, 44, 40},
        {"45 degrees",
         {Pt(5, 5), Pt(35, 35), Pt(5.5, 5), Pt(35.5, 35), Pt(5, 35), Pt(35, 5), Pt(5.25, 5.75),
          Pt(35.25, 35.75), Pt(20, 20), Pt(20.5, 20.5)},
         40,
         40},
        {"along and beyond the border",
         {Pt(0, 0), Pt(59, 0), Pt(59, 39), Pt(0, 39), Pt(0, 0), Pt(-5, 20), Pt(64, 20),
          Pt(0.5, 0.5), Pt(59.5, 0.5), Pt(59.5, 39.5), Pt(0.5, 39.5), Pt(-3, -3), Pt(63, 43),
          Pt(1, 1)},
         60,
         40},
        {"circles partly covered", ring, 41, 41},
    };
    for (const Case& c : cases)
        for (bool markers : {true, false}) {
            SetPoints(c.pts);
            SetPrevious({});
            view.State().m_bShowMarkers = markers;
            view.State().m_bShowGrid = false;
            ExpectSamePixels(
                (std::string(c.name) + (markers ? ", markers" : ", no markers")).c_str(), c.w, c.h);
        }
}

// On a scaled screen the scene is mapped in canvas pixels and drawn into a
// framebuffer of device pixels: dense scenes, whose primitives the
// culling mostly leaves out, at scales where a marker square is 2.5, 3, 3.5
// and 4 device pixels wide.
TEST_F(BatchedPixelTest, DenseScenesOnScaledScreens) {
    ASSERT_NE(s_gl, nullptr) << s_error;
    const auto render = [this](GlApi& gl, int w, int h, double scale) {
        const int dw = static_cast<int>(std::lround(w * scale));
        const int dh = static_cast<int>(std::lround(h * scale));
        EXPECT_TRUE(s_gl->Bind(dw, dh));
        gl.LoadIdentity();
        OnSize(gl, view, w, h);
        gl.Viewport(0, 0, dw, dh);
        OnDraw(gl, session.Scene());
        RgbaImage image = s_gl->Read();
        s_gl->Release();
        return image;
    };
    for (const double scale : {1.25, 1.5, 1.75, 2.0})
        for (std::uint32_t seed = 0; seed < 6; ++seed) {
            const int w = 40 + static_cast<int>(seed % 3), h = 30 + static_cast<int>(seed % 2);
            const int n = 2000 + 500 * static_cast<int>(seed % 3);
            if (seed % 2 == 0)
                FillRandomPoints(view.Model().m_points.get(), n, w, h, seed);
            else
                FillRandomWalk(view.Model().m_points.get(), n, w, h, seed, 0.4, 0.1);
            view.Model().m_nPoints = n;
            view.Model().m_nPrevPoints = 0;
            view.State().m_bShowGrid = seed % 3 == 0;
            for (const bool markers : {true, false}) {
                view.State().m_bShowMarkers = markers;
                BatchedGl batched;
                const RgbaImage a = render(immediate, w, h, scale);
                const RgbaImage b = render(batched, w, h, scale);
                ASSERT_EQ(a.pixels.size(), b.pixels.size());
                long long differing = 0;
                for (std::size_t k = 0; k < a.pixels.size(); ++k)
                    differing += a.pixels[k] != b.pixels[k];
                EXPECT_EQ(differing, 0) << "scale " << scale << ", seed " << seed
                                        << (markers ? ", markers" : ", no markers");
            }
        }
}

// A few points spread wide with markers are not batched: the grid and the
// previous polygon go out batched, the polygon straight after them.
TEST_F(BatchedPixelTest, SparsePolygonDrawnStraightAfterTheBatchedGridAndPrevious) {
    for (std::uint32_t seed = 0; seed < 4; ++seed) {
        FillRandomPoints(view.Model().m_points.get(), 150 + 50 * static_cast<int>(seed), 200, 150,
                         seed);
        view.Model().m_nPoints = 150 + 50 * static_cast<int>(seed);
        FillRandomWalk(view.Model().m_prevPoints.get(), 3000, 200, 150, seed + 7, 1.0);
        view.Model().m_nPrevPoints = 3000;
        view.State().m_bShowPrevious = true;
        view.State().m_bShowGrid = true;
        view.State().m_bShowMarkers = true;
        BatchedGl batched;
        ExpectSamePixels(("seed " + std::to_string(seed)).c_str(), 200, 150, batched);
    }
}

TEST_F(BatchedPixelTest, SeededSmallScenesWithTheirPrimitivesCulled) {
    // Many small random scenes, dense enough that most primitives are left
    // out: points spread over the canvas, and walks on a quarter-pixel grid.
    long long culledSegments = 0, culledDots = 0, circleSegments = 0;
    for (std::uint32_t seed = 0; seed < 24; ++seed) {
        const int w = 40 + static_cast<int>(seed % 3), h = 30 + static_cast<int>(seed % 2);
        const int n = 150 + 40 * static_cast<int>(seed % 5);
        if (seed % 2 == 0) {
            FillRandomPoints(view.Model().m_points.get(), n, w, h, seed);
        } else {
            FillRandomWalk(view.Model().m_points.get(), n, w, h, seed, 1.5, 0.1);
            for (int i = 0; i < n; ++i) {
                view.Model().m_points[i].x = std::round(view.Model().m_points[i].x * 4) / 4;
                view.Model().m_points[i].y = std::round(view.Model().m_points[i].y * 4) / 4;
            }
        }
        view.Model().m_nPoints = n;
        view.Model().m_nPrevPoints = 0;
        view.State().m_bShowGrid = seed % 3 == 0;
        for (bool markers : {true, false}) {
            view.State().m_bShowMarkers = markers;
            BatchedGl batched;
            ExpectSamePixels(("seed " + std::to_string(seed)).c_str(), w, h, batched);
            const CoverCuller::Drawn drawn = CulledScene(session.Scene(), w, h);
            culledSegments += (n - 1) - drawn.segments;
            if (!markers)
                culledDots += n - drawn.dots;
            circleSegments += drawn.circlesInPart;
        }
    }
    // The scenes exercise every rule.
    EXPECT_GT(culledSegments, 1000);
    EXPECT_GT(culledDots, 1000);
    EXPECT_GT(circleSegments, 100);
}

TEST_F(BatchedPixelTest, MillionRandomPointsMarkersOnAndOff) {
    FillRandomPoints(view.Model().m_points.get(), kMaxPoints, 500, 475, 13);
    view.Model().m_nPoints = kMaxPoints;
    view.Model().m_nPrevPoints = 0;
    for (bool markers : {true, false}) {
        view.State().m_bShowMarkers = markers;
        BatchedGl batched;
        ExpectSamePixels(markers ? "random 1000000, markers" : "random 1000000, no markers", 500,
                         475, batched);
        // Later long lines cover nearly all earlier ones.
        EXPECT_LT(CulledScene(session.Scene(), 500, 475).segments, kMaxPoints / 10);
    }
}

TEST_F(BatchedPixelTest, MillionPoints) {
    FillRandomWalk(view.Model().m_points.get(), kMaxPoints, 500, 475, 3);
    view.Model().m_nPoints = kMaxPoints;
    FillDenseCircle(view.Model().m_prevPoints.get(), kMaxPoints, 250, 237, 200);
    view.Model().m_nPrevPoints = kMaxPoints;
    BatchedGl batched;
    ExpectSamePixels("walk and circle, 1000000 each", 500, 475, batched);
    view.State().m_bShowMarkers = false;
    ExpectSamePixels("walk and circle, 1000000 each, no markers", 500, 475, batched);
    view.State().m_bShowMarkers = true;
    FillDenseCircle(view.Model().m_points.get(), kMaxPoints, 250, 237, 200);
    view.Model().m_nPrevPoints = 0;
    ExpectSamePixels("dense circle 1000000", 500, 475, batched);
    FillRandomWalk(view.Model().m_points.get(), kMaxPoints, 500, 475, 3);
    // The second paint of the same size reuses every buffer of the first.
    const std::size_t bytes = batched.ReservedBytes();
    EXPECT_LT(bytes, std::size_t{64} << 20);
    ASSERT_TRUE(s_gl->Render(view, session.sides, 500, 475, batched).has_value());
    EXPECT_EQ(batched.ReservedBytes(), bytes);
}

TEST_F(BatchedPixelTest, ZeroLengthSegmentsProduceNoFragments) {
    // The batched back-end leaves such segments out (every circle starts
    // with two); that is only exact if GL draws nothing for them.
    ASSERT_NE(s_gl, nullptr) << s_error;
    ASSERT_TRUE(s_gl->Bind(64, 48));
    immediate.Viewport(0, 0, 64, 48);
    immediate.LoadIdentity();
    immediate.Clear(kGlColorBufferBit | kGlDepthBufferBit);
    immediate.Color3f(1, 1, 1);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    immediate.Begin(kGlLines);
    for (int k = 0; k < 2000; ++k) {
        // Whole, half and arbitrary pixel positions.
        float x = u(rng), y = u(rng);
        if (k % 3 == 0) {
            x = std::round(x * 32) / 32;
            y = std::round(y * 24) / 24;
        } else if (k % 3 == 1) {
            x = (std::round(x * 32) + 0.5f) / 32;
            y = (std::round(y * 24) + 0.5f) / 24;
        }
        immediate.Vertex2f(x, y);
        immediate.Vertex2f(x, y);
    }
    immediate.End();
    auto litPixels = [](const RgbaImage& img) {
        long long lit = 0;
        for (std::size_t k = 0; k < img.pixels.size(); k += 4)
            lit += (img.pixels[k] | img.pixels[k + 1] | img.pixels[k + 2]) != 0;
        return lit;
    };
    EXPECT_EQ(litPixels(s_gl->Read()), 0);
    // A short segment in the same state does show.
    immediate.Begin(kGlLines);
    immediate.Vertex2f(0.0f, 0.0f);
    immediate.Vertex2f(0.1f, 0.0f);
    immediate.End();
    EXPECT_GT(litPixels(s_gl->Read()), 0);
    s_gl->Release();
}

TEST_F(BatchedPixelTest, LinesLightOnlyPixelsWithinHalfAPixelOfTheirEnds) {
    // The batched back-end leaves out a segment when later squares cover the
    // box of its end points widened by half a pixel; that is only exact if
    // GL lights nothing outside it.
    ASSERT_NE(s_gl, nullptr) << s_error;
    const int w = 64, h = 48;
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> pos(4.0, 44.0), step(-3.0, 3.0);
    int outside = 0, lit = 0;
    for (int k = 0; k < 300; ++k) {
        double ax = pos(rng), ay = pos(rng), bx = ax + step(rng), by = ay + step(rng);
        if (k % 2 == 0) { // half and whole pixels too
            ax = std::round(ax * 2) / 2;
            ay = std::round(ay * 2) / 2;
            bx = std::round(bx * 2) / 2;
            by = std::round(by * 2) / 2;
        }
        ASSERT_TRUE(s_gl->Bind(w, h));
        const RgbaImage img = DrawWhiteLine(ax, ay, bx, by, w, h);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                if (img.At(col, row).r == 0)
                    continue;
                ++lit;
                const double cx = col + 0.5, cy = (h - 1 - row) + 0.5; // GL rows from the bottom
                if (cx < std::min(ax, bx) - 0.5 || cx > std::max(ax, bx) + 0.5 ||
                    cy < std::min(ay, by) - 0.5 || cy > std::max(ay, by) + 0.5)
                    ++outside;
            }
    }
    s_gl->Release();
    EXPECT_EQ(outside, 0);
    EXPECT_GT(lit, 300);
}

TEST_F(BatchedPixelTest, LinesLightOnePixelAcrossInEachColumn) {
    // The culling takes a line to light, in each column (row, for steep
    // lines) whose centre is within half a pixel of its ends, only pixels
    // whose centres lie within half a pixel across of the line; and to light
    // for certain, in each column whose whole diamond lies between the ends,
    // the pixel nearest the line when it is not near half-way, for lines
    // not close to 45 degrees. That holds only if GL does.
    ASSERT_NE(s_gl, nullptr) << s_error;
    const int w = 96, h = 72;
    const double m = 1.0 / 128; // the culling pass's slack
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> pos(4.0, 68.0), len(-40.0, 40.0), u(0.0, 1.0);
    int outside = 0, missing = 0, certain = 0, lit = 0;
    for (int k = 0; k < 400; ++k) {
        double ax = pos(rng), ay = pos(rng), bx = ax + len(rng), by = ay + len(rng) * u(rng);
        if (k % 4 == 1) { // steep
            std::swap(bx, by);
            bx = ax + (bx - ay) * 0.2;
        }
        if (k % 5 == 0) { // on half and whole pixels
            ax = std::round(ax * 2) / 2;
            ay = std::round(ay * 2) / 2;
            bx = std::round(bx * 2) / 2;
            by = std::round(by * 2) / 2;
        }
        if (k % 7 == 0) // 45 degrees
            by = ay + (bx - ax) * (k % 2 ? 1 : -1);
        if (k % 11 == 0) // along an axis
            by = ay;
        ASSERT_TRUE(s_gl->Bind(w, h));
        const RgbaImage img = DrawWhiteLine(ax, ay, bx, by, w, h);
        // Major axis u, minor v.
        const bool xMajor = std::abs(bx - ax) >= std::abs(by - ay);
        double ua = xMajor ? ax : ay, va = xMajor ? ay : ax, ub = xMajor ? bx : by,
               vb = xMajor ? by : bx;
        if (ua > ub) {
            std::swap(ua, ub);
            std::swap(va, vb);
        }
        const double slope = ub > ua ? (vb - va) / (ub - ua) : 0;
        auto isLit = [&](long long cu, long long cv) {
            const long long col = xMajor ? cu : cv, rowUp = xMajor ? cv : cu;
            return col >= 0 && col < w && rowUp >= 0 && rowUp < h &&
                   img.At(static_cast<int>(col), static_cast<int>(h - 1 - rowUp)).r != 0;
        };
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                if (img.At(col, row).r == 0)
                    continue;
                ++lit;
                const double cx = col + 0.5, cy = (h - 1 - row) + 0.5;
                const double cu = xMajor ? cx : cy, cv = xMajor ? cy : cx;
                if (cu < ua - 0.5 - m || cu > ub + 0.5 + m ||
                    std::abs(cv - (va + slope * (cu - ua))) > 0.5 + m)
                    ++outside;
            }
        if (std::abs(vb - va) > 0.875 * (ub - ua))
            continue;
        for (auto cu = static_cast<long long>(std::ceil(ua + m));
             static_cast<double>(cu) + 0.5 <= ub - 0.5 - m; ++cu) {
            const double v = va + slope * (static_cast<double>(cu) + 0.5 - ua);
            const double f = v - std::floor(v);
            if (f < m || f > 1 - m)
                continue;
            const auto cv = static_cast<long long>(std::floor(v));
            // Only inside the canvas and off its edge pixels, as the culling
            // takes it.
            const long long col = xMajor ? cu : cv, rowUp = xMajor ? cv : cu;
            if (col < 1 || col > w - 2 || rowUp < 1 || rowUp > h - 2)
                continue;
            ++certain;
            missing += !isLit(cu, cv);
        }
    }
    s_gl->Release();
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(missing, 0);
    EXPECT_GT(certain, 2000);
    EXPECT_GT(lit, 4000);
}

TEST_F(BatchedPixelTest, PointsLightThePixelTheyFallIn) {
    // The culling takes a one-pixel point to light the pixel its window
    // position falls in, and nothing beyond the pixels within the slack of
    // one sub-pixel step (and a hair) around it.
    ASSERT_NE(s_gl, nullptr) << s_error;
    const int w = 64, h = 48;
    ASSERT_TRUE(s_gl->Bind(w, h));
    GLint subpixel = 0;
    glGetIntegerv(GL_SUBPIXEL_BITS, &subpixel);
    const double m =
        subpixel >= 6 ? std::ldexp(1.0, -std::min(subpixel, 12)) + 1.0 / 4096 : 1.0 / 64;
    std::mt19937 rng(29);
    std::uniform_real_distribution<double> pos(1.0, 46.0), near(-2 * m, 2 * m);
    int wrong = 0, sureCount = 0;
    for (int k = 0; k < 400; ++k) {
        double x = pos(rng), y = pos(rng);
        if (k % 4 == 0) { // whole and half pixels
            x = std::round(x * 2) / 2;
            y = std::round(y * 2) / 2;
        } else if (k % 4 == 1) { // close to pixel edges, either side of the slack
            x = std::round(x) + near(rng);
            y = std::round(y) + near(rng);
        }
        ASSERT_TRUE(s_gl->Bind(w, h));
        immediate.Viewport(0, 0, w, h);
        immediate.Clear(kGlColorBufferBit);
        immediate.Color3f(1, 1, 1);
        immediate.Begin(kGlPoints);
        immediate.Vertex2f(NdcX(x, w), NdcY(y, h));
        immediate.End();
        const RgbaImage img = s_gl->Read();
        const bool sure = x - std::floor(x) >= m && x - std::floor(x) <= 1 - m &&
                          y - std::floor(y) >= m && y - std::floor(y) <= 1 - m;
        sureCount += sure;
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                const int up = h - 1 - row;
                const bool isLit = img.At(col, row).r != 0;
                const bool possible = col >= std::floor(x - m) && col <= std::floor(x + m) &&
                                      up >= std::floor(y - m) && up <= std::floor(y + m);
                const bool expected = col == std::floor(x) && up == std::floor(y);
                wrong += (isLit && !possible) || (sure && isLit != expected);
            }
    }
    s_gl->Release();
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(sureCount, 250);
}

TEST_F(BatchedPixelTest, EveryMarkerCircleLightsTheSamePixelsAroundItsCentre) {
    // The culling traces one circle per paint and moves its pixels to every
    // centre: that needs the pixels of a circle to depend on its centre only
    // through the move, at even and odd canvas sizes.
    ASSERT_NE(s_gl, nullptr) << s_error;
    for (auto [w, h] : {std::pair{120, 90}, std::pair{121, 91}}) {
        std::vector<std::pair<int, int>> reference;
        int patterns = 0;
        for (int shift = 0; shift < 144; ++shift) {
            ASSERT_TRUE(s_gl->Bind(w, h));
            OnSize(immediate, view, w, h);
            immediate.Clear(kGlColorBufferBit);
            immediate.Color3f(1, 1, 1);
            std::vector<std::pair<int, int>> centres;
            for (int cy = 6 + shift / 12; cy + 6 < h; cy += 12)
                for (int cx = 6 + shift % 12; cx + 6 < w; cx += 12) {
                    DrawCircle(immediate, view, cx, cy, 3.0);
                    centres.emplace_back(cx, cy);
                }
            const RgbaImage img = s_gl->Read();
            for (auto [cx, cy] : centres) {
                std::vector<std::pair<int, int>> lit;
                for (int dy = -5; dy <= 5; ++dy)
                    for (int dx = -5; dx <= 5; ++dx)
                        if (img.At(cx + dx, cy + dy).r != 0)
                            lit.emplace_back(dx, dy);
                if (reference.empty())
                    reference = lit;
                ++patterns;
                ASSERT_EQ(lit, reference) << w << " x " << h << ", centre " << cx << ", " << cy;
            }
        }
        EXPECT_GT(patterns, 5000);
        EXPECT_GE(reference.size(), 12u);
    }
    s_gl->Release();
}

TEST(RendererFactory, EnvironmentChoosesTheCulling) {
    // On a current context of the canvas's size: auto culls on llvmpipe
    // once the calibration at the first clear has held.
    std::unique_ptr<OffscreenGl> context;
    ASSERT_TRUE(OffscreenGl::Create(context).ok);
    ASSERT_TRUE(context->Bind(500, 400));
    struct Case {
        const char* value; // nullptr: unset
        bool culls;
        bool warns;
    };
    const Case cases[] = {{nullptr, true, false}, {"", true, false},     {"auto", true, false},
                          {"on", true, false},    {"off", false, false}, {"Off", true, true},
                          {"1", true, true}};
    for (const Case& c : cases) {
        if (c.value)
            setenv("QUORV_CULL", c.value, 1);
        else
            unsetenv("QUORV_CULL");
        std::unique_ptr<GlApi> gl;
        const Outcome made = MakeRendererFromEnv(gl);
        ASSERT_NE(gl, nullptr);
        gl->Viewport(0, 0, 500, 400);
        gl->Clear(kGlColorBufferBit | kGlDepthBufferBit);
        const std::optional<CullViewport> cull = gl->CullingViewport();
        EXPECT_EQ(cull.has_value(), c.culls) << (c.value ? c.value : "unset");
        if (cull) {
            EXPECT_EQ(cull->width * 1000 + cull->height, 500400);
        }
        EXPECT_EQ(!made.ok, c.warns) << made.reason;
    }
    context->Release();
    unsetenv("QUORV_CULL");
    // The immediate back-end never asks for the pass.
    ImmediateGl immediate;
    EXPECT_FALSE(immediate.CullingViewport().has_value());
}

TEST(RendererFactory, SoftwareRenderersAreKnownByName) {
    const std::pair<const char*, bool> cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false}};
    for (const auto& [name, software] : cases)
        EXPECT_EQ(IsSoftwareRenderer(name), software) << name;
}

TEST(RendererFactory, EnvironmentChoosesTheBackEnd) {
    struct Case {
        const char* value; // nullptr: unset
        bool batched;
        bool warns;
    };
    const Case cases[] = {{nullptr, true, false},      {"", true, false},
                          {"immediate", false, false}, {"batched", true, false},
                          {"Immediate", true, true},   {"fast", true, true}};
    for (const Case& c : cases) {
        if (c.value)
            setenv("QUORV_RENDERER", c.value, 1);
        else
            unsetenv("QUORV_RENDERER");
        std::unique_ptr<GlApi> gl;
        const Outcome made = MakeRendererFromEnv(gl);
        ASSERT_NE(gl, nullptr);
        EXPECT_EQ(dynamic_cast<BatchedGl*>(gl.get()) != nullptr, c.batched)
            << (c.value ? c.value : "unset");
        EXPECT_EQ(dynamic_cast<ImmediateGl*>(gl.get()) != nullptr, !c.batched);
        EXPECT_EQ(!made.ok, c.warns) << made.reason;
        EXPECT_EQ(made.reason.empty(), made.ok);
    }
    unsetenv("QUORV_RENDERER");
}

} // namespace
