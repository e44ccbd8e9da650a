// SPDX-License-Identifier: MIT
// Vertex-array drawing of the scene with depth levels in drawing order.
#include "render/BatchedGl.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "editor/CurvePoint.h"
#include "render/PixelToGl.h"

namespace {

// Circle centres are tracked on this margin around the viewport; centres
// beyond it are always drawn.
constexpr int kCentreMargin = 8;

} // namespace

BatchedGl::BatchedGl(std::size_t chunkVertices, int maxLevels)
    : m_chunk(std::max<std::size_t>(chunkVertices & ~std::size_t{3}, 4)), m_levelCap(maxLevels) {
    m_points.reserve(m_chunk);
    m_lines.reserve(m_chunk + 2);
    m_quads.reserve(m_chunk);
}

std::size_t BatchedGl::ReservedBytes() const {
    return (m_points.capacity() + m_lines.capacity() + m_quads.capacity()) * sizeof(Vertex) +
           m_visible.capacity() + m_circleHidden.capacity() * sizeof(std::uint16_t) +
           (m_centres.capacity() + m_covered.capacity()) * sizeof(std::uint64_t);
}

void BatchedGl::ReadDepthBits() {
    GLint bits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &bits);
    m_configured = true;
    // A point's window position is snapped to the sub-pixel grid: within one
    // step of it (and a hair of float rounding) of a pixel edge, which pixel
    // it lights is not known.
    GLint subpixel = 0;
    glGetIntegerv(GL_SUBPIXEL_BITS, &subpixel);
    m_pointSlack = subpixel >= 6 ? std::ldexp(1.0, -std::min(subpixel, 12)) + 1.0 / 4096 : 1.0 / 64;
    if (bits < 4) {
        m_direct = true;
        return;
    }
    m_direct = false;
    // Levels four depth units apart: z = 1 - level * 2^(3 - bits) gives a
    // window depth of 1 - level * 2^(2 - bits), exact in float. Beyond 24
    // bits the 24-bit spacing is kept, since z has 24 significant bits.
    const int d = std::min<int>(bits, 24);
    m_zStep = static_cast<float>(1.0 / static_cast<double>(1 << (d - 3)));
    m_maxLevel = (1 << (d - 2)) - 1;
    if (m_levelCap > 0)
        m_maxLevel = std::min(m_maxLevel, m_levelCap);
}

void BatchedGl::DrawPending() {
    if (m_points.empty() && m_lines.empty() && m_quads.empty())
        return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    auto draw = [](GLenum mode, std::vector<Vertex>& v) {
        if (v.empty())
            return;
        glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &v[0].x);
        glColorPointer(3, GL_FLOAT, sizeof(Vertex), &v[0].r);
        glDrawArrays(mode, 0, static_cast<GLsizei>(v.size()));
        v.clear();
    };
    draw(GL_QUADS, m_quads);
    draw(GL_LINES, m_lines);
    draw(GL_POINTS, m_points);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_DEPTH_TEST);
}

// Opens a new run when the colour differs from the last run's; clears the
// depth buffer when the levels are used up.
void BatchedGl::NextLevel() {
    if (m_runOpen && m_r == m_runR && m_g == m_runG && m_b == m_runB)
        return;
    if (m_level >= m_maxLevel) {
        // Only called between batches, so everything pending is complete.
        DrawPending();
        glClear(GL_DEPTH_BUFFER_BIT);
        ++m_depthWraps;
        m_level = 0;
    }
    ++m_level;
    m_z = static_cast<float>(1.0 - m_level * static_cast<double>(m_zStep));
    m_runR = m_r;
    m_runG = m_g;
    m_runB = m_b;
    m_runOpen = true;
}

void BatchedGl::Push(std::vector<Vertex>& v, float x, float y) {
    v.push_back({x, y, m_z, m_r, m_g, m_b});
}

// The circles VisibleMarkers left in with some of their segments covered
// come in the order of their points. Each lines batch is compared, vertex
// by vertex, with the next of them; a segment is left out only when the
// batch has matched that circle exactly so far and the segment is one that
// was found covered, so any other batch is drawn as it comes.
void BatchedGl::NextCircle(int from) {
    m_circleCursor = -1;
    if (m_cullPoints == nullptr)
        return;
    for (int i = from; i < m_cullCount; ++i)
        if (m_circleHidden[static_cast<std::size_t>(i)] != 0) {
            m_circleCursor = i;
            break;
        }
    if (m_circleCursor < 0)
        return;
    const PixelPos c = ToPixel(m_cullPoints[m_circleCursor]);
    int k = 0;
    TraceCircle(m_cullMap, c.x, c.y, kMarkerCircleRadius,
                [&](float x0, float y0, float x1, float y1) {
                    if (k + 4 <= 2 * kCircleVertices) {
                        m_circleVertices[k] = x0;
                        m_circleVertices[k + 1] = y0;
                        m_circleVertices[k + 2] = x1;
                        m_circleVertices[k + 3] = y1;
                    }
                    k += 4;
                });
    if (k != 2 * kCircleVertices)
        m_circleCursor = -1;
}

void BatchedGl::StartCircleMatch() {
    m_batchVertex = 0;
    m_circleMatch = m_circleCursor >= 0;
}

// Whether (x, y) is the vertex the expected circle has at this place.
bool BatchedGl::CircleVertexMatches(float x, float y) const {
    const int k = m_batchVertex;
    return k < kCircleVertices && m_circleVertices[2 * k] == x && m_circleVertices[2 * k + 1] == y;
}

