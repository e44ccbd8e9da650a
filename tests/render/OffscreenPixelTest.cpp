// SPDX-License-Identifier: MIT
// The scene drawn by the real Mesa GL into an offscreen framebuffer, checked
// on the pixels that show the colours, the drawing order and the grid pitch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <set>

#include "render/ImmediateGl.h"
#include "render/offscreen/OffscreenGl.h"
#include "support/ViewFixture.h"

std::ostream& operator<<(std::ostream& os, Rgba p) {
    return os << "rgba(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a)
              << ")";
}

namespace {

// GL turns a float colour component into 8 bits by its own rounding; allow
// one unit either way.
bool Near(Rgba p, float r, float g, float b) {
    auto ok = [](int got, float want) {
        return std::abs(got - static_cast<int>(want * 255.0f + 0.5f)) <= 1;
    };
    return ok(p.r, r) && ok(p.g, g) && ok(p.b, b) && p.a == 255;
}

struct Named {
    const char* name;
    float r, g, b;
};
const Named kYellow{"yellow", 1, 1, 0.1f}, kBlue{"blue", 0.1f, 0.1f, 1}, kRed{"red", 1, 0.1f, 0.1f},
    kWhite{"white", 1, 1, 1}, kGreen{"green", 0.5f, 1, 0.5f}, kGrey{"grey", 0.3f, 0.3f, 0.3f},
    kGrid{"grid", 0.1f, 0.1f, 0.1f}, kBlack{"black", 0, 0, 0};

class OffscreenPixelTest : public ViewFixture {
  protected:
    static std::unique_ptr<OffscreenGl> s_gl;
    static std::string s_error;
    static void SetUpTestSuite() { s_error = OffscreenGl::Create(s_gl).reason; }
    static void TearDownTestSuite() { s_gl.reset(); }

    ImmediateGl immediate;
    RgbaImage img;

    OffscreenPixelTest() {
        view.State().m_bShowGrid = false;
        view.State().m_bShowPrevious = false;
    }
    void Render(int w, int h) {
        ASSERT_NE(s_gl, nullptr) << s_error;
        auto r = s_gl->Render(view, session.sides, w, h, immediate);
        ASSERT_TRUE(r.has_value());
        ASSERT_EQ(r->width, w);
        ASSERT_EQ(r->height, h);
        img = std::move(*r);
    }
    void ExpectAt(int x, int y, const Named& c) {
        EXPECT_TRUE(Near(img.At(x, y), c.r, c.g, c.b))
            << "pixel (" << x << ", " << y << ") is " << img.At(x, y) << ", want " << c.name;
    }
    int Count(const Named& c) const {
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                n += Near(img.At(x, y), c.r, c.g, c.b);
        return n;
    }
};
std::unique_ptr<OffscreenGl> OffscreenPixelTest::s_gl;
std::string OffscreenPixelTest::s_error;

TEST_F(OffscreenPixelTest, MarkersAndTheSegmentBetweenThemInOrder) {
    SetPoints({Pt(20, 30), Pt(70, 30)});
    Render(100, 80);
    // The square covers the two pixels each side of the point's corner.
    ExpectAt(19, 29, kYellow);
    ExpectAt(20, 29, kYellow);
    ExpectAt(19, 30, kYellow);
    // The segment starts after the first marker and covers it ...
    ExpectAt(20, 30, kGreen);
    ExpectAt(45, 30, kGreen);
    // ... and the last marker comes after it.
    for (auto [x, y] : {std::pair{69, 29}, {70, 29}, {69, 30}, {70, 30}})
        ExpectAt(x, y, kBlue);
    // Circle of radius 3: its leftmost column, away from the segment's row.
    ExpectAt(17, 29, kYellow);
    ExpectAt(67, 29, kBlue);
    ExpectAt(5, 5, kBlack);
}

// Coordinates that overflowed to NaN or infinity: every segment to such a
// point draws nothing, and so do its square and its dot; its circle is drawn
// around its whole-pixel position, where NaN counts as 0 and an infinity as
// the int limit (off the canvas). The other points draw as ever.
TEST_F(OffscreenPixelTest, NonFiniteCoordinatesDrawOnlyTheCircleAtTheirPixel) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    SetPoints({Pt(30, 30), Pt(nan, 20), Pt(60, 30), Pt(inf, 25), Pt(80, -inf)});
    Render(100, 80);
    EXPECT_EQ(Count(kGreen), 0) << "a segment was drawn";
    ExpectAt(29, 29, kYellow);
    ExpectAt(59, 29, kRed);
    // The NaN point's circle around (0, 20): its rightmost column, and
    // nothing else of that point.
    ExpectAt(2, 19, kRed);
    ExpectAt(0, 19, kBlack);
    EXPECT_EQ(Count(kBlue), 0) << "the last point, (80, -inf), is off the canvas";

