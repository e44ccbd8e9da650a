// Vertex-array drawing of the scene with depth levels in drawing order.
#include "render/BatchedGl.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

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
           m_visible.capacity() +
           (m_centres.capacity() + m_covered.capacity()) * sizeof(std::uint64_t);
}

void BatchedGl::ReadDepthBits() {
    GLint bits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &bits);
    m_configured = true;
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

void BatchedGl::Clear(unsigned mask) {
    DrawPending();
    glClear(mask);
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
    } else if (m_batch == Batch::Lines && m_lines.size() % 2 != 0) {
        // GL drops the unpaired last vertex of a lines batch.
        m_lines.pop_back();
    }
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
        if (m_lines.size() % 2 == 0) {
            if (m_lines.size() >= m_chunk)
                DrawPending();
        } else if (m_lines.back().x == x && m_lines.back().y == y) {
            // A segment of zero length exits no pixel's diamond and so
            // produces no fragment: leave it out.
            m_lines.pop_back();
            break;
        }
        Push(m_lines, x, y);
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
// each; positions beyond it are not tracked.
class PixelBits {
  public:
    void Reset(std::vector<std::uint64_t>& store, int width, int height) {
        m_w = static_cast<long long>(width) + 2 * kCentreMargin;
        m_h = static_cast<long long>(height) + 2 * kCentreMargin;
        const std::size_t words = static_cast<std::size_t>((m_w * m_h + 63) / 64);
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
        const std::size_t k = Index(x, y);
        return (m_bits[k >> 6] >> (k & 63)) & 1;
    }
    void Set(long long x, long long y) {
        const std::size_t k = Index(x, y);
        m_bits[k >> 6] |= std::uint64_t{1} << (k & 63);
    }
    // Whether every position of the inclusive box is tracked and set.
    bool AllSet(long long x0, long long x1, long long y0, long long y1) const {
        if (x0 > x1 || y0 > y1 || !Tracked(x0, y0) || !Tracked(x1, y1))
            return false;
        for (long long y = y0; y <= y1; ++y)
            for (long long x = x0; x <= x1; ++x)
                if (!Test(x, y))
                    return false;
        return true;
    }

  private:
    std::size_t Index(long long x, long long y) const {
        return static_cast<std::size_t>((y + kCentreMargin) * m_w + (x + kCentreMargin));
    }
    std::uint64_t* m_bits = nullptr;
    long long m_w = 0;
    long long m_h = 0;
};

// Slack, in pixels, for float rounding of the coordinates and the
// rasteriser's sub-pixel snapping. Squares with an edge this close to a
// pixel centre have an uncertain pixel set; bounds are widened by it.
constexpr double kEdgeMargin = 1.0 / 64.0;

// Pixels [k0, k1] whose centres k + 0.5 lie in the closed interval [lo, hi].
void CentresWithin(double lo, double hi, long long& k0, long long& k1) {
    k0 = static_cast<long long>(std::ceil(lo - 0.5));
    k1 = static_cast<long long>(std::floor(hi - 0.5));
}

bool Finite(double a, double b) {
    return a > -1e15 && a < 1e15 && b > -1e15 && b < 1e15;
}

// The pixels a filled rectangle with window edges (lo, hi) certainly covers:
// those whose centres lie inside; false when an edge is too near a centre to
// be sure.
bool CertainCentres(double lo, double hi, long long& k0, long long& k1) {
    const double fa = (lo - 0.5) - std::floor(lo - 0.5);
    const double fb = (hi - 0.5) - std::floor(hi - 0.5);
    if (fa < kEdgeMargin || fa > 1.0 - kEdgeMargin || fb < kEdgeMargin || fb > 1.0 - kEdgeMargin)
        return false;
    CentresWithin(lo, hi, k0, k1);
    return true;
}

// NDC to window coordinates of the current viewport.
struct Window {
    double sx, sy, ox, oy;
    double X(float x) const { return (static_cast<double>(x) + 1.0) * sx + ox; }
    double Y(float y) const { return (static_cast<double>(y) + 1.0) * sy + oy; }
};