// For the second vertex of a segment of the expected circle: whether that
// segment was found covered.
bool BatchedGl::CircleSegmentHidden() const {
    return (m_circleHidden[static_cast<std::size_t>(m_circleCursor)] >> (m_batchVertex / 2)) & 1;
}

void BatchedGl::Clear(unsigned mask) {
    DrawPending();
    glClear(mask);
    // A new paint asks for the circles anew.
    m_cullPoints = nullptr;
    m_circleCursor = -1;
    // The framebuffer may differ from paint to paint.
    ReadDepthBits();
    if (mask & GL_DEPTH_BUFFER_BIT) {
        m_level = 0;
        m_runOpen = false;
    }
}

void BatchedGl::Color3f(float r, float g, float b) {
    m_r = r;
    m_g = g;
    m_b = b;
    if (m_direct || m_batch == Batch::Direct)
        glColor3f(r, g, b);
}

void BatchedGl::Begin(unsigned mode) {
    if (!m_configured)
        ReadDepthBits();
    if (m_direct) {
        glBegin(mode);
        return;
    }
    if (mode == GL_POINTS || mode == GL_LINES) {
        NextLevel();
        m_batch = mode == GL_POINTS ? Batch::Points : Batch::Lines;
        if (mode == GL_LINES)
            StartCircleMatch();
        return;
    }
    // Other primitives are not batched: draw what is pending, then this one
    // as it comes, with no depth test, covering what came before.
    DrawPending();
    m_runOpen = false;
    m_batch = Batch::Direct;
    glColor3f(m_r, m_g, m_b);
    glBegin(mode);
}

void BatchedGl::End() {
    if (m_direct || m_batch == Batch::Direct) {
        glEnd();
    } else if (m_batch == Batch::Lines) {
        // GL drops the unpaired last vertex of a lines batch.
        if (m_lines.size() % 2 != 0)
            m_lines.pop_back();
        // The circle expected next came whole: look out for the one after.
        if (m_circleMatch && m_batchVertex == kCircleVertices)
            NextCircle(m_circleCursor + 1);
    }
    m_circleMatch = false;
    m_batch = Batch::None;
}

void BatchedGl::Vertex2f(float x, float y) {
    switch (m_batch) {
    case Batch::Points:
        if (m_points.size() >= m_chunk)
            DrawPending();
        Push(m_points, x, y);
        break;
    case Batch::Lines:
        // A full array is drawn only between segments: the lines array
        // holds only whole segments outside a batch, so an even size is a
        // segment boundary (it has room for one vertex past the chunk).
        if (m_lines.size() % 2 == 0 && m_lines.size() >= m_chunk)
            DrawPending();
        if (m_circleMatch && !CircleVertexMatches(x, y))
            m_circleMatch = false;
        if (m_lines.size() % 2 != 0) {
            // A segment of zero length exits no pixel's diamond and so
            // produces no fragment; a covered one of the circle expected
            // shows nothing either: leave them out.
            if ((m_lines.back().x == x && m_lines.back().y == y) ||
                (m_circleMatch && CircleSegmentHidden())) {
                m_circleSegmentsLeftOut += m_circleMatch;
                m_lines.pop_back();
                ++m_batchVertex;
                break;
            }
        }
        Push(m_lines, x, y);
        ++m_batchVertex;
        break;
    default:
        glVertex2f(x, y);
        break;
    }
}

void BatchedGl::Rectf(float x1, float y1, float x2, float y2) {
    if (!m_configured)
        ReadDepthBits();
    if (m_direct) {
        glRectf(x1, y1, x2, y2);
        return;
    }
    NextLevel();
    if (m_quads.size() + 4 > m_chunk)
        DrawPending();
    // The corner order of glRectf.
    Push(m_quads, x1, y1);
    Push(m_quads, x2, y1);
    Push(m_quads, x2, y2);
    Push(m_quads, x1, y2);
}

void BatchedGl::Flush() {
    DrawPending();
    glFlush();
}

// State changes apply from here on: what is pending is drawn first.
void BatchedGl::Scissor(int x, int y, int width, int height) {
    DrawPending();
    glScissor(x, y, width, height);
}
void BatchedGl::Enable(unsigned cap) {
    DrawPending();
    glEnable(cap);
}
void BatchedGl::Disable(unsigned cap) {
    DrawPending();
    glDisable(cap);
}

void BatchedGl::Viewport(int x, int y, int width, int height) {
    DrawPending();
    glViewport(x, y, width, height);
    m_viewX = x;
    m_viewY = y;
    m_viewWidth = width;
    m_viewHeight = height;
}

void BatchedGl::LoadIdentity() {
    DrawPending();
    glLoadIdentity();
}

