// SPDX-License-Identifier: MIT
// Whole canvas coordinates light the canvas pixel of the same number, with
// both back-ends, drawn by the real GL: the dot a click adds, the grid
// lines, the polygon's edges; and the picture does not move when every
// vertex moves by 1/32 of a pixel either way, as it would on a GL
// whose snapping or tie rule differs from this one's.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "render/BatchedGl.h"
#include "render/ImmediateGl.h"
#include "render/offscreen/OffscreenGl.h"
#include "support/ViewFixture.h"

namespace {

// Forwards to another back-end with every vertex and rectangle corner moved
// by (dx, dy) window pixels.
class MovedGl final : public GlApi {
  public:
    MovedGl(GlApi& to, double dx, double dy) : m_to(to), m_dx(dx), m_dy(dy) {}
    void Clear(unsigned mask) override { m_to.Clear(mask); }
    void Color3f(float r, float g, float b) override { m_to.Color3f(r, g, b); }
    void Begin(unsigned mode) override { m_to.Begin(mode); }
    void End() override { m_to.End(); }
    void Vertex2f(float x, float y) override { m_to.Vertex2f(X(x), Y(y)); }
    void Rectf(float x1, float y1, float x2, float y2) override {
        m_to.Rectf(X(x1), Y(y1), X(x2), Y(y2));
    }
    void Flush() override { m_to.Flush(); }
    void Viewport(int x, int y, int width, int height) override {
        m_width = width;
        m_height = height;
        m_to.Viewport(x, y, width, height);
    }
    void LoadIdentity() override { m_to.LoadIdentity(); }
    void Scissor(int x, int y, int width, int height) override {
        m_to.Scissor(x, y, width, height);
    }
    void Enable(unsigned cap) override { m_to.Enable(cap); }
    void Disable(unsigned cap) override { m_to.Disable(cap); }

  private:
    float X(float x) const { return static_cast<float>(x + 2.0 * m_dx / m_width); }
    float Y(float y) const { return static_cast<float>(y + 2.0 * m_dy / m_height); }
    GlApi& m_to;
    double m_dx, m_dy;
    int m_width = 1, m_height = 1;
};

bool Lit(Rgba p) {
    return (p.r | p.g | p.b) != 0;
}

class PixelRuleTest : public ViewFixture {
  protected:
    static std::unique_ptr<OffscreenGl> s_gl;
    static std::string s_error;
    static void SetUpTestSuite() { s_error = OffscreenGl::Create(s_gl).reason; }
    static void TearDownTestSuite() { s_gl.reset(); }

    PixelRuleTest() {
        view.State().m_bShowGrid = false;
        view.State().m_bShowPrevious = false;
    }