// Whether every pixel a one-pixel line from a to b (GL coordinates) could
// light is in `covered`. A line lights only pixels whose centres lie within
// half a pixel of it along each axis, so the box of its end points widened
// by half a pixel (and the slack) holds them all. Zero-length segments
// light nothing.
bool SegmentCovered(const PixelBits& covered, const Window& w, float ax, float ay, float bx,
                    float by) {
    if (ax == bx && ay == by)
        return true;
    const double xa = w.X(ax), xb = w.X(bx), ya = w.Y(ay), yb = w.Y(by);
    if (!Finite(xa, xb) || !Finite(ya, yb))
        return false;
    const double d = 0.5 + kEdgeMargin;
    long long x0, x1, y0, y1;
    CentresWithin(std::min(xa, xb) - d, std::max(xa, xb) + d, x0, x1);
    CentresWithin(std::min(ya, yb) - d, std::max(ya, yb) + d, y0, y1);
    return covered.AllSet(x0, x1, y0, y1);
}

} // namespace

// One pass from the last point back, over what the scene draws for each
// point in reverse: circle, square, then the segment into the point. A
// primitive is left out when later ones cover every pixel it could draw:
// - a circle whose centre comes again later: its vertices depend on nothing
//   but the centre (radius and half-sizes are the same for the whole
//   paint), so the later one covers exactly its pixels;
// - any primitive whose possible pixels all lie in `covered`, the pixels
//   certainly drawn by later squares. A filled rectangle covers the pixels
//   whose centres lie inside it; where no edge comes near a centre that set
//   is certain.
const std::uint8_t* BatchedGl::VisibleMarkers(const CurvePoint* points, int n, float halfWidth,
                                              float halfHeight) {
    if (m_viewWidth <= 0 || m_viewHeight <= 0 || n <= 0)
        return nullptr;
    if (m_visible.size() < static_cast<std::size_t>(n))
        m_visible.resize(static_cast<std::size_t>(n));
    PixelBits centres;
    centres.Reset(m_centres, m_viewWidth, m_viewHeight);
    PixelBits covered;
    covered.Reset(m_covered, m_viewWidth, m_viewHeight);

    const PixelToGl m{halfWidth, halfHeight};
    const float bw = m.SquareHalfWidth();
    const float bh = m.SquareHalfHeight();
    const Window w{m_viewWidth * 0.5, m_viewHeight * 0.5, static_cast<double>(m_viewX),
                   static_cast<double>(m_viewY)};
    std::uint8_t* visible = m_visible.data();
    for (int i = n - 1; i >= 0; --i) {
        std::uint8_t flags = kDrawSquare | kDrawCircle | kDrawSegment;
        const PixelPos c = ToPixel(points[i]);
        if (centres.Tracked(c.x, c.y)) {
            if (centres.Test(c.x, c.y)) {
                flags &= static_cast<std::uint8_t>(~kDrawCircle);
            } else {
                centres.Set(c.x, c.y);
                bool hidden = true;
                TraceCircle(m, c.x, c.y, kMarkerCircleRadius,
                            [&](float x0, float y0, float x1, float y1) {
                                hidden = hidden && SegmentCovered(covered, w, x0, y0, x1, y1);
                            });
                if (hidden)
                    flags &= static_cast<std::uint8_t>(~kDrawCircle);
            }
        }

        const float px = m.X(points[i].x);
        const float py = m.Y(points[i].y);
        const double xlo = w.X(px - bw), xhi = w.X(px + bw);
        const double ylo = w.Y(py - bh), yhi = w.Y(py + bh);
        if (Finite(xlo, xhi) && Finite(ylo, yhi)) {
            long long x0, x1, y0, y1;
            if (CertainCentres(xlo, xhi, x0, x1) && CertainCentres(ylo, yhi, y0, y1)) {
                if (covered.AllSet(x0, x1, y0, y1)) {
                    flags &= static_cast<std::uint8_t>(~kDrawSquare);
                } else if (x0 <= x1 && y0 <= y1 && covered.Tracked(x0, y0) &&
                           covered.Tracked(x1, y1)) {
                    for (long long y = y0; y <= y1; ++y)
                        for (long long x = x0; x <= x1; ++x)
                            covered.Set(x, y);
                }
            } else {
                CentresWithin(xlo - kEdgeMargin, xhi + kEdgeMargin, x0, x1);
                CentresWithin(ylo - kEdgeMargin, yhi + kEdgeMargin, y0, y1);
                if (covered.AllSet(x0, x1, y0, y1))
                    flags &= static_cast<std::uint8_t>(~kDrawSquare);
            }
        }

        if (i == 0 ||
            SegmentCovered(covered, w, m.X(points[i - 1].x), m.Y(points[i - 1].y), px, py))
            flags &= static_cast<std::uint8_t>(~kDrawSegment);
        visible[i] = flags;
    }
    return visible;
}