namespace {

// A set of pixel positions on the viewport and a margin around it, one bit
// each; positions beyond it are not tracked. The bits are kept in tiles of
// 8 x 8 pixels, one word each, so that a box is tested a tile at a time.
class PixelBits {
  public:
    void Reset(std::vector<std::uint64_t>& store, int width, int height) {
        m_w = static_cast<long long>(width) + 2 * kCentreMargin;
        m_h = static_cast<long long>(height) + 2 * kCentreMargin;
        m_tilesW = (m_w + 7) / 8;
        const std::size_t words = static_cast<std::size_t>(m_tilesW * ((m_h + 7) / 8));
        if (store.size() < words)
            store.resize(words);
        std::fill(store.begin(), store.begin() + static_cast<std::ptrdiff_t>(words), 0);
        m_bits = store.data();
    }
    bool Tracked(long long x, long long y) const {
        x += kCentreMargin;
        y += kCentreMargin;
        return x >= 0 && y >= 0 && x < m_w && y < m_h;
    }
    // Only for tracked positions.
    bool Test(long long x, long long y) const {
        x += kCentreMargin;
        y += kCentreMargin;
        return (m_bits[Word(x, y)] >> Bit(x, y)) & 1;
    }
    void Set(long long x, long long y) {
        x += kCentreMargin;
        y += kCentreMargin;
        m_bits[Word(x, y)] |= std::uint64_t{1} << Bit(x, y);
    }
    // Whether every position of the inclusive box is tracked and set.
    bool AllSet(long long x0, long long x1, long long y0, long long y1) const {
        if (x0 > x1 || y0 > y1 || !Tracked(x0, y0) || !Tracked(x1, y1))
            return false;
        x0 += kCentreMargin;
        x1 += kCentreMargin;
        y0 += kCentreMargin;
        y1 += kCentreMargin;
        for (long long ty = y0 >> 3; ty <= y1 >> 3; ++ty) {
            const long long r0 = std::max(y0 - ty * 8, 0LL), r1 = std::min(y1 - ty * 8, 7LL);
            // One bit in each byte of the rows r0..r1.
            const std::uint64_t rows = (~std::uint64_t{0} >> (8 * (7 - r1))) &
                                       (~std::uint64_t{0} << (8 * r0)) & 0x0101010101010101ULL;
            for (long long tx = x0 >> 3; tx <= x1 >> 3; ++tx) {
                const long long c0 = std::max(x0 - tx * 8, 0LL), c1 = std::min(x1 - tx * 8, 7LL);
                const std::uint64_t cols =
                    ((std::uint64_t{2} << c1) - 1) & ~((std::uint64_t{1} << c0) - 1);
                const std::uint64_t mask = rows * cols;
                if ((m_bits[static_cast<std::size_t>(ty * m_tilesW + tx)] & mask) != mask)
                    return false;
            }
        }
        return true;
    }

