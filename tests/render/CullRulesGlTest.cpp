// SPDX-License-Identifier: MIT
// The culling pass's pixel rules held against the running GL: single lines,
// squares and dots, each drawn alone in a cell of its own, at window
// positions on pixel edges and centres and on the grid of eighths that
// whole-number points refined by sp3 and sp4 give, and at random doubles.
// Every pixel the GL lights must be one the rules say it may light, and
// every pixel they call certain must be lit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "render/BatchedGl.h"
#include "render/CoverCuller.h"
#include "render/ImmediateGl.h"
#include "render/offscreen/OffscreenGl.h"

namespace {

constexpr int kCell = 32;  // each primitive has a cell of its own
constexpr int kCells = 16; // cells along each axis

enum class Shape { Line, Square, Dot };

struct Primitive {
    Shape shape = Shape::Line;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0; // window pixels (a square: its centre in x0, y0)
    long long cellX = 0, cellY = 0;        // the bottom left pixel of its cell
};

// The viewport of one frame: cells at the bottom left of it, the rest of it
// empty. Its size is seldom a power of two, so that the normalised
// coordinates of grid positions are rounded to floats, as the canvas's are.
struct Frame {
    int w = 512, h = 512;
    std::vector<Primitive> prims;
};

// Window pixels to the normalised coordinate the scene sends, as a float.
float Ndc(double window, int size) {
    return static_cast<float>(window / (size * 0.5) - 1.0);
}

// A window position near `centre`: on a grid of 1, 1/2, 1/4 or 1/8 pixel,
// or anywhere, within `reach`.
double Position(std::mt19937& rng, double centre, double reach, int grid) {
    std::uniform_real_distribution<double> u(-reach, reach);
    const double v = centre + u(rng);
    if (grid == 0)
        return v;
    return std::round(v * grid) / grid;
}

Frame MakeFrame(std::uint32_t seed, Shape shape) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pick(0, 4);
    const int grids[] = {1, 2, 4, 8, 0};
    Frame frame;
    frame.w = std::uniform_int_distribution<int>(kCells * kCell, 700)(rng);
    frame.h = std::uniform_int_distribution<int>(kCells * kCell, 700)(rng);
    std::vector<Primitive>& out = frame.prims;
    for (int c = 0; c < kCells * kCells; ++c) {
        const double cx = (c % kCells) * kCell + kCell / 2.0;
        const double cy = (c / kCells) * kCell + kCell / 2.0;
        const int grid = grids[pick(rng)];
        Primitive p;
        p.shape = shape;
        p.cellX = (c % kCells) * kCell;
        p.cellY = (c / kCells) * kCell;
        p.x0 = Position(rng, cx, 1.0, grid);
        p.y0 = Position(rng, cy, 1.0, grid);
        // Lines mostly short, as in a dense polygon, some across the cell;
        // a few along an axis or at 45 degrees.
        const double reach = pick(rng) < 3 ? 3.0 : 12.0;
        p.x1 = Position(rng, cx, reach, grid);
        p.y1 = Position(rng, cy, reach, grid);
        const int special = std::uniform_int_distribution<int>(0, 9)(rng);
        if (special == 0)
            p.y1 = p.y0;
        else if (special == 1)
            p.x1 = p.x0;
        else if (special == 2)
            p.y1 = p.y0 + (p.x1 - p.x0) * (pick(rng) < 2 ? 1 : -1);
        else if (special == 3) // of no length, as between repeated points
            p.x1 = p.x0, p.y1 = p.y0;
        else if (special == 4) { // under a pixel at 45 degrees, on the grid of 1/16
            const double d = std::uniform_int_distribution<int>(1, 15)(rng) / 16.0;
            p.x0 = std::floor(p.x0) + std::uniform_int_distribution<int>(0, 15)(rng) / 16.0;
            p.y0 = std::floor(p.y0) + std::uniform_int_distribution<int>(0, 15)(rng) / 16.0;
            p.x1 = p.x0 + d * (pick(rng) < 2 ? 1 : -1);
            p.y1 = p.y0 + d * (pick(rng) < 2 ? 1 : -1);
        }
        out.push_back(p);
    }
    return frame;
}

