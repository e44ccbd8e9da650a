// SPDX-License-Identifier: MIT
// The back-to-front pass that leaves out covered primitives.
#include "render/CoverCuller.h"

#include <algorithm>
#include <cmath>

#include "render/CurvatureComb.h"

namespace {

// Pixels of uncertainty of a vertex's window position: far more than the
// sub-pixel snapping of the rasterisers (1/256 pixel or finer) and the float
// rounding of the viewport transform.
constexpr double kSlack = 1.0 / 64;

// Pixels tracked around the viewport. Pixels next to it are never certain,
// so whatever may reach them is drawn.
constexpr int kMargin = 2;

// A set of pixels of a rectangle, one bit each, row by row.
class PixelSet {
  public:
    void Reset(std::vector<std::uint64_t>& store, long long x0, long long y0, long long w,
               long long h) {
        m_x0 = x0;
        m_y0 = y0;
        m_w = std::max(w, 0LL);
        m_h = std::max(h, 0LL);
        m_stride = (m_w + 63) / 64;
        const auto words = static_cast<std::size_t>(m_stride * m_h);
        if (store.size() < words)
            store.resize(words);
        std::fill(store.begin(), store.begin() + static_cast<std::ptrdiff_t>(words), 0);
        m_bits = store.data();
    }
    bool Tracked(long long x, long long y) const {
        return x >= m_x0 && y >= m_y0 && x < m_x0 + m_w && y < m_y0 + m_h;
    }
    // False for pixels not tracked.
    bool Test(long long x, long long y) const {
        if (!Tracked(x, y))
            return false;
        const long long u = x - m_x0;
        return (m_bits[Word(u, y)] >> (u & 63)) & 1;
    }
    void Set(long long x, long long y) {
        if (!Tracked(x, y))
            return;
        const long long u = x - m_x0;
        m_bits[Word(u, y)] |= std::uint64_t{1} << (u & 63);
    }
    // Whether every pixel of row y from xa to xb is set (xa <= xb).
    bool RowSet(long long y, long long xa, long long xb) const {
        if (!Tracked(xa, y) || !Tracked(xb, y))
            return false;
        const long long ua = xa - m_x0, ub = xb - m_x0;
        for (long long w = ua >> 6; w <= ub >> 6; ++w) {
            const long long lo = std::max(ua - w * 64, 0LL), hi = std::min(ub - w * 64, 63LL);
            const std::uint64_t mask =
                (hi == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << hi) - 1) &
                ~((std::uint64_t{1} << lo) - 1);
            if ((m_bits[static_cast<std::size_t>((y - m_y0) * m_stride + w)] & mask) != mask)
                return false;
        }
        return true;
    }

  private:
    std::size_t Word(long long u, long long y) const {
        return static_cast<std::size_t>((y - m_y0) * m_stride + (u >> 6));
    }
    std::uint64_t* m_bits = nullptr;
    long long m_x0 = 0, m_y0 = 0, m_w = 0, m_h = 0, m_stride = 0;
};

// Only for values well within the range of long long.
long long Floor(double v) {
    const auto t = static_cast<long long>(v);
    return t - (static_cast<double>(t) > v);
}
long long Ceil(double v) {
    const auto t = static_cast<long long>(v);
    return t + (static_cast<double>(t) < v);
}

// The viewport transform and the pixel regions the rules use.
struct Frame {
    double sx, sy, ox, oy;
    long long vx0, vx1, vy0, vy1; // the viewport's pixels, inclusive
    double X(float x) const { return (static_cast<double>(x) + 1.0) * sx + ox; }
    double Y(float y) const { return (static_cast<double>(y) + 1.0) * sy + oy; }
    // Within a pixel of the viewport (false for NaN): where vertices must
    // lie for a primitive to be tested at all.
    bool Near(double x, double y) const {
        return x >= static_cast<double>(vx0 - 1) && x <= static_cast<double>(vx1 + 2) &&
               y >= static_cast<double>(vy0 - 1) && y <= static_cast<double>(vy1 + 2);
    }
    // Inside the viewport: where both ends of a line must lie for its
    // pixels to be certain (clipping does not move them).
    bool Inside(double x, double y) const {
        return x >= static_cast<double>(vx0) && x <= static_cast<double>(vx1 + 1) &&
               y >= static_cast<double>(vy0) && y <= static_cast<double>(vy1 + 1);
    }
    bool InsidePixel(long long x, long long y) const {
        return x >= vx0 && x <= vx1 && y >= vy0 && y <= vy1;
    }
};

struct WindowPoint {
    double x, y;
};

class Pass {
  public:
    Pass(PixelSet& cover, const Frame& f) : m_cover(cover), m_f(f) {}