  private:
    std::size_t Word(long long x, long long y) const {
        return static_cast<std::size_t>((y >> 3) * m_tilesW + (x >> 3));
    }
    static unsigned Bit(long long x, long long y) {
        return static_cast<unsigned>(((y & 7) << 3) | (x & 7));
    }
    std::uint64_t* m_bits = nullptr;
    long long m_w = 0;
    long long m_h = 0;
    long long m_tilesW = 0;
};

// Slack, in pixels, for float rounding of the coordinates and the
// rasteriser's sub-pixel snapping. Edges this close to a pixel centre give
// an uncertain pixel set; bounds are widened by it.
constexpr double kEdgeMargin = 1.0 / 64.0;

// floor and ceil for values well inside the range of long long, inline.
long long Floor(double v) {
    const auto t = static_cast<long long>(v);
    return t - (static_cast<double>(t) > v);
}
long long Ceil(double v) {
    const auto t = static_cast<long long>(v);
    return t + (static_cast<double>(t) < v);
}

// Pixels [k0, k1] whose centres k + 0.5 lie in the closed interval [lo, hi]
// (finite bounds within 1e15).
void CentresWithin(double lo, double hi, long long& k0, long long& k1) {
    k0 = Ceil(lo - 0.5);
    k1 = Floor(hi - 0.5);
}

bool Finite(double a, double b) {
    return a > -1e15 && a < 1e15 && b > -1e15 && b < 1e15;
}

// The pixels a filled rectangle with window edges (lo, hi) certainly covers:
// those whose centres lie inside; false when an edge is too near a centre to
// be sure.
bool CertainCentres(double lo, double hi, long long& k0, long long& k1) {
    const double fa = (lo - 0.5) - static_cast<double>(Floor(lo - 0.5));
    const double fb = (hi - 0.5) - static_cast<double>(Floor(hi - 0.5));
    if (fa < kEdgeMargin || fa > 1.0 - kEdgeMargin || fb < kEdgeMargin || fb > 1.0 - kEdgeMargin)
        return false;
    CentresWithin(lo, hi, k0, k1);
    return true;
}

// Whether v lies at least the slack away from a whole number.
bool AwayFromWhole(double v) {
    const double f = v - static_cast<double>(Floor(v));
    return f >= kEdgeMargin && f <= 1.0 - kEdgeMargin;
}

// TruncToInt, inline for the values that fit an int.
int Trunc(double v) {
    return v > -2147483648.0 && v < 2147483648.0 ? static_cast<int>(v) : TruncToInt(v);
}

// NDC to window coordinates of the current viewport, and the viewport's
// inner pixels: those at least one pixel from its edges, where clipping
// cannot change what a line or a point lights.
struct Window {
    double sx, sy, ox, oy;
    long long innerX0, innerX1, innerY0, innerY1;
    double X(float x) const { return (static_cast<double>(x) + 1.0) * sx + ox; }
    double Y(float y) const { return (static_cast<double>(y) + 1.0) * sy + oy; }
    bool Inner(long long x, long long y) const {
        return x >= innerX0 && x <= innerX1 && y >= innerY0 && y <= innerY1;
    }
};

// The pixels of a one-pixel line from (ua, va) to (ub, vb), with u its major
// axis (|ub - ua| >= |vb - va| > 0 or ua != ub), in window coordinates, as
// the diamond-exit rule lights them:
// - `may(u, v)` is called for every pixel it could light, until it returns
//   false: pixels in the columns whose centres lie within half a pixel of
//   the ends along u, and within half a pixel across of the line through
//   the ends. A pixel the line crosses has its centre within half a pixel
//   of it along each axis; along v that bound holds at the column's centre
//   because the slope is at most one.
// - `certain(u, v)` for the pixels it certainly lights: in the columns whose
//   whole diamond lies between the ends, the pixel whose centre is nearer
//   than half a pixel across, so that the line enters its diamond and
//   leaves it again. Lines close to 45 degrees give none, so that the
//   rasteriser cannot take the other axis as the major one.
// The slack widens the first set and narrows the second. Pixels are passed
// as (column, row) of the major axis, for the caller to transpose.
// The last pixel of the tile column that pixel k is in.
long long NextTile(long long k) {
    return k + 7 - ((k + kCentreMargin) & 7);
}

template <class Box, class May>
bool MayLightAll(double ua, double va, double ub, double vb, double slack, Box&& box, May&& may) {
    if (ua > ub) {
        std::swap(ua, ub);
        std::swap(va, vb);
    }
    const double s = (vb - va) / (ub - ua);
    const double d = 0.5 + slack;
    long long k0, k1;
    CentresWithin(ua - d, ub + d, k0, k1);
    auto across = [&](long long k) { return va + s * ((static_cast<double>(k) + 0.5) - ua); };
    // A column of tiles at a time: first the box around its candidates,
    // which is cheap and mostly settles it once the cover is dense; pixel by
    // pixel only where the box is not all covered.
    for (long long g = k0; g <= k1; g = NextTile(g) + 1) {
        const long long g1 = std::min(NextTile(g), k1);
        const double v0 = across(g), v1 = across(g1);
        long long r0, r1;
        CentresWithin(std::min(v0, v1) - d, std::max(v0, v1) + d, r0, r1);
        if (box(g, g1, r0, r1))
            continue;
        for (long long k = g; k <= g1; ++k) {
            const double v = across(k);
            CentresWithin(v - d, v + d, r0, r1);
            for (long long r = r0; r <= r1; ++r)
                if (!may(k, r))
                    return false;
        }
    }
    return true;
}

template <class Certain>
void CertainlyLights(double ua, double va, double ub, double vb, double slack, bool ends,
                     Certain&& certain) {
    if (ua > ub) {
        std::swap(ua, ub);
        std::swap(va, vb);
    }
    if (std::abs(vb - va) > 0.875 * (ub - ua))
        return;
    const double s = (vb - va) / (ub - ua);
    // With `ends`, also the columns the ends lie in, for the pixels whose
    // diamond the line enters and leaves again: the ends lie outside it.
    const double inset = ends ? slack : 0.5 + slack;
    long long k0, k1;
    CentresWithin(ua + inset, ub - inset, k0, k1);
    for (long long k = k0; k <= k1; ++k) {
        const double uc = static_cast<double>(k) + 0.5;
        const double v = va + s * (uc - ua);
        const long long r = Floor(v);
        const double f = v - static_cast<double>(r);
        if (f < slack || f > 1.0 - slack)
            continue;
        const double vc = static_cast<double>(r) + 0.5;
        if (ends && (std::abs(ua - uc) + std::abs(va - vc) < 0.5 + slack ||
                     std::abs(ub - uc) + std::abs(vb - vc) < 0.5 + slack))
            continue;
        certain(k, r);
    }
}

// The culling state of one paint: the pixels certainly drawn by the
// primitives looked at so far, which all come later in the scene than the
// one being tested.
struct Cover {
    PixelBits bits;
    Window w;

    // Whether every pixel a one-pixel line from a to b (GL coordinates)
    // could light is covered. Zero-length segments light nothing. The cost
    // follows the line's length, and stops at the first pixel left open.
    bool Segment(float ax, float ay, float bx, float by) const {
        if (ax == bx && ay == by)
            return true;
        const double xa = w.X(ax), xb = w.X(bx), ya = w.Y(ay), yb = w.Y(by);
        if (!Finite(xa, xb) || !Finite(ya, yb))
            return false;
        // Both ends' boxes tracked, or the line is not looked at.
        const double d = 0.5 + kEdgeMargin;
        long long x0, x1, y0, y1;
        CentresWithin(std::min(xa, xb) - d, std::max(xa, xb) + d, x0, x1);
        CentresWithin(std::min(ya, yb) - d, std::max(ya, yb) + d, y0, y1);
        if (!bits.Tracked(x0, y0) || !bits.Tracked(x1, y1))
            return false;
        // A line lights nothing outside the box of its ends widened by half
        // a pixel either: such candidates need no cover.
        auto covered = [&](long long x, long long y) {
            return x < x0 || x > x1 || y < y0 || y > y1 || bits.Test(x, y);
        };
        auto boxCovered = [&](long long bx0, long long bx1, long long by0, long long by1) {
            return bits.AllSet(std::max(bx0, x0), std::min(bx1, x1), std::max(by0, y0),
                               std::min(by1, y1));
        };
        if (std::abs(xb - xa) >= std::abs(yb - ya))
            return MayLightAll(xa, ya, xb, yb, kEdgeMargin, boxCovered, covered);
        return MayLightAll(
            ya, xa, yb, xb, kEdgeMargin,
            [&](long long c0, long long c1, long long r0, long long r1) {
                return boxCovered(r0, r1, c0, c1);
            },
            [&](long long y, long long x) { return covered(x, y); });
    }