void Draw(GlApi& gl, const Primitive& p, int w, int h) {
    switch (p.shape) {
    case Shape::Line:
        gl.Begin(kGlLines);
        gl.Vertex2f(Ndc(p.x0, w), Ndc(p.y0, h));
        gl.Vertex2f(Ndc(p.x1, w), Ndc(p.y1, h));
        gl.End();
        break;
    case Shape::Dot:
        gl.Begin(kGlPoints);
        gl.Vertex2f(Ndc(p.x0, w), Ndc(p.y0, h));
        gl.End();
        break;
    case Shape::Square: {
        // As the markers are: one pixel to each side, the corners summed
        // in single precision.
        const float bw = static_cast<float>(1.0 / (w * 0.5));
        const float bh = static_cast<float>(1.0 / (h * 0.5));
        const float x = Ndc(p.x0, w), y = Ndc(p.y0, h);
        gl.Rectf(x - bw, y - bh, x + bw, y + bh);
        break;
    }
    }
}

CoverCuller::RulePixels Rules(const Primitive& p, int w, int h) {
    // The back-end moves every vertex by its shift; the rules are told so.
    const CullViewport v{0, 0, w, h, kVertexShift, -kVertexShift};
    switch (p.shape) {
    case Shape::Line:
        return CoverCuller::LinePixels(v, Ndc(p.x0, w), Ndc(p.y0, h), Ndc(p.x1, w), Ndc(p.y1, h));
    case Shape::Dot:
        return CoverCuller::DotPixels(v, Ndc(p.x0, w), Ndc(p.y0, h));
    case Shape::Square:
        break;
    }
    const float bw = static_cast<float>(1.0 / (w * 0.5));
    const float bh = static_cast<float>(1.0 / (h * 0.5));
    const float x = Ndc(p.x0, w), y = Ndc(p.y0, h);
    return CoverCuller::RectPixels(v, x - bw, y - bh, x + bw, y + bh);
}

std::string Describe(const Primitive& p) {
    std::ostringstream os;
    os.precision(17);
    const char* names[] = {"line", "square", "dot"};
    os << names[static_cast<int>(p.shape)] << " (" << p.x0 << ", " << p.y0 << ")";
    if (p.shape == Shape::Line)
        os << " - (" << p.x1 << ", " << p.y1 << ")";
    return os.str();
}

// The faults of one frame of primitives: pixels lit that the rules did not
// allow, and pixels the rules called certain that stayed dark.
std::vector<std::string> CheckFrame(OffscreenGl& context, const Frame& frame) {
    ImmediateGl gl;
    std::vector<std::string> faults;
    const int w = frame.w, h = frame.h;
    const std::vector<Primitive>& prims = frame.prims;
    if (!context.Bind(w, h)) {
        faults.push_back("cannot bind the framebuffer");
        return faults;
    }
    gl.Viewport(0, 0, w, h);
    gl.Clear(kGlColorBufferBit | kGlDepthBufferBit);
    gl.Color3f(1, 1, 1);
    for (const Primitive& p : prims)
        Draw(gl, p, w, h);
    const RgbaImage img = context.Read();
    context.Release();
    // Window rows count upwards, the image's downwards.
    const auto lit = [&](long long x, long long y) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return false;
        return img.At(static_cast<int>(x), static_cast<int>(h - 1 - y)).r != 0;
    };
    for (std::size_t k = 0; k < prims.size(); ++k) {
        const long long x0 = prims[k].cellX, y0 = prims[k].cellY;
        const CoverCuller::RulePixels r = Rules(prims[k], w, h);
        std::vector<bool> may(kCell * kCell, false);
        for (const CoverCuller::Pixel& q : r.may)
            if (q.x >= x0 && q.x < x0 + kCell && q.y >= y0 && q.y < y0 + kCell)
                may[static_cast<std::size_t>((q.y - y0) * kCell + (q.x - x0))] = true;
        std::ostringstream os;
        for (long long y = y0; y < y0 + kCell; ++y)
            for (long long x = x0; x < x0 + kCell; ++x)
                if (!r.anywhere && lit(x, y) &&
                    !may[static_cast<std::size_t>((y - y0) * kCell + (x - x0))])
                    os << " lit but not allowed (" << x << ", " << y << ")";
        for (const CoverCuller::Pixel& q : r.certain)
            if (!lit(q.x, q.y))
                os << " certain but dark (" << q.x << ", " << q.y << ")";
        if (!os.str().empty())
            faults.push_back(Describe(prims[k]) + " in " + std::to_string(w) + "x" +
                             std::to_string(h) + ":" + os.str());
    }
    return faults;
}