    // A one-pixel line a-b: whether every pixel it could light is covered.
    // In each column it crosses (x-major; rows for y-major lines) it lights
    // the pixel whose centre lies within half a pixel of the line at the
    // column's centre, the line taken half a pixel past its ends.
    bool LineCovered(WindowPoint a, WindowPoint b) const {
        if (a.x == b.x && a.y == b.y)
            return true; // lights nothing, wherever it is
        if (!m_f.Near(a.x, a.y) || !m_f.Near(b.x, b.y))
            return false;
        const bool xMajor = std::abs(b.x - a.x) >= std::abs(b.y - a.y);
        double ua = xMajor ? a.x : a.y, va = xMajor ? a.y : a.x;
        double ub = xMajor ? b.x : b.y, vb = xMajor ? b.y : b.x;
        if (ua > ub) {
            std::swap(ua, ub);
            std::swap(va, vb);
        }
        const double slope = (vb - va) / (ub - ua);
        const long long uLo = (xMajor ? m_f.vx0 : m_f.vy0) - 1;
        const long long uHi = (xMajor ? m_f.vx1 : m_f.vy1) + 1;
        const long long vLo = (xMajor ? m_f.vy0 : m_f.vx0) - 1;
        const long long vHi = (xMajor ? m_f.vy1 : m_f.vx1) + 1;
        const long long k0 = std::max(Ceil(ua - 1.0 - kSlack), uLo);
        const long long k1 = std::min(Floor(ub + kSlack), uHi);
        for (long long k = k0; k <= k1; ++k) {
            const double v = va + slope * (static_cast<double>(k) + 0.5 - ua);
            const long long j0 = std::max(Ceil(v - 1.0 - kSlack), vLo);
            const long long j1 = std::min(Floor(v + kSlack), vHi);
            for (long long j = j0; j <= j1; ++j)
                if (!(xMajor ? m_cover.Test(k, j) : m_cover.Test(j, k)))
                    return false;
        }
        return true;
    }

    // Adds the pixels the line certainly lights: in the columns (rows) at
    // least a pixel from both ends, where the line passes the column's
    // centre away from a pixel edge. Only for lines inside the viewport.
    void AddLine(WindowPoint a, WindowPoint b) {
        if (!m_f.Inside(a.x, a.y) || !m_f.Inside(b.x, b.y))
            return;
        if (a.x == b.x && a.y == b.y)
            return;
        const bool xMajor = std::abs(b.x - a.x) >= std::abs(b.y - a.y);
        double ua = xMajor ? a.x : a.y, va = xMajor ? a.y : a.x;
        double ub = xMajor ? b.x : b.y, vb = xMajor ? b.y : b.x;
        if (ua > ub) {
            std::swap(ua, ub);
            std::swap(va, vb);
        }
        const double slope = (vb - va) / (ub - ua);
        const long long k0 = Ceil(ua + 0.5), k1 = Floor(ub - 1.5);
        for (long long k = k0; k <= k1; ++k) {
            const double v = va + slope * (static_cast<double>(k) + 0.5 - ua);
            const long long j = Floor(v);
            const double f = v - static_cast<double>(j);
            if (f < kSlack || f > 1.0 - kSlack)
                continue;
            const long long x = xMajor ? k : j, y = xMajor ? j : k;
            if (m_f.InsidePixel(x, y))
                m_cover.Set(x, y);
        }
    }

    // A filled rectangle lights the pixels whose centres lie inside it.
    // Tests it and, when it is not covered, adds its certain pixels; true
    // when it is covered.
    bool Rect(double x0, double y0, double x1, double y1) {
        if (!m_f.Near(x0, y0) || !m_f.Near(x1, y1))
            return false;
        const long long i0 = std::max(Ceil(x0 - kSlack - 0.5), m_f.vx0 - 1);
        const long long i1 = std::min(Floor(x1 + kSlack - 0.5), m_f.vx1 + 1);
        const long long j0 = std::max(Ceil(y0 - kSlack - 0.5), m_f.vy0 - 1);
        const long long j1 = std::min(Floor(y1 + kSlack - 0.5), m_f.vy1 + 1);
        bool covered = true;
        if (i0 <= i1)
            for (long long j = j0; j <= j1 && covered; ++j)
                covered = m_cover.RowSet(j, i0, i1);
        if (covered)
            return true;
        const long long c0 = std::max(Ceil(x0 + kSlack - 0.5), m_f.vx0);
        const long long c1 = std::min(Floor(x1 - kSlack - 0.5), m_f.vx1);
        const long long r0 = std::max(Ceil(y0 + kSlack - 0.5), m_f.vy0);
        const long long r1 = std::min(Floor(y1 - kSlack - 0.5), m_f.vy1);
        for (long long j = r0; j <= r1; ++j)
            for (long long i = c0; i <= c1; ++i)
                m_cover.Set(i, j);
        return false;
    }