    // Adds the pixels the line from a to b certainly lights.
    void AddSegment(float ax, float ay, float bx, float by) {
        ForCertain(ax, ay, bx, by, kEdgeMargin, false, [&](long long x, long long y) {
            if (w.Inner(x, y))
                bits.Set(x, y);
        });
    }
    template <class F>
    void ForCertain(float ax, float ay, float bx, float by, double slack, bool ends, F&& f) const {
        const double xa = w.X(ax), xb = w.X(bx), ya = w.Y(ay), yb = w.Y(by);
        if (!Finite(xa, xb) || !Finite(ya, yb))
            return;
        if (std::abs(xb - xa) >= std::abs(yb - ya))
            CertainlyLights(xa, ya, xb, yb, slack, ends, f);
        else
            CertainlyLights(ya, xa, yb, xb, slack, ends,
                            [&](long long y, long long x) { f(x, y); });
    }
    template <class F>
    void ForMay(float ax, float ay, float bx, float by, double slack, F&& f) const {
        const double xa = w.X(ax), xb = w.X(bx), ya = w.Y(ay), yb = w.Y(by);
        if ((ax == bx && ay == by) || !Finite(xa, xb) || !Finite(ya, yb))
            return;
        auto none = [](long long, long long, long long, long long) { return false; };
        auto all = [&](long long x, long long y) {
            f(x, y);
            return true;
        };
        if (std::abs(xb - xa) >= std::abs(yb - ya))
            MayLightAll(xa, ya, xb, yb, slack, none, all);
        else
            MayLightAll(ya, xa, yb, xb, slack, none, [&](long long y, long long x) {
                f(x, y);
                return true;
            });
    }

    // A one-pixel point at (x, y) (GL coordinates) lights the pixel its
    // window position falls in. Whether it is covered: the pixels it could
    // light with the slack all are. Adds its pixel when certain.
    bool Point(float x, float y) const {
        const double xw = w.X(x), yw = w.Y(y);
        if (!Finite(xw, yw))
            return false;
        const auto x0 = Floor(xw - kEdgeMargin);
        const auto x1 = Floor(xw + kEdgeMargin);
        const auto y0 = Floor(yw - kEdgeMargin);
        const auto y1 = Floor(yw + kEdgeMargin);
        return bits.AllSet(x0, x1, y0, y1);
    }
    void AddPoint(float x, float y) {
        const double xw = w.X(x), yw = w.Y(y);
        if (!Finite(xw, yw) || !AwayFromWhole(xw) || !AwayFromWhole(yw))
            return;
        const auto px = Floor(xw);
        const auto py = Floor(yw);
        if (w.Inner(px, py))
            bits.Set(px, py);
    }
};

// Every marker circle is the same outline moved by whole pixels, so what
// one lights, moved along, is what any other lights: the outline is traced
// once per paint around a reference centre, with the slack widened (for the
// may-set) and narrowed (for the certain set) by far more than the rounding
// of the moved vertices can differ. Only when one canvas pixel is one window
// pixel; otherwise each circle is traced. The outline's vertices lie on
// pixel edges, so the pixels its segments certainly light include those in
// the columns of their ends: each segment enters and leaves their diamonds,
// its ends outside them.
class CircleShape {
  public:
    void Build(const Cover& cover, const PixelToGl& m, float halfWidth, float halfHeight) {
        m_may.n = m_certain.n = 0;
        m_valid = cover.w.sx == static_cast<double>(halfWidth) &&
                  cover.w.sy == static_cast<double>(halfHeight);
        if (!m_valid)
            return;
        const int cx = static_cast<int>(halfWidth), cy = static_cast<int>(halfHeight);
        m_valid = Centre(cover.w, m, cx, cy, m_refX, m_refY);
        if (!m_valid)
            return;
        constexpr double kShift = 1.0 / 128.0;
        int k = 0;
        TraceCircle(m, cx, cy, kMarkerCircleRadius, [&](float x0, float y0, float x1, float y1) {
            m_valid = m_valid && k < kSegments;
            if (!m_valid)
                return;
            m_segment[k].n = 0;
            cover.ForMay(x0, y0, x1, y1, kEdgeMargin + kShift, [&](long long x, long long y) {
                m_valid = m_valid && m_may.Add(x - m_refX, y - m_refY) &&
                          m_segment[k].Add(x - m_refX, y - m_refY);
            });
            cover.ForCertain(x0, y0, x1, y1, kEdgeMargin + kShift, true,
                             [&](long long x, long long y) {
                                 m_valid = m_valid && m_certain.Add(x - m_refX, y - m_refY);
                             });
            ++k;
        });
        m_valid = m_valid && k == kSegments;
    }
    bool Valid() const { return m_valid; }

    // The window pixel of the canvas pixel (cx, cy); false when its window
    // position is not within a hair of a whole pixel corner.
    static bool Centre(const Window& w, const PixelToGl& m, int cx, int cy, long long& x,
                       long long& y) {
        const double wx = w.X(m.X(cx)), wy = w.Y(m.Y(cy));
        if (!Finite(wx, wy))
            return false;
        x = Floor(wx + 0.5);
        y = Floor(wy + 0.5);
        return std::abs(wx - static_cast<double>(x)) < 1.0 / 1024 &&
               std::abs(wy - static_cast<double>(y)) < 1.0 / 1024;
    }