OffscreenGl* Context() {
    static std::unique_ptr<OffscreenGl> c = [] {
        std::unique_ptr<OffscreenGl> made;
        return OffscreenGl::Create(made).ok ? std::move(made) : nullptr;
    }();
    return c.get();
}

struct ShapeCase {
    const char* name;
    Shape shape;
    int frames;
};

class CullRulesOnGl : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(CullRulesOnGl, LitPixelsLieBetweenCertainAndMay) {
    OffscreenGl* context = Context();
    ASSERT_NE(context, nullptr) << "no offscreen GL";
    const ShapeCase& sc = GetParam();
    std::vector<std::string> faults;
    for (int f = 0; f < sc.frames && faults.size() < 20; ++f)
        for (const std::string& s :
             CheckFrame(*context, MakeFrame(static_cast<std::uint32_t>(1000 * f + 7), sc.shape)))
            faults.push_back("frame " + std::to_string(f) + ": " + s);
    std::ostringstream os;
    for (std::size_t k = 0; k < faults.size() && k < 20; ++k)
        os << "\n  " << faults[k];
    EXPECT_TRUE(faults.empty()) << context->RendererName() << ":" << os.str();
}

const ShapeCase kShapes[] = {
    {"Lines", Shape::Line, 300},
    {"Squares", Shape::Square, 10},
    {"Dots", Shape::Dot, 10},
};

INSTANTIATE_TEST_SUITE_P(Shapes, CullRulesOnGl, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ShapeCase>& p) {
                             return std::string(p.param.name);
                         });

// Lines of whole-number scenes refined by sp3 and sp4 that llvmpipe drew
// outside what the rules allowed: at 45 degrees it may take a line along
// either axis, and light a side neighbour of a line inside one pixel.
struct LineCase {
    const char* name;
    int w, h;
    double x0, y0, x1, y1;
};

class CullRulesOnGlLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(CullRulesOnGlLines, LitPixelsLieBetweenCertainAndMay) {
    OffscreenGl* context = Context();
    ASSERT_NE(context, nullptr) << "no offscreen GL";
    const LineCase& c = GetParam();
    Frame frame;
    frame.w = c.w;
    frame.h = c.h;
    // Where it was found: the float rounding of its coordinates decides.
    const auto cell = [](double v) { return static_cast<long long>(std::floor(v)) - kCell / 2; };
    frame.prims.push_back({Shape::Line, c.x0, c.y0, c.x1, c.y1, cell(c.x0), cell(c.y0)});
    std::ostringstream os;
    for (const std::string& s : CheckFrame(*context, frame))
        os << "\n  " << s;
    EXPECT_TRUE(os.str().empty()) << context->RendererName() << ":" << os.str();
}

const LineCase kLineCases[] = {
    {"DiagonalAcrossPixels", 579, 554, 48, 143.5, 46.125, 141.625},
    {"DiagonalAcrossPixelsDown", 537, 584, 496.25, 48.25, 485.25, 59.25},
    {"DiagonalInOnePixel", 528, 335, 176.21875, 59.71875, 176.40625, 59.90625},
    {"DiagonalInOnePixelToItsTop", 535, 543, 112.375, 336.875, 112.25, 336.75},
    {"DiagonalInOnePixelToItsBottom", 642, 514, 16.4375, 79.0625, 16.0625, 79.4375},
};