    // The picture through the immediate back-end and through the batched
    // one with culling on every frame; both must be the same.
    RgbaImage Render(int w, int h) {
        EXPECT_NE(s_gl, nullptr) << s_error;
        if (s_gl == nullptr)
            return {};
        ImmediateGl immediate;
        BatchedGl batched;
        batched.SetCulling(CullMode::On);
        std::optional<RgbaImage> a = s_gl->Render(view, session.sides, w, h, immediate);
        std::optional<RgbaImage> b = s_gl->Render(view, session.sides, w, h, batched);
        EXPECT_TRUE(a && b);
        if (!a || !b)
            return {};
        EXPECT_TRUE(a->pixels == b->pixels) << "the back-ends differ";
        return std::move(*a);
    }
};
std::unique_ptr<OffscreenGl> PixelRuleTest::s_gl;
std::string PixelRuleTest::s_error;

TEST_F(PixelRuleTest, TheDotAClickAddsLightsThePixelUnderTheClick) {
    // Markers off: each point is one dot. Corners, edges and inner pixels of
    // even and odd canvases.
    struct Case {
        int w, h, x, y;
    };
    for (const Case c : {Case{100, 80, 37, 21}, Case{100, 80, 0, 0}, Case{100, 80, 99, 79},
                         Case{101, 81, 50, 40}, Case{101, 81, 100, 0}, Case{64, 48, 10, 47}}) {
        ws.m_nPoints = 0;
        view.State().m_bShowMarkers = false;
        view.OnSize(c.w, c.h); // the click needs the size, not a context
        view.OnRButtonUp(0, {c.x, c.y});
        ASSERT_EQ(ws.m_nPoints, 1);
        const RgbaImage img = Render(c.w, c.h);
        ASSERT_EQ(img.width, c.w);
        std::vector<std::pair<int, int>> lit;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (Lit(img.At(x, y)))
                    lit.push_back({x, y});
        EXPECT_EQ(lit, (std::vector<std::pair<int, int>>{{c.x, c.y}}))
            << "click at (" << c.x << ", " << c.y << ") on " << c.w << " x " << c.h;
    }
}

TEST_F(PixelRuleTest, GridLinesStandOnEveryTenthColumnAndRowFromZero) {
    view.State().m_bShowGrid = true;
    for (const auto& [w, h] : {std::pair{500, 400}, std::pair{501, 401}, std::pair{37, 23}}) {
        const RgbaImage img = Render(w, h);
        ASSERT_EQ(img.width, w);
        // A row and a column between the lines of the other direction.
        std::vector<int> columns, rows, want_columns, want_rows;
        for (int x = 0; x < w; ++x)
            if (Lit(img.At(x, 5)))
                columns.push_back(x);
        for (int y = 0; y < h; ++y)
            if (Lit(img.At(5, y)))
                rows.push_back(y);
        for (int x = 0; x < w / 2 * 2; x += 10)
            want_columns.push_back(x);
        for (int y = 0; y < h / 2 * 2; y += 10)
            want_rows.push_back(y);
        EXPECT_EQ(columns, want_columns) << w << " x " << h;
        EXPECT_EQ(rows, want_rows) << w << " x " << h;
        // Each line reaches both edges of the canvas.
        for (int x : want_columns) {
            EXPECT_TRUE(Lit(img.At(x, 0))) << "column " << x << " top";
            EXPECT_TRUE(Lit(img.At(x, h - 1))) << "column " << x << " bottom";
        }
        for (int y : want_rows) {
            EXPECT_TRUE(Lit(img.At(0, y))) << "row " << y << " left";
            EXPECT_TRUE(Lit(img.At(w - 1, y))) << "row " << y << " right";
        }
    }
}

TEST_F(PixelRuleTest, PolygonEdgesLightTheColumnsAndRowsOfTheirCoordinates) {
    // A closed rectangle, markers off: its vertical edges at x = 20 and 70,
    // its horizontal ones at y = 15 and 50.
    view.State().m_bShowMarkers = false;
    SetPoints({Pt(20, 15), Pt(70, 15), Pt(70, 50), Pt(20, 50), Pt(20, 15)});
    const RgbaImage img = Render(100, 80);
    ASSERT_EQ(img.width, 100);
    for (int y = 20; y <= 45; ++y) {
        for (int x : {20, 70})
            EXPECT_TRUE(Lit(img.At(x, y))) << x << ", " << y;
        for (int x : {19, 21, 69, 71})
            EXPECT_FALSE(Lit(img.At(x, y))) << x << ", " << y;
    }
    for (int x = 25; x <= 65; ++x) {
        for (int y : {15, 50})
            EXPECT_TRUE(Lit(img.At(x, y))) << x << ", " << y;
        for (int y : {14, 16, 49, 51})
            EXPECT_FALSE(Lit(img.At(x, y))) << x << ", " << y;
    }
    // The corners: every vertex's pixel is lit.
    for (auto [x, y] : {std::pair{20, 15}, {70, 15}, {70, 50}, {20, 50}})
        EXPECT_TRUE(Lit(img.At(x, y))) << x << ", " << y;
}

TEST_F(PixelRuleTest, PicturesOfWholeCoordinatesDoNotMoveWithTheVerticesBySmallAmounts) {
    // The grid, the previous polygon with its dots, segments along the axes
    // and at 45 degrees and the dots of the current polygon: the same pixels
    // when each vertex moves by 1/32 pixel in any direction. (Other slopes
    // cross between two pixels at places that are not whole coordinates,
    // and a marker circle's vertices lie at heights of square roots.)
    ASSERT_NE(s_gl, nullptr) << s_error;
    view.State().m_bShowGrid = true;
    view.State().m_bShowPrevious = true;
    view.State().m_bShowMarkers = false;
    SetPoints({Pt(10, 10), Pt(40, 10), Pt(40, 30), Pt(12, 30), Pt(12, 57), Pt(35, 34), Pt(60, 59),
               Pt(60, 79), Pt(0, 79, true), Pt(0, 0), Pt(99, 0), Pt(99, 40), Pt(79, 60), Pt(31, 60),
               Pt(31, 61), Pt(31, 10), Pt(10, 10)});
    SetPrevious({Pt(5, 70), Pt(90, 70), Pt(90, 5), Pt(50, 5), Pt(50, 6)});
    for (const auto& [w, h] : {std::pair{100, 80}, std::pair{101, 81}}) {
        ImmediateGl immediate;
        const std::optional<RgbaImage> still = s_gl->Render(view, session.sides, w, h, immediate);
        ASSERT_TRUE(still);
        for (const auto& [dx, dy] : {std::pair{1.0 / 32, 1.0 / 32},
                                     {-1.0 / 32, 1.0 / 32},
                                     {1.0 / 32, -1.0 / 32},
                                     {-1.0 / 32, -1.0 / 32}}) {
            MovedGl moved(immediate, dx, dy);
            const std::optional<RgbaImage> img = s_gl->Render(view, session.sides, w, h, moved);
            ASSERT_TRUE(img);
            std::string diff;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (!(img->At(x, y) == still->At(x, y)))
                        diff += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
            EXPECT_EQ(diff, "") << "moved by (" << dx << ", " << dy << ") on " << w << " x " << h;
        }
    }
    // With markers, the squares' pixels (the circles' are left aside).
    view.State().m_bShowGrid = false;
    view.State().m_bShowPrevious = false;
    view.State().m_bShowMarkers = true;
    SetPoints({Pt(20, 20), Pt(60, 40)});
    ImmediateGl immediate;
    const std::optional<RgbaImage> still = s_gl->Render(view, session.sides, 100, 80, immediate);
    ASSERT_TRUE(still);
    for (const auto& [dx, dy] : {std::pair{1.0 / 32, 1.0 / 32}, {-1.0 / 32, -1.0 / 32}}) {
        MovedGl moved(immediate, dx, dy);
        const std::optional<RgbaImage> img = s_gl->Render(view, session.sides, 100, 80, moved);
        ASSERT_TRUE(img);
        for (const auto& [x, y] :
             {std::pair{19, 19}, {20, 19}, {19, 20}, {59, 39}, {60, 39}, {59, 40}, {60, 40}})
            EXPECT_TRUE(img->At(x, y) == still->At(x, y)) << x << ", " << y;
    }
}

} // namespace