    // Bit k set where segment k of the circle around window pixel (x, y)
    // lights only covered pixels; all bits of kAllSegments where the whole
    // circle does.
    static constexpr int kSegments = 14;
    static constexpr std::uint16_t kAllSegments = (1u << kSegments) - 1;
    std::uint16_t CoveredSegments(const PixelBits& bits, long long x, long long y) const {
        if (!bits.Tracked(x + m_may.x0, y + m_may.y0) || !bits.Tracked(x + m_may.x1, y + m_may.y1))
            return 0;
        unsigned mask = 0;
        for (int k = 0; k < kSegments; ++k) {
            const auto& o = m_segment[k];
            bool covered = true;
            for (int j = 0; j < o.n && covered; ++j)
                covered = bits.Test(x + o.dx[j], y + o.dy[j]);
            mask |= static_cast<unsigned>(covered) << k;
        }
        return static_cast<std::uint16_t>(mask);
    }
    void AddCertain(PixelBits& bits, const Window& w, long long x, long long y) const {
        for (int k = 0; k < m_certain.n; ++k)
            if (w.Inner(x + m_certain.dx[k], y + m_certain.dy[k]))
                bits.Set(x + m_certain.dx[k], y + m_certain.dy[k]);
    }

  private:
    // Offsets from the centre, each once.
    template <int kMax> struct Offsets {
        int dx[kMax], dy[kMax];
        int n = 0;
        long long x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        bool Add(long long x, long long y) {
            for (int k = 0; k < n; ++k)
                if (dx[k] == x && dy[k] == y)
                    return true;
            if (n == kMax || std::abs(x) > 8 || std::abs(y) > 8)
                return false;
            x0 = n == 0 ? x : std::min(x0, x);
            x1 = n == 0 ? x : std::max(x1, x);
            y0 = n == 0 ? y : std::min(y0, y);
            y1 = n == 0 ? y : std::max(y1, y);
            dx[n] = static_cast<int>(x);
            dy[n] = static_cast<int>(y);
            ++n;
            return true;
        }
    };
    Offsets<256> m_may, m_certain;
    Offsets<64> m_segment[kSegments];
    long long m_refX = 0, m_refY = 0;
    bool m_valid = false;
};

// Bit k set where segment k of the circle around c is covered.
std::uint16_t CoveredSegments(const Cover& cover, const PixelToGl& m, PixelPos c) {
    std::uint16_t mask = 0;
    int k = 0;
    TraceCircle(m, c.x, c.y, kMarkerCircleRadius, [&](float x0, float y0, float x1, float y1) {
        if (k < 16 && cover.Segment(x0, y0, x1, y1))
            mask = static_cast<std::uint16_t>(mask | (1u << k));
        ++k;
    });
    return mask;
}

// Whether later primitives of the polygon may cover enough of the earlier
// ones to pay for looking: its markers could fill the canvas, or at least a
// quarter of its segments are short. Points spread over the canvas and
// joined by long lines cover little, and the search costs more than drawing
// what it would leave out.
// Polygons up to this many points that are not worth culling are drawn
// straight.
constexpr int kDirectPoints = 20'000;

bool WorthCulling(const CurvePoint* points, int n, float halfWidth, float halfHeight, int viewWidth,
                  int viewHeight) {
    constexpr double kMarkerPixels = 49.0; // the box of a marker circle
    constexpr double kShortSegment = 8.0;  // window pixels along both axes
    if (n * kMarkerPixels >= static_cast<double>(viewWidth) * viewHeight)
        return true;
    // Window pixels per canvas pixel along each axis.
    const double sx = viewWidth / (2.0 * halfWidth), sy = viewHeight / (2.0 * halfHeight);
    int shortSegments = 0;
    for (int i = 1; i < n; ++i)
        shortSegments += std::abs(points[i].x - points[i - 1].x) * sx +
                             std::abs(points[i].y - points[i - 1].y) * sy <=
                         kShortSegment;
    return 4 * shortSegments >= n - 1;
}

} // namespace