INSTANTIATE_TEST_SUITE_P(Found, CullRulesOnGlLines, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& p) {
                             return std::string(p.param.name);
                         });

} // namespace

namespace {

// The calibration the batched back-end draws at its first full clear: on
// this GL its lines must hold, so that "auto" culls; a rasteriser that
// strays further than the rules allow, or lights less than they call
// certain, must turn culling off.
TEST(CullCalibration, HoldsOnThisGlAndTurnsAutoCullingOn) {
    OffscreenGl* context = Context();
    ASSERT_NE(context, nullptr) << "no offscreen GL";
    ASSERT_TRUE(context->Bind(500, 400));
    BatchedGl gl;
    gl.SetCulling(CullMode::Auto);
    gl.Viewport(0, 0, 500, 400);
    EXPECT_FALSE(gl.CullingViewport()) << "culling before the calibration was drawn";
    gl.Clear(kGlColorBufferBit | kGlDepthBufferBit);
    const std::optional<CullViewport> v = gl.CullingViewport();
    // The clear after the calibration leaves the frame black.
    const RgbaImage img = context->Read();
    context->Release();
    EXPECT_TRUE(v.has_value()) << context->RendererName() << ": the calibration failed";
    bool black = true;
    for (std::size_t k = 0; k < img.pixels.size(); k += 4)
        black = black && img.pixels[k] == 0 && img.pixels[k + 1] == 0 && img.pixels[k + 2] == 0;
    EXPECT_TRUE(black) << "the calibration's lines are left in the frame";
}

TEST(CullCalibration, TooSmallAViewportLeavesCullingOff) {
    OffscreenGl* context = Context();
    ASSERT_NE(context, nullptr) << "no offscreen GL";
    ASSERT_TRUE(context->Bind(120, 400));
    BatchedGl gl;
    gl.SetCulling(CullMode::Auto);
    gl.Viewport(0, 0, 120, 400);
    gl.Clear(kGlColorBufferBit | kGlDepthBufferBit);
    EXPECT_FALSE(gl.CullingViewport());
    context->Release();
}

// Rasterisers that are not this one, as functions of the pixel: each must
// fail the calibration.
TEST(CullCalibration, FailsForARasteriserOutsideTheRules) {
    const CullViewport area{0, 0, 480, 480};
    const int rounds = CoverCuller::CalibrationRounds(area);
    ASSERT_GT(rounds, 0);
    struct Case {
        const char* name;
        std::function<bool(const CoverCuller::CalibrationLine&, long long, long long)> lit;
    };
    // The rules' own answer, shifted: the certain pixels of each line moved
    // by (dx, dy).
    const auto shifted = [&](long long dx, long long dy) {
        return [=](const CoverCuller::CalibrationLine& l, long long x, long long y) {
            const CoverCuller::RulePixels r = CoverCuller::LinePixels(area, l.x0, l.y0, l.x1, l.y1);
            for (const CoverCuller::Pixel& q : r.certain)
                if (q.x + dx == x && q.y + dy == y)
                    return true;
            return false;
        };
    };
    const Case cases[] = {
        {"lights nothing",
         [](const CoverCuller::CalibrationLine&, long long, long long) { return false; }},
        {"lights two rows off", shifted(0, 2)},
        {"lights two columns off", shifted(-2, 0)},
    };
    for (const Case& c : cases) {
        bool hold = true;
        for (int round = 0; round < rounds && hold; ++round) {
            const auto lines = CoverCuller::CalibrationScene(area, round);
            hold = CoverCuller::LinesHold(area, lines, [&](long long x, long long y) {
                const long long cell = CoverCuller::kCalibrationCell;
                for (const CoverCuller::CalibrationLine& l : lines)
                    if (x >= l.cellX && x < l.cellX + cell && y >= l.cellY && y < l.cellY + cell)
                        return c.lit(l, x, y);
                return false;
            });
        }
        EXPECT_FALSE(hold) << c.name;
    }
}

} // namespace