    view.State().m_bShowMarkers = false;
    Render(100, 80);
    EXPECT_EQ(Count(kBlue), 2) << "one dot for each finite point";
}

TEST_F(OffscreenPixelTest, StaticPointIsWhiteAndMiddlePointRed) {
    SetPoints({Pt(30, 20, true), Pt(50, 50), Pt(80, 20, true)});
    Render(100, 80);
    ExpectAt(29, 19, kWhite);
    ExpectAt(49, 49, kRed);
    ExpectAt(80, 19, kWhite);
    EXPECT_EQ(Count(kBlue), 0);
    EXPECT_EQ(Count(kYellow), 0);
}

TEST_F(OffscreenPixelTest, PreviousPolygonGreySegmentsAndWhiteDot) {
    view.State().m_bShowPrevious = true;
    SetPrevious({Pt(10, 70), Pt(90, 70)});
    Render(100, 80);
    ExpectAt(50, 70, kGrey);
    // The dot at the second point covers the segment's end; the first point
    // has no dot.
    EXPECT_EQ(Count(kWhite), 1);
    ExpectAt(90, 70, kWhite);
}

TEST_F(OffscreenPixelTest, MarkersOffDrawsOneBluePixelPerPoint) {
    view.State().m_bShowMarkers = false;
    SetPoints({Pt(50.5, 40.5), Pt(50.5, 40.5)});
    Render(100, 80);
    EXPECT_EQ(Count(kBlue), 1);
    ExpectAt(50, 40, kBlue);
}

TEST_F(OffscreenPixelTest, GridHasTenPixelPitchOnBlack) {
    view.State().m_bShowGrid = true;
    Render(101, 80);
    // A row between horizontal lines: only the vertical lines are lit.
    std::set<int> lit;
    for (int x = 0; x < img.width; ++x) {
        if (Near(img.At(x, 5), 0.1f, 0.1f, 0.1f))
            lit.insert(x);
        else
            EXPECT_TRUE(Near(img.At(x, 5), 0, 0, 0)) << "column " << x << " is " << img.At(x, 5);
    }
    ASSERT_FALSE(lit.empty());
    const int first = *lit.begin();
    EXPECT_LT(first, 10);
    int expected = first;
    for (int x : lit) {
        EXPECT_EQ(x, expected);
        expected += 10;
    }
    // Lines stop below the bound 100, so the column at 100 stays dark.
    EXPECT_LT(*lit.rbegin(), 100);
    EXPECT_GE(lit.size(), 9u);
    // A lit row is lit across the whole width.
    int litRows = 0;
    for (int y = 0; y < img.height; ++y)
        litRows += Near(img.At(3, y), 0.1f, 0.1f, 0.1f);
    EXPECT_GE(litRows, 7);
    EXPECT_LE(litRows, 8);
}

TEST_F(OffscreenPixelTest, ResizingBetweenRendersFollowsTheNewSize) {
    SetPoints({Pt(10, 10)});
    Render(40, 30);
    ExpectAt(9, 9, kYellow);
    Render(120, 90);
    ExpectAt(9, 9, kYellow);
    EXPECT_EQ(view.State().m_halfWidth, 60.0f);
}

TEST(OffscreenGl, RefusesAnEmptyFramebuffer) {
    std::unique_ptr<OffscreenGl> gl;
    const Outcome made = OffscreenGl::Create(gl);
    ASSERT_TRUE(made.ok) << made.reason;
    ASSERT_NE(gl, nullptr);
    RecordingHost host;
    CQuorvView view(host);
    ImmediateGl immediate;
    EXPECT_FALSE(gl->Render(view, 0, 10, immediate).has_value());
    EXPECT_FALSE(gl->Render(view, 10, -1, immediate).has_value());
    EXPECT_TRUE(gl->Render(view, 1, 1, immediate).has_value());
}

} // namespace