// One pass from the last point back, over what the scene draws for each
// point in reverse: circle, square (or, with markers off, the point), then
// the segment into the point. A primitive is left out when later ones cover
// every pixel it could draw:
// - a circle whose centre comes again later: its vertices depend on nothing
//   but the centre (radius and half-sizes are the same for the whole
//   paint), so the later one covers exactly its pixels;
// - any primitive whose possible pixels all lie in the cover, the pixels
//   certainly drawn by the later primitives that are drawn. A filled
//   rectangle covers the pixels whose centres lie inside it, a point the
//   pixel its position falls in, a line one pixel in each column it
//   crosses; where no edge comes near a pixel centre that set is certain;
// - a segment of a circle that is drawn, under the same test: the circle
//   is drawn without it (see CircleSegmentHidden).
const std::uint8_t* BatchedGl::VisibleMarkers(const CurvePoint* points, int n, float halfWidth,
                                              float halfHeight, bool markers) {
    if (m_viewWidth <= 0 || m_viewHeight <= 0 || n <= 0)
        return nullptr;
    if (!WorthCulling(points, n, halfWidth, halfHeight, m_viewWidth, m_viewHeight)) {
        // Few primitives, mostly long lines: the depth test on their many
        // fragments costs more than the calls batching saves, so the rest
        // of this paint goes straight to GL, after what is pending.
        if (markers && n <= kDirectPoints && !m_direct) {
            DrawPending();
            m_direct = true;
        }
        return nullptr;
    }
    if (m_visible.size() < static_cast<std::size_t>(n))
        m_visible.resize(static_cast<std::size_t>(n));
    PixelBits centres;
    centres.Reset(m_centres, m_viewWidth, m_viewHeight);
    Cover cover;
    cover.bits.Reset(m_covered, m_viewWidth, m_viewHeight);
    cover.w = Window{m_viewWidth * 0.5,
                     m_viewHeight * 0.5,
                     static_cast<double>(m_viewX),
                     static_cast<double>(m_viewY),
                     static_cast<long long>(m_viewX) + 1,
                     static_cast<long long>(m_viewX) + m_viewWidth - 2,
                     static_cast<long long>(m_viewY) + 1,
                     static_cast<long long>(m_viewY) + m_viewHeight - 2};
    const Window& w = cover.w;
    PixelBits& covered = cover.bits;

    const PixelToGl m{halfWidth, halfHeight};
    const float bw = m.SquareHalfWidth();
    const float bh = m.SquareHalfHeight();
    CircleShape shape;
    if (markers)
        shape.Build(cover, m, halfWidth, halfHeight);
    std::uint8_t* visible = m_visible.data();
    if (m_circleHidden.size() < static_cast<std::size_t>(n))
        m_circleHidden.resize(static_cast<std::size_t>(n));
    std::uint16_t* circleHidden = m_circleHidden.data();
    m_drawn = {};
    // The last box of possible pixels tested, and whether all were covered.
    // Cover only grows, so a covered box stays covered; the points of dense
    // polygons come many to a pixel, and their squares, dots and the short
    // segments between them mostly fall in the box just tested.
    struct Box {
        long long x0 = 1, x1 = 0, y0 = 1, y1 = 0;
        bool operator==(const Box&) const = default;
        bool Holds(const Box& b) const {
            return b.x0 >= x0 && b.x1 <= x1 && b.y0 >= y0 && b.y1 <= y1;
        }
    };
    Box lastBox;
    bool lastCovered = false;
    // After the cover grows, a box found open may be covered now.
    auto forget = [&] {
        lastBox = Box{};
        lastCovered = false;
    };
    auto boxCovered = [&](const Box& b) {
        if (!(b == lastBox)) {
            lastBox = b;
            lastCovered = covered.AllSet(b.x0, b.x1, b.y0, b.y1);
        }
        return lastCovered;
    };

    // The window positions for which a point's square has a box found
    // covered, shrunk by far more than the rounding of its corners: the
    // squares of dense polygons mostly fall in it, and so do the segments
    // that end within half a pixel of their point.
    constexpr double kHair = 1.0 / 1024;
    double fastX0 = 1, fastX1 = 0, fastY0 = 1, fastY1 = 0;
    // Every square centred there lights that same box only while a square
    // is two window pixels wide, one to each canvas pixel: on a screen
    // scaled by 1.25, a square 2.5 pixels wide lights two or three columns.
    const bool squaresOfTwo =
        w.sx == static_cast<double>(halfWidth) && w.sy == static_cast<double>(halfHeight);
    auto keepFast = [&](const Box& b) { // b: 2 x 2 pixels
        if (!squaresOfTwo)
            return;
        fastX0 = static_cast<double>(b.x0) + 0.5 + kEdgeMargin + kHair;
        fastX1 = static_cast<double>(b.x0) + 1.5 - kEdgeMargin - kHair;
        fastY0 = static_cast<double>(b.y0) + 0.5 + kEdgeMargin + kHair;
        fastY1 = static_cast<double>(b.y0) + 1.5 - kEdgeMargin - kHair;
    };

    // With markers off: the positions in a covered pixel, away from its
    // edges; a dot there, or a segment with both ends there, lights nothing
    // else.
    // A segment, whose slack is wider, needs its ends further from the edges.
    double segX0 = 1, segX1 = 0, segY0 = 1, segY1 = 0;
    auto keepFastPixel = [&](const Box& b) {
        const double x = static_cast<double>(b.x0), y = static_cast<double>(b.y0);
        fastX0 = x + m_pointSlack + kHair;
        fastX1 = x + 1.0 - m_pointSlack - kHair;
        fastY0 = y + m_pointSlack + kHair;
        fastY1 = y + 1.0 - m_pointSlack - kHair;
        segX0 = x + kEdgeMargin + kHair;
        segX1 = x + 1.0 - kEdgeMargin - kHair;
        segY0 = y + kEdgeMargin + kHair;
        segY1 = y + 1.0 - kEdgeMargin - kHair;
    };

    float px = m.X(points[n - 1].x);
    float py = m.Y(points[n - 1].y);
    double xw = w.X(px), yw = w.Y(py);
    for (int i = n - 1; i >= 0; --i) {
        std::uint8_t flags = kDrawSegment;
        const bool inFast = xw >= fastX0 && xw <= fastX1 && yw >= fastY0 && yw <= fastY1;
        circleHidden[i] = 0;
        if (markers) {
            flags |= kDrawSquare | kDrawCircle;
            const PixelPos c{Trunc(points[i].x), Trunc(points[i].y)};
            if (centres.Tracked(c.x, c.y)) {
                if (centres.Test(c.x, c.y)) {
                    flags &= static_cast<std::uint8_t>(~kDrawCircle);
                } else {
                    centres.Set(c.x, c.y);
                    long long wx, wy;
                    if (shape.Valid() && CircleShape::Centre(w, m, c.x, c.y, wx, wy)) {
                        const std::uint16_t hidden = shape.CoveredSegments(covered, wx, wy);
                        if (hidden == CircleShape::kAllSegments) {
                            flags &= static_cast<std::uint8_t>(~kDrawCircle);
                        } else {
                            circleHidden[i] = hidden;
                            shape.AddCertain(covered, w, wx, wy);
                        }
                    } else {
                        bool hidden = true;
                        TraceCircle(m, c.x, c.y, kMarkerCircleRadius,
                                    [&](float x0, float y0, float x1, float y1) {
                                        hidden = hidden && cover.Segment(x0, y0, x1, y1);
                                    });
                        if (hidden) {
                            flags &= static_cast<std::uint8_t>(~kDrawCircle);
                        } else {
                            circleHidden[i] = CoveredSegments(cover, m, c);
                            TraceCircle(m, c.x, c.y, kMarkerCircleRadius,
                                        [&](float x0, float y0, float x1, float y1) {
                                            cover.AddSegment(x0, y0, x1, y1);
                                        });
                        }
                    }
                    forget(); // the cover grew
                }
            }

            const double xlo = w.X(px - bw), xhi = w.X(px + bw);
            const double ylo = w.Y(py - bh), yhi = w.Y(py + bh);
            if (inFast) {
                flags &= static_cast<std::uint8_t>(~kDrawSquare);
            } else if (Finite(xlo, xhi) && Finite(ylo, yhi)) {
                // The pixels whose centres lie inside, with the slack.
                Box b;
                CentresWithin(xlo - kEdgeMargin, xhi + kEdgeMargin, b.x0, b.x1);
                CentresWithin(ylo - kEdgeMargin, yhi + kEdgeMargin, b.y0, b.y1);
                if (boxCovered(b)) {
                    flags &= static_cast<std::uint8_t>(~kDrawSquare);
                    if (b.x1 - b.x0 == 1 && b.y1 - b.y0 == 1)
                        keepFast(b);
                } else {
                    // With no edge near a centre those are certainly covered.
                    long long x0, x1, y0, y1;
                    if (CertainCentres(xlo, xhi, x0, x1) && CertainCentres(ylo, yhi, y0, y1) &&
                        x0 <= x1 && y0 <= y1 && covered.Tracked(x0, y0) &&
                        covered.Tracked(x1, y1)) {
                        for (long long y = y0; y <= y1; ++y)
                            for (long long x = x0; x <= x1; ++x)
                                covered.Set(x, y);
                        forget();
                    }
                }
            }
        } else {
            flags |= kDrawPoint;
            if (inFast) {
                flags &= static_cast<std::uint8_t>(~kDrawPoint);
            } else if (Finite(xw, yw)) {
                const double d = m_pointSlack;
                const Box b{Floor(xw - d), Floor(xw + d), Floor(yw - d), Floor(yw + d)};
                const bool single = b.x0 == b.x1 && b.y0 == b.y1;
                if (boxCovered(b)) {
                    flags &= static_cast<std::uint8_t>(~kDrawPoint);
                    if (single)
                        keepFastPixel(b);
                } else if (single && w.Inner(b.x0, b.y0)) {
                    // Its one pixel is certain.
                    covered.Set(b.x0, b.y0);
                    forget();
                    keepFastPixel(b);
                }
            }
        }

        if (i == 0) {
            flags &= static_cast<std::uint8_t>(~kDrawSegment);
        } else {
            const float qx = m.X(points[i - 1].x);
            const float qy = m.Y(points[i - 1].y);
            // A segment lights nothing beyond the box of its ends widened by
            // half a pixel; within the box just found covered, it is hidden.
            const double xq = w.X(qx), yq = w.Y(qy);
            bool hidden =
                inFast &&
                (markers ? std::abs(xq - xw) <= 0.5 - kHair && std::abs(yq - yw) <= 0.5 - kHair
                         : xq >= segX0 && xq <= segX1 && yq >= segY0 && yq <= segY1 &&
                               xw >= segX0 && xw <= segX1 && yw >= segY0 && yw <= segY1);
            if (!hidden && lastCovered) {
                const double xa = xq, xb = xw, ya = yq, yb = yw;
                if (Finite(xa, xb) && Finite(ya, yb)) {
                    const double d = 0.5 + kEdgeMargin;
                    Box b;
                    CentresWithin(std::min(xa, xb) - d, std::max(xa, xb) + d, b.x0, b.x1);
                    CentresWithin(std::min(ya, yb) - d, std::max(ya, yb) + d, b.y0, b.y1);
                    hidden = lastBox.Holds(b);
                }
            }
            if (hidden || cover.Segment(qx, qy, px, py)) {
                flags &= static_cast<std::uint8_t>(~kDrawSegment);
            } else {
                cover.AddSegment(qx, qy, px, py);
                forget();
            }
            px = qx;
            py = qy;
            xw = xq;
            yw = yq;
        }
        visible[i] = flags;
        m_drawn.squares += (flags & kDrawSquare) != 0;
        m_drawn.circles += (flags & kDrawCircle) != 0;
        m_drawn.points += (flags & kDrawPoint) != 0;
        m_drawn.segments += (flags & kDrawSegment) != 0;
    }
    // Only the batched path leaves out single segments of a circle.
    if (markers && !m_direct) {
        m_cullPoints = points;
        m_cullCount = n;
        m_cullMap = m;
        NextCircle(0);
    }
    return visible;
}
