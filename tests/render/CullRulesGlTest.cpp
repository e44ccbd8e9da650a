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
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "render/CoverCuller.h"
#include "render/ImmediateGl.h"
#include "render/offscreen/OffscreenGl.h"

namespace {

constexpr int kSize = 512; // the framebuffer and the viewport, square
constexpr int kCell = 32;  // each primitive has a cell of its own
constexpr int kCells = kSize / kCell;

enum class Shape { Line, Square, Dot };

struct Primitive {
    Shape shape = Shape::Line;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0; // window pixels (a square: its centre in x0, y0)
};

// Window pixels to the normalised coordinate the scene sends, as a float.
float Ndc(double window) {
    return static_cast<float>(window / (kSize * 0.5) - 1.0);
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

std::vector<Primitive> MakeFrame(std::uint32_t seed, Shape shape) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pick(0, 4);
    const int grids[] = {1, 2, 4, 8, 0};
    std::vector<Primitive> out;
    for (int c = 0; c < kCells * kCells; ++c) {
        const double cx = (c % kCells) * kCell + kCell / 2.0;
        const double cy = (c / kCells) * kCell + kCell / 2.0;
        const int grid = grids[pick(rng)];
        Primitive p;
        p.shape = shape;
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
        out.push_back(p);
    }
    return out;
}

void Draw(GlApi& gl, const Primitive& p) {
    switch (p.shape) {
    case Shape::Line:
        gl.Begin(kGlLines);
        gl.Vertex2f(Ndc(p.x0), Ndc(p.y0));
        gl.Vertex2f(Ndc(p.x1), Ndc(p.y1));
        gl.End();
        break;
    case Shape::Dot:
        gl.Begin(kGlPoints);
        gl.Vertex2f(Ndc(p.x0), Ndc(p.y0));
        gl.End();
        break;
    case Shape::Square: {
        // As the markers are: one pixel to each side, the corners summed
        // in single precision.
        const float h = static_cast<float>(1.0 / (kSize * 0.5));
        const float x = Ndc(p.x0), y = Ndc(p.y0);
        gl.Rectf(x - h, y - h, x + h, y + h);
        break;
    }
    }
}

CoverCuller::RulePixels Rules(const Primitive& p) {
    const CullViewport v{0, 0, kSize, kSize};
    switch (p.shape) {
    case Shape::Line:
        return CoverCuller::LinePixels(v, Ndc(p.x0), Ndc(p.y0), Ndc(p.x1), Ndc(p.y1));
    case Shape::Dot:
        return CoverCuller::DotPixels(v, Ndc(p.x0), Ndc(p.y0));
    case Shape::Square:
        break;
    }
    const float h = static_cast<float>(1.0 / (kSize * 0.5));
    const float x = Ndc(p.x0), y = Ndc(p.y0);
    return CoverCuller::RectPixels(v, x - h, y - h, x + h, y + h);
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
std::vector<std::string> CheckFrame(OffscreenGl& context, const std::vector<Primitive>& prims) {
    ImmediateGl gl;
    std::vector<std::string> faults;
    if (!context.Bind(kSize, kSize)) {
        faults.push_back("cannot bind the framebuffer");
        return faults;
    }
    gl.Viewport(0, 0, kSize, kSize);
    gl.Clear(kGlColorBufferBit | kGlDepthBufferBit);
    gl.Color3f(1, 1, 1);
    for (const Primitive& p : prims)
        Draw(gl, p);
    const RgbaImage img = context.Read();
    context.Release();
    // Window rows count upwards, the image's downwards.
    const auto lit = [&](long long x, long long y) {
        if (x < 0 || y < 0 || x >= kSize || y >= kSize)
            return false;
        return img.At(static_cast<int>(x), static_cast<int>(kSize - 1 - y)).r != 0;
    };
    for (std::size_t k = 0; k < prims.size(); ++k) {
        const int c = static_cast<int>(k);
        const long long x0 = (c % kCells) * kCell, y0 = (c / kCells) * kCell;
        const CoverCuller::RulePixels r = Rules(prims[k]);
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
            faults.push_back(Describe(prims[k]) + ":" + os.str());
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
    {"Lines", Shape::Line, 40},
    {"Squares", Shape::Square, 10},
    {"Dots", Shape::Dot, 10},
};

INSTANTIATE_TEST_SUITE_P(Shapes, CullRulesOnGl, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ShapeCase>& p) {
                             return std::string(p.param.name);
                         });

} // namespace