    // A one-pixel point lights the pixel it falls in. Tests it and, when it
    // is not covered, adds that pixel if it is certain; true when covered.
    bool Dot(WindowPoint p) {
        if (!m_f.Near(p.x, p.y))
            return false;
        const long long x0 = Floor(p.x - kSlack), x1 = Floor(p.x + kSlack);
        const long long y0 = Floor(p.y - kSlack), y1 = Floor(p.y + kSlack);
        // Pixels next to the viewport are tracked and never set: a point
        // that may fall there is drawn.
        bool covered = true;
        for (long long y = y0; y <= y1 && covered; ++y)
            for (long long x = x0; x <= x1 && covered; ++x)
                covered = m_cover.Test(x, y);
        if (covered)
            return true;
        if (x0 == x1 && y0 == y1 && m_f.InsidePixel(x0, y0))
            m_cover.Set(x0, y0);
        return false;
    }

    // A line drawn unless covered: true when covered.
    bool Line(WindowPoint a, WindowPoint b) {
        if (LineCovered(a, b))
            return true;
        AddLine(a, b);
        return false;
    }

    WindowPoint W(float x, float y) const { return {m_f.X(x), m_f.Y(y)}; }

  private:
    PixelSet& m_cover;
    const Frame& m_f;
};

std::vector<std::uint8_t>& PartsFor(SceneParts& out, std::size_t entry, int size) {
    std::vector<std::uint8_t>& p = out.parts[entry];
    p.assign(static_cast<std::size_t>(size), kAllParts);
    return p;
}

} // namespace

void CoverCuller::Run(const SceneList& list, const CullViewport& viewport, SceneParts& out) {
    out.parts.resize(list.layers.size());
    for (auto& p : out.parts)
        p.clear();
    out.circleSegments.clear();
    if (viewport.width <= 0 || viewport.height <= 0 || !(list.halfWidth > 0.0f) ||
        !(list.halfHeight > 0.0f))
        return;

    const Frame f{viewport.width * 0.5,
                  viewport.height * 0.5,
                  static_cast<double>(viewport.x),
                  static_cast<double>(viewport.y),
                  viewport.x,
                  static_cast<long long>(viewport.x) + viewport.width - 1,
                  viewport.y,
                  static_cast<long long>(viewport.y) + viewport.height - 1};
    PixelSet cover;
    cover.Reset(m_cover, f.vx0 - kMargin, f.vy0 - kMargin, viewport.width + 2LL * kMargin,
                viewport.height + 2LL * kMargin);
    // Circle centres are canvas pixels; the canvas and a margin of the
    // circle's reach are tracked.
    const long long canvasW = std::llround(2.0 * static_cast<double>(list.halfWidth));
    const long long canvasH = std::llround(2.0 * static_cast<double>(list.halfHeight));
    PixelSet centres;
    centres.Reset(m_centres, -4, -4, canvasW + 8, canvasH + 8);
    Pass pass(cover, f);
    const PixelToGl& m = list.map;

    for (std::size_t e = list.layers.size(); e-- > 0;) {
        const LayerUnits& layer = list.layers[e];
        const int size = layer.Size();
        switch (layer.layer) {
        case Layer::Grid:
            break; // drawn first: nothing earlier to cover
        case Layer::Current: {
            std::vector<std::uint8_t>& parts = PartsFor(out, e, size);
            const CurvePoint* pts = list.current;
            const bool markers = list.markers;
            if (markers)
                out.circleSegments.assign(static_cast<std::size_t>(size), 0);
            const float bw = m.SquareHalfWidth();
            const float bh = m.SquareHalfHeight();
            for (int k = size - 1; k >= 0; --k) {
                const int i = layer.Unit(k);
                const CurvePoint p = pts[i];
                const float px = m.X(p.x), py = m.Y(p.y);
                std::uint8_t keep = 0;
                if (markers) {
                    // Drawn last of the unit: the circle, then the square.
                    const PixelPos c = ToPixel(p);
                    const bool tracked = centres.Tracked(c.x, c.y);
                    if (!tracked || !centres.Test(c.x, c.y)) {
                        WindowPoint seg[2 * 32];
                        int segs = 0;
                        TraceCircle(m, c.x, c.y, kMarkerCircleRadius,
                                    [&](float x0, float y0, float x1, float y1) {
                                        if (segs < 32) {
                                            seg[2 * segs] = pass.W(x0, y0);
                                            seg[2 * segs + 1] = pass.W(x1, y1);
                                        }
                                        ++segs;
                                    });
                        std::uint32_t drawn = 0;
                        if (segs > kCircleSegments) {
                            drawn = ~0u; // not the marker's shape: drawn whole
                        } else {
                            for (int s = 0; s < segs; ++s)
                                if (!pass.LineCovered(seg[2 * s], seg[2 * s + 1]))
                                    drawn |= 1u << s;
                            for (int s = 0; s < segs; ++s)
                                if ((drawn >> s) & 1u)
                                    pass.AddLine(seg[2 * s], seg[2 * s + 1]);
                        }
                        if (drawn != 0) {
                            keep |= kPartCircle;
                            const std::uint32_t whole = (1u << segs) - 1;
                            if (drawn != ~0u && drawn != whole)
                                out.circleSegments[static_cast<std::size_t>(k)] =
                                    static_cast<std::uint16_t>(drawn);
                        }
                        if (tracked)
                            centres.Set(c.x, c.y);
                    }
                    const WindowPoint lo = pass.W(px - bw, py - bh);
                    const WindowPoint hi = pass.W(px + bw, py + bh);
                    if (!pass.Rect(lo.x, lo.y, hi.x, hi.y))
                        keep |= kPartSquare;
                } else if (!pass.Dot(pass.W(px, py))) {
                    keep |= kPartDot;
                }
                if (i >= 1) {
                    const CurvePoint q = pts[i - 1];
                    if (!pass.Line(pass.W(m.X(q.x), m.Y(q.y)), pass.W(px, py)))
                        keep |= kPartSegment;
                }
                parts[static_cast<std::size_t>(k)] = keep;
            }
            break;
        }
        case Layer::Comb: {
            std::vector<std::uint8_t>& parts = PartsFor(out, e, size);
            const CombTooth* teeth = list.teeth;
            const int count = list.teethCount;
            for (int k = size - 1; k >= 0; --k) {
                const int t = layer.Unit(k);
                std::uint8_t keep = 0;
                if (t == count) {
                    if (!pass.Line(pass.W(m.X(teeth[count - 1].tipX), m.Y(teeth[count - 1].tipY)),
                                   pass.W(m.X(teeth[0].tipX), m.Y(teeth[0].tipY))))
                        keep |= kPartTip;
                } else {
                    const WindowPoint tip = pass.W(m.X(teeth[t].tipX), m.Y(teeth[t].tipY));
                    if (t >= 1 &&
                        !pass.Line(pass.W(m.X(teeth[t - 1].tipX), m.Y(teeth[t - 1].tipY)), tip))
                        keep |= kPartTip;
                    if (!pass.Line(pass.W(m.X(teeth[t].x), m.Y(teeth[t].y)), tip))
                        keep |= kPartSegment;
                }
                parts[static_cast<std::size_t>(k)] = keep;
            }
            break;
        }
        case Layer::Preview:
        case Layer::Previous: {
            std::vector<std::uint8_t>& parts = PartsFor(out, e, size);
            const bool previous = layer.layer == Layer::Previous;
            const CurvePoint* p = previous ? list.previous : list.preview;
            for (int k = size - 1; k >= 0; --k) {
                const int i = layer.Unit(k);
                const WindowPoint b = pass.W(m.X(p[i].x), m.Y(p[i].y));
                std::uint8_t keep = 0;
                if (previous && !pass.Dot(b))
                    keep |= kPartDot;
                if (!pass.Line(pass.W(m.X(p[i - 1].x), m.Y(p[i - 1].y)), b))
                    keep |= kPartSegment;
                parts[static_cast<std::size_t>(k)] = keep;
            }
            break;
        }
        }
    }
}

CoverCuller::Drawn CoverCuller::Count(const SceneList& list, const SceneParts& parts) {
    Drawn d;
    for (std::size_t e = 0; e < list.layers.size() && e < parts.parts.size(); ++e) {
        const LayerUnits& layer = list.layers[e];
        const std::vector<std::uint8_t>& p = parts.parts[e];
        if (layer.layer == Layer::Grid)
            continue;
        for (int k = 0; k < layer.Size(); ++k) {
            const std::uint8_t v = p.empty() ? kAllParts : p[static_cast<std::size_t>(k)];
            const int i = layer.Unit(k);
            const bool hasSegment = layer.layer == Layer::Comb ? i < list.teethCount : i >= 1;
            d.segments += hasSegment && (v & kPartSegment) != 0;
            d.segments += layer.layer == Layer::Comb && (v & kPartTip) != 0 &&
                          (i >= 1 || i == list.teethCount);
            if (layer.layer == Layer::Current) {
                d.squares += list.markers && (v & kPartSquare) != 0;
                d.circles += list.markers && (v & kPartCircle) != 0;
                d.circlesInPart += list.markers && (v & kPartCircle) != 0 &&
                                   !parts.circleSegments.empty() &&
                                   parts.circleSegments[static_cast<std::size_t>(k)] != 0;
                d.dots += !list.markers && (v & kPartDot) != 0;
            } else if (layer.layer == Layer::Previous) {
                d.dots += (v & kPartDot) != 0;
            }
        }
    }
    return d;
}
