// SPDX-License-Identifier: MIT
// The back-to-front pass that leaves out covered primitives.
#include "render/CoverCuller.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

#include "render/CurvatureComb.h"
#include "render/SceneLayers.h"

namespace {

// Pixels of uncertainty of a vertex's window position: twice the largest
// error of snapping to the rasterisers' sub-pixel grid (1/256 pixel or finer,
// even when it truncates), with room left for the float rounding of the
// viewport transform (a few millionths of a pixel on any canvas). Every
// pixel edge is a band of twice this width where a vertex counts as on
// either side, so a dense polygon leaves in fewer primitives the narrower
// it is.
constexpr double kSlack = 1.0 / 128;

// Pixels tracked around the viewport. Pixels next to it are never certain,
// so whatever may reach them is drawn.
constexpr int kMargin = 2;

// A set of pixels of a rectangle, one bit each, kept in tiles of 8 x 8
// pixels (one word a tile), so that a box is tested a tile at a time.
class PixelSet {
  public:
    void Reset(std::vector<std::uint64_t>& store, long long x0, long long y0, long long w,
               long long h) {
        m_x0 = x0;
        m_y0 = y0;
        m_w = std::max(w, 0LL);
        m_h = std::max(h, 0LL);
        m_tilesW = (m_w + 7) / 8;
        const auto words = static_cast<std::size_t>(m_tilesW * ((m_h + 7) / 8));
        if (store.size() < words)
            store.resize(words);
        std::fill(store.begin(), store.begin() + static_cast<std::ptrdiff_t>(words), 0);
        m_bits = store.data();
    }
    // The first column and row of the tiles.
    long long X0() const { return m_x0; }
    long long Y0() const { return m_y0; }
    bool Tracked(long long x, long long y) const {
        // One unsigned comparison an axis (the pixels are far from the
        // limits of long long).
        return static_cast<unsigned long long>(x - m_x0) < static_cast<unsigned long long>(m_w) &&
               static_cast<unsigned long long>(y - m_y0) < static_cast<unsigned long long>(m_h);
    }
    // False for pixels not tracked.
    bool Test(long long x, long long y) const {
        if (!Tracked(x, y))
            return false;
        x -= m_x0;
        y -= m_y0;
        return (m_bits[Word(x, y)] >> Bit(x, y)) & 1;
    }
    // True when the pixel was not set before.
    bool Set(long long x, long long y) {
        if (!Tracked(x, y))
            return false;
        x -= m_x0;
        y -= m_y0;
        std::uint64_t& word = m_bits[Word(x, y)];
        const std::uint64_t bit = std::uint64_t{1} << Bit(x, y);
        const bool added = (word & bit) == 0;
        word |= bit;
        return added;
    }
    // Sets every tracked pixel of x0 .. x1, y0 .. y1 outside ex0 .. ex1,
    // ey0 .. ey1 (all inclusive), a tile at a time.
    void SetAllBut(long long x0, long long x1, long long y0, long long y1, long long ex0,
                   long long ex1, long long ey0, long long ey1) {
        const auto rows = [](long long lo, long long hi, long long ty) -> std::uint64_t {
            const long long r0 = std::max(lo - ty * 8, 0LL), r1 = std::min(hi - ty * 8, 7LL);
            return r0 > r1 ? 0 : RowBits(r0, r1);
        };
        const auto cols = [](long long lo, long long hi, long long tx) -> std::uint64_t {
            const long long c0 = std::max(lo - tx * 8, 0LL), c1 = std::min(hi - tx * 8, 7LL);
            return c0 > c1 ? 0 : ColumnBits(c0, c1);
        };
        x0 -= m_x0;
        x1 -= m_x0;
        ex0 -= m_x0;
        ex1 -= m_x0;
        y0 -= m_y0;
        y1 -= m_y0;
        ey0 -= m_y0;
        ey1 -= m_y0;
        const long long tilesH = (m_h + 7) / 8;
        for (long long ty = 0; ty < tilesH; ++ty) {
            const std::uint64_t in = rows(y0, y1, ty), out = rows(ey0, ey1, ty);
            if (in == 0)
                continue;
            for (long long tx = 0; tx < m_tilesW; ++tx)
                m_bits[static_cast<std::size_t>(ty * m_tilesW + tx)] |=
                    (in * cols(x0, x1, tx)) & ~(out * cols(ex0, ex1, tx));
        }
    }
    // Whether every pixel of the inclusive box is tracked and set.
    bool BoxSet(long long x0, long long x1, long long y0, long long y1) const {
        if (x0 > x1 || y0 > y1)
            return true;
        if (!Tracked(x0, y0) || !Tracked(x1, y1))
            return false;
        x0 -= m_x0;
        x1 -= m_x0;
        y0 -= m_y0;
        y1 -= m_y0;
        if (((x0 ^ x1) | (y0 ^ y1)) < 8) {
            // Inside one tile, as the boxes of short lines and dots mostly are.
            const std::uint64_t mask = RowBits(y0 & 7, y1 & 7) * ColumnBits(x0 & 7, x1 & 7);
            return (m_bits[Word(x0, y0)] & mask) == mask;
        }
        for (long long ty = y0 >> 3; ty <= y1 >> 3; ++ty) {
            const std::uint64_t rows =
                RowBits(std::max(y0 - ty * 8, 0LL), std::min(y1 - ty * 8, 7LL));
            for (long long tx = x0 >> 3; tx <= x1 >> 3; ++tx) {
                const std::uint64_t cols =
                    ColumnBits(std::max(x0 - tx * 8, 0LL), std::min(x1 - tx * 8, 7LL));
                const std::uint64_t word = m_bits[static_cast<std::size_t>(ty * m_tilesW + tx)];
                if (word == ~std::uint64_t{0})
                    continue;
                const std::uint64_t mask = rows * cols;
                if ((word & mask) != mask)
                    return false;
            }
        }
        return true;
    }

  private:
    // Within a tile (bit 8 * row + column): one bit in each byte of the rows
    // r0 .. r1, and the bits of the columns c0 .. c1 of one row; their
    // product is the box. 0 <= first <= last <= 7.
    static std::uint64_t RowBits(long long r0, long long r1) {
        return (~std::uint64_t{0} >> (8 * (7 - r1))) & (~std::uint64_t{0} << (8 * r0)) &
               0x0101010101010101ULL;
    }
    static std::uint64_t ColumnBits(long long c0, long long c1) {
        return ((std::uint64_t{2} << c1) - 1) & ~((std::uint64_t{1} << c0) - 1);
    }
    std::size_t Word(long long x, long long y) const {
        return static_cast<std::size_t>((y >> 3) * m_tilesW + (x >> 3));
    }
    static unsigned Bit(long long x, long long y) {
        return static_cast<unsigned>(((y & 7) << 3) | (x & 7));
    }
    std::uint64_t* m_bits = nullptr;
    long long m_x0 = 0, m_y0 = 0, m_w = 0, m_h = 0, m_tilesW = 0;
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

// The vertex coordinate as the GL receives it: a float. The rules must see
// its rounding; GCC 12's SLP vectoriser at -O2 was seen to widen such a
// float back to the double it came from, which an empty asm on the value
// forbids.
inline float AsSent(float v) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __asm__("" : "+x"(v));
#elif defined(__GNUC__)
    __asm__("" : "+m"(v));
#endif
    return v;
}

// The viewport transform and the pixel regions the rules use.
struct Frame {
    double sx, sy, ox, oy; // ox, oy hold the back-end's shift
    double shiftX, shiftY;
    long long vx0, vx1, vy0, vy1; // the viewport's pixels, inclusive
    // The pixels a line's tests look at: the viewport and the pixels next to
    // it, or with a clip only those of the clip (and next to the viewport
    // where the clip reaches its edge); the others are known covered.
    long long ex0 = vx0 - 1, ex1 = vx1 + 1, ey0 = vy0 - 1, ey1 = vy1 + 1;
    double X(float x) const { return (static_cast<double>(AsSent(x)) + 1.0) * sx + ox; }
    double Y(float y) const { return (static_cast<double>(AsSent(y)) + 1.0) * sy + oy; }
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

// A line along its major axis: u along it (ua <= ub), v across.
struct MajorAxis {
    bool xMajor;
    double ua, va, ub, vb;
};

// Along x when `major` is 1, along y when 0, along the longer extent when -1.
MajorAxis Orient(WindowPoint a, WindowPoint b, int major = -1) {
    const bool xMajor = major < 0 ? std::abs(b.x - a.x) >= std::abs(b.y - a.y) : major == 1;
    MajorAxis m{xMajor, xMajor ? a.x : a.y, xMajor ? a.y : a.x, xMajor ? b.x : b.y,
                xMajor ? b.y : b.x};
    if (m.ua > m.ub) {
        std::swap(m.ua, m.ub);
        std::swap(m.va, m.vb);
    }
    return m;
}

// Pixels [x0, x1] x [y0, y1], inclusive.
struct Box {
    long long x0 = 1, x1 = 0, y0 = 1, y1 = 0;
    bool Holds(const Box& b) const { return b.x0 >= x0 && b.x1 <= x1 && b.y0 >= y0 && b.y1 <= y1; }
};

struct RunGeometry {
    double ax, ay;  // window pixels per canvas pixel
    double canvasH; // the canvas height, which rows count down from
};

// Whether the segment a-b may lie within its vertices' uncertainty of 45
// degrees in the window (with a hair for the rounding of the vertices).
bool SegmentNearDiagonal(const CurvePoint& a, const CurvePoint& b, const RunGeometry& g) {
    constexpr double kHair = 1.0 / 1024;
    return !(std::abs(std::abs((b.x - a.x) * g.ax) - std::abs((b.y - a.y) * g.ay)) >
             4 * kSlack + 2 * kHair);
}

class Pass {
  public:
    Pass(PixelSet& cover, const Frame& f)
        : m_cover(cover), m_f(f), m_open((f.vx1 - f.vx0 + 1) * (f.vy1 - f.vy0 + 1)) {}

    // Whether every pixel of the box is covered. The cover only grows, so
    // the last box found covered stays covered: the primitives of a dense
    // polygon come many to a pixel, and mostly fall in the box just tested.
    // Once every pixel of the viewport is covered, so is every box in it.
    bool BoxCovered(const Box& b) {
        if (Settled(b))
            return true;
        if (!m_cover.BoxSet(b.x0, b.x1, b.y0, b.y1))
            return false;
        m_last = b;
        return true;
    }

    // Whether the box is known covered without looking at its pixels.
    bool Settled(const Box& b) const {
        return m_last.Holds(b) || (m_open == 0 && b.x0 >= m_f.vx0 && b.x1 <= m_f.vx1 &&
                                   b.y0 >= m_f.vy0 && b.y1 <= m_f.vy1);
    }

    // A one-pixel line a-b: whether every pixel it could light is covered.
    // In each column it crosses (x-major; rows for y-major lines) it lights
    // the pixel whose centre lies within half a pixel of the line at the
    // column's centre, the line taken half a pixel past its ends. The
    // pixels are looked at a tile column at a time, by the box around the
    // candidates first.
    bool LineCovered(WindowPoint a, WindowPoint b) {
        if (a.x == b.x && a.y == b.y)
            return true; // lights nothing, wherever it is
        if (!m_f.Near(a.x, a.y) || !m_f.Near(b.x, b.y))
            return false;
        // A line inside one pixel, away from its edges, meets no other
        // pixel's diamond: it lights that pixel or nothing. (A rasteriser that
        // takes an end's pixel by the diamond test at the end lights the end's
        // own pixel there.) Dense polygons are mostly made of such lines.
        if (const std::optional<Box> one = InOnePixel(a, b))
            return m_cover.Test(one->x0, one->y0);
        // A short line's candidates are looked at as one box first where the
        // line before was covered (where later squares and circles lie over
        // the polygon, one test finds them all covered), one by one where it
        // was drawn (which stops at the first that is not covered).
        m_lastCovered = ForPossible<true>(
            a, b, kSlack, m_lastCovered, [this](const Box& box) { return BoxCovered(box); },
            [this](long long x, long long y) { return m_cover.Test(x, y); });
        return m_lastCovered;
    }

    // Whether the rasteriser may take the line along either axis: its
    // extents differ by less than their uncertainty.
    static bool NearDiagonal(WindowPoint a, WindowPoint b, double slack = kSlack) {
        return !(std::abs(std::abs(b.x - a.x) - std::abs(b.y - a.y)) > 4 * slack);
    }

    // The pixel a line lies in, away from its edges by the slack; nothing
    // when it is not inside one pixel.
    static std::optional<Box> InOnePixel(WindowPoint a, WindowPoint b) {
        if (!(std::abs(b.x - a.x) < 1.0 && std::abs(b.y - a.y) < 1.0) || NearDiagonal(a, b))
            return std::nullopt;
        const long long px = Floor(a.x - kSlack), py = Floor(a.y - kSlack);
        if (px == Floor(a.x + kSlack) && px == Floor(b.x - kSlack) && px == Floor(b.x + kSlack) &&
            py == Floor(a.y + kSlack) && py == Floor(b.y - kSlack) && py == Floor(b.y + kSlack))
            return Box{px, px, py, py};
        return std::nullopt;
    }

    // Calls pixel(x, y) for every pixel of the viewport and the pixels next
    // to it that the line a-b could light, with `slack` pixels of
    // uncertainty, until it returns false; a tile column at a time, skipping
    // those for which group(box of its candidates) returns true (for lines
    // of at most 8 columns only with `groupShort`). False when stopped.
    // `Examined`: only the pixels the frame's tests look at.
    // A line within the vertices' uncertainty of 45 degrees may be taken
    // along either axis by the rasteriser: its candidates along both.
    template <bool Examined, class Group, class Pixel>
    bool ForPossible(WindowPoint a, WindowPoint b, double slack, bool groupShort, Group&& group,
                     Pixel&& pixel) const {
        // A line of no length lights nothing.
        if (a.x == b.x && a.y == b.y)
            return true;
        if (!NearDiagonal(a, b, slack))
            return ForPossibleAlong<Examined>(Orient(a, b), slack, groupShort, group, pixel);
        // So short a line along one axis that its slope along it is unknown
        // (a zero or a rounding's extent): every pixel of the 3 x 3 boxes
        // about its ends' pixels.
        if (!(std::abs(b.x - a.x) > 4 * slack) || !(std::abs(b.y - a.y) > 4 * slack)) {
            const long long xLo = Examined ? m_f.ex0 : m_f.vx0 - 1;
            const long long xHi = Examined ? m_f.ex1 : m_f.vx1 + 1;
            const long long yLo = Examined ? m_f.ey0 : m_f.vy0 - 1;
            const long long yHi = Examined ? m_f.ey1 : m_f.vy1 + 1;
            const Box around{std::max(Floor(std::min(a.x, b.x) - slack) - 1, xLo),
                             std::min(Floor(std::max(a.x, b.x) + slack) + 1, xHi),
                             std::max(Floor(std::min(a.y, b.y) - slack) - 1, yLo),
                             std::min(Floor(std::max(a.y, b.y) + slack) + 1, yHi)};
            if (group(around))
                return true;
            for (long long y = around.y0; y <= around.y1; ++y)
                for (long long x = around.x0; x <= around.x1; ++x)
                    if (!pixel(x, y))
                        return false;
            return true;
        }
        return ForPossibleAlong<Examined>(Orient(a, b, 1), slack, groupShort, group, pixel) &&
               ForPossibleAlong<Examined>(Orient(a, b, 0), slack, groupShort, group, pixel);
    }

    template <bool Examined, class Group, class Pixel>
    bool ForPossibleAlong(const MajorAxis& axis, double slack, bool groupShort, Group& group,
                          Pixel& pixel) const {
        const bool xMajor = axis.xMajor;
        const double ua = axis.ua, va = axis.va, ub = axis.ub, vb = axis.vb;
        const long long xLo = Examined ? m_f.ex0 : m_f.vx0 - 1;
        const long long xHi = Examined ? m_f.ex1 : m_f.vx1 + 1;
        const long long yLo = Examined ? m_f.ey0 : m_f.vy0 - 1;
        const long long yHi = Examined ? m_f.ey1 : m_f.vy1 + 1;
        const long long uLo = xMajor ? xLo : yLo, uHi = xMajor ? xHi : yHi;
        const long long vLo = xMajor ? yLo : xLo, vHi = xMajor ? yHi : xHi;
        const long long k0 = std::max(Ceil(ua - 1.0 - slack), uLo);
        const long long k1 = std::min(Floor(ub + slack), uHi);
        const auto box = [&](long long u0, long long u1, long long w0, long long w1) {
            return xMajor ? Box{u0, u1, w0, w1} : Box{w0, w1, u0, u1};
        };
        // Across, the line stays within half a pixel of its ends' extent
        // over those columns (its slope is at most one): short lines of a
        // dense polygon mostly lie in the box just found covered.
        if (Settled(box(k0, k1, std::max(Ceil(std::min(va, vb) - 1.5 - 2 * slack), vLo),
                        std::min(Floor(std::max(va, vb) + 0.5 + 2 * slack), vHi))))
            return true;
        const double slope = (vb - va) / (ub - ua);
        const auto across = [&](long long k) {
            return va + slope * (static_cast<double>(k) + 0.5 - ua);
        };
        // The groups of columns (rows) of a long line on the tiles' columns
        // (rows), so that each group's box lies on one column (row) of tiles.
        const bool grouped = groupShort || k1 - k0 >= 8;
        const long long origin = k1 - k0 >= 16 ? (xMajor ? m_cover.X0() : m_cover.Y0()) : k0;
        for (long long g = k0, g1 = 0; g <= k1; g = g1 + 1) {
            g1 = std::min(g + 7 - ((g - origin) & 7), k1);
            if (grouped) {
                const double v0 = across(g), v1 = across(g1);
                const long long r0 = std::max(Ceil(std::min(v0, v1) - 1.0 - slack), vLo);
                const long long r1 = std::min(Floor(std::max(v0, v1) + slack), vHi);
                if (group(box(g, g1, r0, r1)))
                    continue;
            }
            for (long long k = g; k <= g1; ++k) {
                const double v = across(k);
                const long long j0 = std::max(Ceil(v - 1.0 - slack), vLo);
                const long long j1 = std::min(Floor(v + slack), vHi);
                for (long long j = j0; j <= j1; ++j)
                    if (!(xMajor ? pixel(k, j) : pixel(j, k)))
                        return false;
            }
        }
        return true;
    }

    // Adds the pixels the line certainly lights (ForCertain), for lines
    // inside the viewport, which clipping does not move.
    void AddLine(WindowPoint a, WindowPoint b) {
        ForCertainInViewport(a, b, [this](long long x, long long y) { Add(x, y); });
    }
    template <class Pixel>
    void ForCertainInViewport(WindowPoint a, WindowPoint b, Pixel&& pixel) const {
        if (!m_f.Inside(a.x, a.y) || !m_f.Inside(b.x, b.y))
            return;
        const Box examined{m_f.ex0, m_f.ex1, m_f.ey0, m_f.ey1};
        ForCertain(
            a, b, kSlack,
            [&](long long x, long long y) {
                if (m_f.InsidePixel(x, y))
                    pixel(x, y);
            },
            &examined);
    }

    // Calls pixel(x, y) for the pixels the line certainly lights, with
    // `slack` pixels of uncertainty: in each column (row) whose centre it
    // passes, the pixel whose centre it passes within less than half a
    // pixel, when both ends lie outside that pixel's diamond: the line then
    // enters the diamond and leaves it again, which lights the pixel under
    // the diamond-exit rule. Lines near 45 degrees give none, so that a
    // rasteriser cannot take the other axis as the major one. With
    // `within`, only its columns (rows) are looked at.
    template <class Pixel>
    static void ForCertain(WindowPoint a, WindowPoint b, double slack, Pixel&& pixel,
                           const Box* within = nullptr) {
        if (a.x == b.x && a.y == b.y)
            return;
        const MajorAxis axis = Orient(a, b);
        const bool xMajor = axis.xMajor;
        const double ua = axis.ua, va = axis.va, ub = axis.ub, vb = axis.vb;
        if (std::abs(vb - va) > 0.875 * (ub - ua))
            return;
        const double slope = (vb - va) / (ub - ua);
        long long k0 = Ceil(ua + slack - 0.5), k1 = Floor(ub - slack - 0.5);
        if (within != nullptr) {
            k0 = std::max(k0, xMajor ? within->x0 : within->y0);
            k1 = std::min(k1, xMajor ? within->x1 : within->y1);
        }
        for (long long k = k0; k <= k1; ++k) {
            const double uc = static_cast<double>(k) + 0.5;
            const double v = va + slope * (uc - ua);
            const long long j = Floor(v);
            const double f = v - static_cast<double>(j);
            if (f < slack || f > 1.0 - slack)
                continue;
            const double vc = static_cast<double>(j) + 0.5;
            // Only the first and the last column lie within half a pixel of
            // an end along the line (uc >= ua + slack, and the next is a
            // pixel further), where an end may be inside the diamond.
            if ((k == k0 || k == k1) && (std::abs(ua - uc) + std::abs(va - vc) < 0.5 + slack ||
                                         std::abs(ub - uc) + std::abs(vb - vc) < 0.5 + slack))
                continue;
            if (xMajor)
                pixel(k, j);
            else
                pixel(j, k);
        }
    }

    // The pixels a filled rectangle may light, next to the viewport at most.
    static Box RectMay(const Frame& f, double x0, double y0, double x1, double y1) {
        return Box{std::max(Ceil(x0 - kSlack - 0.5), f.vx0 - 1),
                   std::min(Floor(x1 + kSlack - 0.5), f.vx1 + 1),
                   std::max(Ceil(y0 - kSlack - 0.5), f.vy0 - 1),
                   std::min(Floor(y1 + kSlack - 0.5), f.vy1 + 1)};
    }
    static Box DotMay(WindowPoint p) {
        return Box{Floor(p.x - kSlack), Floor(p.x + kSlack), Floor(p.y - kSlack),
                   Floor(p.y + kSlack)};
    }

    // A filled rectangle lights the pixels whose centres lie inside it.
    // Tests it and, when it is not covered, adds its certain pixels; true
    // when it is covered.
    bool Rect(double x0, double y0, double x1, double y1) {
        if (!m_f.Near(x0, y0) || !m_f.Near(x1, y1))
            return false;
        if (BoxCovered(RectMay(m_f, x0, y0, x1, y1)))
            return true;
        const Box certain = RectCertain(m_f, x0, y0, x1, y1);
        for (long long j = certain.y0; j <= certain.y1; ++j)
            for (long long i = certain.x0; i <= certain.x1; ++i)
                Add(i, j);
        return false;
    }
    // The pixels of the viewport a filled rectangle certainly lights.
    static Box RectCertain(const Frame& f, double x0, double y0, double x1, double y1) {
        return Box{
            std::max(Ceil(x0 + kSlack - 0.5), f.vx0), std::min(Floor(x1 - kSlack - 0.5), f.vx1),
            std::max(Ceil(y0 + kSlack - 0.5), f.vy0), std::min(Floor(y1 - kSlack - 0.5), f.vy1)};
    }

    // A one-pixel point lights the pixel it falls in. Tests it and, when it
    // is not covered, adds that pixel if it is certain; true when covered.
    // Pixels next to the viewport are tracked and never set: a point that
    // may fall there is drawn.
    bool Dot(WindowPoint p) {
        if (!m_f.Near(p.x, p.y))
            return false;
        const Box may = DotMay(p);
        if (may.x0 != may.x1 || may.y0 != may.y1)
            return BoxCovered(may);
        // Most dots lie away from pixel edges: one pixel to look at.
        if (m_cover.Test(may.x0, may.y0))
            return true;
        if (m_f.InsidePixel(may.x0, may.y0))
            Add(may.x0, may.y0);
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
    // The window position of a canvas pixel corner less the back-end's shift.
    WindowPoint Unshifted(WindowPoint w) const { return {w.x - m_f.shiftX, w.y - m_f.shiftY}; }

    // Only the pixels of x0 .. x1, y0 .. y1 of the viewport are drawn: the
    // others count as covered from the start.
    void Clip(long long x0, long long x1, long long y0, long long y1) {
        m_cover.SetAllBut(m_f.vx0, m_f.vx1, m_f.vy0, m_f.vy1, x0, x1, y0, y1);
        const long long w = std::min(x1, m_f.vx1) - std::max(x0, m_f.vx0) + 1;
        const long long h = std::min(y1, m_f.vy1) - std::max(y0, m_f.vy0) + 1;
        m_open = std::max(w, 0LL) * std::max(h, 0LL);
    }

    bool Covered(long long x, long long y) const { return m_cover.Test(x, y); }

    // Adds the pixel when the box of `reach` around (cx, cy) lies inside the
    // viewport (a circle's lines there are not clipped).
    void AddIfInside(long long x, long long y, long long cx, long long cy, long long reach) {
        if (cx - reach >= m_f.vx0 && cx + reach <= m_f.vx1 && cy - reach >= m_f.vy0 &&
            cy + reach <= m_f.vy1)
            Add(x, y);
    }

    // Whether every pixel that any primitive of a run of units could light
    // is covered, from the canvas extent of their points: the window box of
    // the extent, widened by `reach` window pixels and by far more than the
    // rounding of the vertices. `ax`, `ay`: window pixels per canvas pixel;
    // `canvasH`: the canvas height, which the rows count down from.
    bool ExtentCovered(double x0, double x1, double y0, double y1, double ax, double ay,
                       double canvasH, double reach) {
        constexpr double kFar = 1e7;
        if (!(x0 > -kFar && x1 < kFar && y0 > -kFar && y1 < kFar))
            return false;
        const double r = reach + kSlack;
        const Box b{Floor(x0 * ax + m_f.ox - r), Floor(x1 * ax + m_f.ox + r),
                    Floor((canvasH - y1) * ay + m_f.oy - r),
                    Floor((canvasH - y0) * ay + m_f.oy + r)};
        return BoxCovered(b);
    }

    // For units of dots and lines only: when the extent lies inside one
    // pixel, away from its edges by the slack and far more than the
    // vertices' rounding, every dot falls in that pixel and every line lies
    // inside it, which lights that pixel alone, or pixels of the 3 x 3 box
    // around it at most when it lies near 45 degrees (it may be taken along
    // either axis and half a pixel past its ends: llvmpipe lights a side
    // neighbour for such a line): whether the pixel is covered, and the box
    // too when diagonals() says some line is such. Nothing when the extent
    // is not inside one pixel.
    template <class Diagonals>
    std::optional<bool> ExtentInOnePixel(double x0, double x1, double y0, double y1, double ax,
                                         double ay, double canvasH, Diagonals&& diagonals) const {
        constexpr double kFar = 1e7;
        constexpr double kHair = 1.0 / 1024;
        if (!(x0 > -kFar && x1 < kFar && y0 > -kFar && y1 < kFar))
            return std::nullopt;
        const double r = kSlack + kHair;
        const long long px = Floor(x0 * ax + m_f.ox - r),
                        py = Floor((canvasH - y1) * ay + m_f.oy - r);
        if (px != Floor(x1 * ax + m_f.ox + r) || py != Floor((canvasH - y0) * ay + m_f.oy + r))
            return std::nullopt;
        if (!m_cover.Test(px, py))
            return false;
        return m_cover.BoxSet(px - 1, px + 1, py - 1, py + 1) || !diagonals();
    }

    // For units of a polyline drawn as the segment into a point and a dot
    // on it: how many units from unit `hi` down (to unit `lowest` at most)
    // have their point and the point before it inside one covered pixel,
    // away from its edges as ExtentInOnePixel finds it, their segment not
    // near 45 degrees unless the pixel's 3 x 3 box is covered: their dots
    // and lines then light that pixel alone (or that box), so they are
    // covered. 0 when the point of unit `hi` is not inside a covered pixel. Dense polygons have
    // tens of points to a pixel: each point is compared once with the pixel's edges.
    int CoveredStretch(const CurvePoint* p, int hi, int lowest, double ax, double ay,
                       double canvasH) const {
        constexpr double kFar = 1e7;
        constexpr double kHair = 1.0 / 1024;
        constexpr double r = kSlack + kHair;
        const CurvePoint& top = p[hi];
        if (!(top.x > -kFar && top.x < kFar && top.y > -kFar && top.y < kFar))
            return 0;
        const double ox = m_f.ox, oy = m_f.oy;
        const double tx = top.x * ax + ox, ty = (canvasH - top.y) * ay + oy;
        const long long px = Floor(tx - r), py = Floor(ty - r);
        const double x0 = static_cast<double>(px), x1 = x0 + 1.0;
        const double y0 = static_cast<double>(py), y1 = y0 + 1.0;
        // False for NaN.
        const auto inside = [&](const CurvePoint& q) {
            const double qx = q.x * ax + ox, qy = (canvasH - q.y) * ay + oy;
            return qx - r >= x0 && qx + r < x1 && qy - r >= y0 && qy + r < y1;
        };
        if (!(tx + r < x1 && ty + r < y1))
            return 0;
        // Most often the point before is in another pixel: that is found
        // before the pixel is looked up.
        int j = hi;
        if (j >= 1 && !inside(p[j - 1]))
            return 0;
        if (!m_cover.Test(px, py))
            return 0;
        // A line inside the pixel lights that pixel alone, unless it lies
        // near 45 degrees: then pixels of the 3 x 3 box around it at most.
        const bool around = m_cover.BoxSet(px - 1, px + 1, py - 1, py + 1);
        const RunGeometry g{ax, ay, canvasH};
        const auto diagonal = [&](const CurvePoint& a, const CurvePoint& b) {
            return SegmentNearDiagonal(a, b, g);
        };
        for (; j >= lowest; --j)
            if (j >= 1 && (!inside(p[j - 1]) || (!around && diagonal(p[j - 1], p[j]))))
                break;
        return hi - j;
    }

  private:
    void Add(long long x, long long y) {
        if (m_cover.Set(x, y))
            --m_open;
    }

    PixelSet& m_cover;
    const Frame& m_f;
    Box m_last;
    long long m_open;          // pixels of the viewport not covered
    bool m_lastCovered = true; // whether the last line looked at was covered
};

// Units taken together by the run test, and how far (window pixels) a line
// or a dot may light beyond its points' extent.
constexpr int kRun = 32;
constexpr int kMaxRun = 1024;
constexpr int kMinRun = 4;
// Units looked at one by one where a stretch of covered pixels of at least
// kDenseStretch units ends.
constexpr int kAfterStretch = 8;
constexpr int kDenseStretch = 4;
constexpr double kLineReach = 1.5 + 2 * kSlack;

// The length of the next run to test, from the back of a layer: doubled
// after a run found covered (up to `most`), halved after one that is not
// (down to kMinRun, below which its units are looked at one by one). Where
// a dense polygon crosses pixel edges, or its covered stretches end, the
// runs shrink to the part that is covered instead of giving up on all of it.
class RunLength {
  public:
    explicit RunLength(int most) : m_most(most) {}
    int Get() const { return m_run; }
    void Covered() {
        m_run = std::min(2 * m_run, m_most);
        m_apart = kMinRun;
    }
    bool Shrink() {
        if (m_run <= kMinRun)
            return false;
        m_run /= 2;
        return true;
    }
    // How many units to look at one by one after a run of the least length
    // was not covered: twice as many after each such run in a row (up to
    // kMaxApart), so that where a polygon is seldom covered a run is seldom
    // tried.
    int Apart() {
        const int n = m_apart;
        m_apart = std::min(2 * m_apart, kMaxApart);
        return n;
    }

  private:
    static constexpr int kMaxApart = 64;
    int m_run = kRun;
    int m_apart = kMinRun;
    int m_most;
};

// Most window pixels across the points of a run that is worth trying again
// in halves when it is not covered: a wide run's box is costly to look at,
// and its halves are seldom covered where it is not.
constexpr double kNarrowRun = 16.0;

// Whether everything units lo .. hi of the layer could light within `reach`
// of their points (each unit's point and the point before it) is covered;
// `narrow`: whether the points lie within kNarrowRun window pixels.
bool RunCovered(Pass& pass, const LayerUnits& layer, const CurvePoint* p, int lo, int hi,
                double reach, const RunGeometry& g, bool linesOnly, bool& narrow) {
    double x0 = p[layer.Unit(hi)].x, x1 = x0, y0 = p[layer.Unit(hi)].y, y1 = y0;
    bool numbers = true;
    const auto add = [&](const CurvePoint& q) {
        numbers = numbers & (q.x == q.x) & (q.y == q.y);
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    };
    if (layer.units == nullptr) {
        // Consecutive units: their points and the one before, each once,
        // two at a time, from the last down (the pass walks the polygon
        // backwards, so memory is read in one descending stream).
        const int first = std::max(layer.Unit(lo) - 1, 0);
        int i = layer.Unit(hi);
        double u0 = x0, u1 = x1, w0 = y0, w1 = y1;
        // A sum turns to NaN or infinity with any coordinate that is not a
        // finite number (or with huge ones, which are then not tested).
        double sum = 0;
        for (; i - 1 >= first; i -= 2) {
            const CurvePoint& a = p[i];
            const CurvePoint& b = p[i - 1];
            sum += (a.x + a.y) + (b.x + b.y);
            x0 = std::min(x0, a.x);
            u0 = std::min(u0, b.x);
            x1 = std::max(x1, a.x);
            u1 = std::max(u1, b.x);
            y0 = std::min(y0, a.y);
            w0 = std::min(w0, b.y);
            y1 = std::max(y1, a.y);
            w1 = std::max(w1, b.y);
        }
        if (i >= first)
            add(p[i]);
        numbers = numbers && std::isfinite(sum);
        x0 = std::min(x0, u0);
        x1 = std::max(x1, u1);
        y0 = std::min(y0, w0);
        y1 = std::max(y1, w1);
    } else {
        for (int k = lo; k <= hi; ++k) {
            const int i = layer.Unit(k);
            add(p[i]);
            if (i >= 1)
                add(p[i - 1]);
        }
    }
    narrow = (x1 - x0) * g.ax <= kNarrowRun && (y1 - y0) * g.ay <= kNarrowRun;
    if (!numbers)
        return false;
    const auto diagonals = [&] {
        for (int k = lo; k <= hi; ++k) {
            const int i = layer.Unit(k);
            if (i >= 1 && SegmentNearDiagonal(p[i - 1], p[i], g))
                return true;
        }
        return false;
    };
    if (linesOnly)
        if (const std::optional<bool> one =
                pass.ExtentInOnePixel(x0, x1, y0, y1, g.ax, g.ay, g.canvasH, diagonals))
            return *one;
    return pass.ExtentCovered(x0, x1, y0, y1, g.ax, g.ay, g.canvasH, reach);
}

// ToPixel, inline for the coordinates that fit an int.
PixelPos CentrePixel(CurvePoint p) {
    const auto t = [](double v) {
        return v > -2147483648.0 && v < 2147483648.0 ? static_cast<int>(v) : TruncToInt(v);
    };
    return {t(p.x), t(p.y)};
}

// For units of a polyline with markers: how many units from unit `hi` down
// (to unit `lowest` at most) have their point and the point before it in
// the canvas pixel of unit hi's point, at or right of and below the origin
// (where that pixel is their circles' centre pixel), when that pixel has a
// circle later and the pixel's box widened by `reach` is covered. That is
// the run rule for those units (RunCovered, circlesLater), from a box that
// holds their extent. 0 when there are none. Kept out of the pass's loop,
// which the compiler then keeps as it was.
[[gnu::noinline]] int CoveredCell(Pass& pass, const PixelSet& centres, const CurvePoint* p, int hi,
                                  int lowest, double reach, const RunGeometry& g) {
    const CurvePoint& top = p[hi];
    if (!(top.x >= 0.0 && top.y >= 0.0 && top.x < 1e7 && top.y < 1e7))
        return 0;
    const auto x0 = static_cast<double>(Floor(top.x));
    const auto y0 = static_cast<double>(Floor(top.y));
    const double x1 = x0 + 1.0, y1 = y0 + 1.0;
    const auto inside = [&](const CurvePoint& q) {
        return q.x >= x0 && q.x < x1 && q.y >= y0 && q.y < y1;
    };
    int j = hi;
    if (j >= 1 && !inside(p[j - 1]))
        return 0;
    const PixelPos c = CentrePixel(top);
    if (!centres.Test(c.x, c.y) ||
        !pass.ExtentCovered(x0, x1, y0, y1, g.ax, g.ay, g.canvasH, reach))
        return 0;
    for (; j >= lowest; --j)
        if (j >= 1 && !inside(p[j - 1]))
            break;
    return hi - j;
}

// What is left of circle segments: bit k for segment k.
constexpr std::uint32_t kWholeCircle = (1u << kCircleSegments) - 1;

// Every marker circle is the same outline moved by whole pixels when a
// canvas pixel is one window pixel: what one could light and what it
// certainly lights, moved along, is what any other does. The outline is
// traced once per pass around a centre in the middle of the viewport, with
// the slack widened (for what it could light) and narrowed (for what it
// certainly lights) by more than the rounding of the moved vertices
// differs: each vertex is a float within 2 of 0 (2^-24 of rounding, times
// the window pixels per unit), so two differ by a few 1e-5 pixels on any
// screen. A hair (1/1024 pixel) is plenty, and no wider: the back-ends'
// shift puts a circle's segments 1/80 pixel from the edge of some of the
// pixels they certainly light, and a widening of 1/128 lost one of them
// on every circle (26 times as many segments of a dense circle drawn).
class CircleShape {
  public:
    static constexpr int kMaxPixels = 16;

    bool Build(const Pass& pass, const PixelToGl& m, const Frame& f, double ax, double ay) {
        if (ax != 1.0 || ay != 1.0 || f.vx1 - f.vx0 < 24 || f.vy1 - f.vy0 < 24)
            return false;
        // The canvas pixel in the middle (a canvas pixel is a window pixel).
        const int cx = static_cast<int>(m.hw), cy = static_cast<int>(m.hh);
        long long x0 = 0, y0 = 0;
        if (!Centre(pass, m, {cx, cy}, x0, y0))
            return false;
        const double widen = std::max(1.0 / 1024, 4 * std::max(f.sx, f.sy) * 0x1p-24);
        int k = 0;
        bool ok = true;
        TraceCircle(m, cx, cy, kMarkerCircleRadius, [&](float xa, float ya, float xb, float yb) {
            if (!ok || k >= kCircleSegments) {
                ok = false;
                return;
            }
            const WindowPoint a = pass.W(xa, ya), b = pass.W(xb, yb);
            Pixels& may = m_may[k];
            may.n = 0;
            ok = pass.ForPossible<false>(
                a, b, kSlack + widen, false, [](const Box&) { return false; },
                [&](long long x, long long y) { return may.Add(x - x0, y - y0); });
            Pass::ForCertain(a, b, kSlack + widen, [&](long long x, long long y) {
                ok = ok && m_certain.Add(x - x0, y - y0);
            });
            ++k;
        });
        return ok && k == kCircleSegments;
    }

    // The window pixel corner at the canvas pixel c; false when its window
    // position is not within a hair of one.
    static bool Centre(const Pass& pass, const PixelToGl& m, PixelPos c, long long& x,
                       long long& y) {
        const WindowPoint w = pass.Unshifted(pass.W(m.X(c.x), m.Y(c.y)));
        if (!(std::abs(w.x) < 1e9 && std::abs(w.y) < 1e9))
            return false;
        x = std::llround(w.x);
        y = std::llround(w.y);
        return std::abs(w.x - static_cast<double>(x)) < 1.0 / 1024 &&
               std::abs(w.y - static_cast<double>(y)) < 1.0 / 1024;
    }

    struct Pixels {
        int n = 0;
        int dx[kMaxPixels], dy[kMaxPixels];
        bool Add(long long x, long long y) {
            if (n == kMaxPixels || std::abs(x) > 8 || std::abs(y) > 8)
                return false;
            dx[n] = static_cast<int>(x);
            dy[n] = static_cast<int>(y);
            ++n;
            return true;
        }
    };
    Pixels m_may[kCircleSegments];
    struct {
        int n = 0;
        int dx[4 * kMaxPixels], dy[4 * kMaxPixels];
        bool Add(long long x, long long y) {
            if (n == 4 * kMaxPixels || std::abs(x) > 8 || std::abs(y) > 8)
                return false;
            dx[n] = static_cast<int>(x);
            dy[n] = static_cast<int>(y);
            ++n;
            return true;
        }
    } m_certain;
};

// What to draw of the marker circle around the canvas pixel c (bit k for
// segment k; 0 when all is covered), adding what it certainly lights.
std::uint32_t CircleLeft(Pass& pass, const PixelToGl& m, PixelPos c, const CircleShape* shape) {
    long long x = 0, y = 0;
    if (shape != nullptr && CircleShape::Centre(pass, m, c, x, y)) {
        std::uint32_t drawn = 0;
        for (int k = 0; k < kCircleSegments; ++k) {
            const CircleShape::Pixels& may = shape->m_may[k];
            bool covered = true;
            for (int j = 0; j < may.n && covered; ++j)
                covered = pass.Covered(x + may.dx[j], y + may.dy[j]);
            drawn |= static_cast<std::uint32_t>(!covered) << k;
        }
        if (drawn != 0)
            for (int j = 0; j < shape->m_certain.n; ++j)
                pass.AddIfInside(x + shape->m_certain.dx[j], y + shape->m_certain.dy[j], x, y, 6);
        return drawn;
    }
    WindowPoint seg[2 * 32];
    int segs = 0;
    TraceCircle(m, c.x, c.y, kMarkerCircleRadius, [&](float x0, float y0, float x1, float y1) {
        if (segs < 32) {
            seg[2 * segs] = pass.W(x0, y0);
            seg[2 * segs + 1] = pass.W(x1, y1);
        }
        ++segs;
    });
    if (segs != kCircleSegments)
        return kWholeCircle; // not the marker's shape: drawn whole
    std::uint32_t drawn = 0;
    for (int k = 0; k < segs; ++k)
        if (!pass.LineCovered(seg[2 * k], seg[2 * k + 1]))
            drawn |= 1u << k;
    for (int k = 0; k < segs; ++k)
        if ((drawn >> k) & 1u)
            pass.AddLine(seg[2 * k], seg[2 * k + 1]);
    return drawn;
}

std::vector<std::uint8_t>& PartsFor(SceneParts& out, std::size_t entry, int size) {
    std::vector<std::uint8_t>& p = out.parts[entry];
    p.assign(static_cast<std::size_t>(size), kAllParts);
    return p;
}

Frame FrameOf(const CullViewport& viewport) {
    return Frame{viewport.width * 0.5,
                 viewport.height * 0.5,
                 viewport.x + viewport.shiftX,
                 viewport.y + viewport.shiftY,
                 viewport.shiftX,
                 viewport.shiftY,
                 viewport.x,
                 static_cast<long long>(viewport.x) + viewport.width - 1,
                 viewport.y,
                 static_cast<long long>(viewport.y) + viewport.height - 1};
}

// A pass over nothing, to read what its rules say of one primitive.
struct Probe {
    explicit Probe(const CullViewport& viewport) : f(FrameOf(viewport)), pass(Empty(f), f) {}
    // A cover of one tile at the viewport's corner: the rules read only
    // its origin, and nothing is added to it.
    static PixelSet& Empty(const Frame& f) {
        thread_local std::vector<std::uint64_t> store;
        thread_local PixelSet set;
        set.Reset(store, f.vx0 - kMargin, f.vy0 - kMargin, 1, 1);
        return set;
    }
    static void Push(std::vector<CoverCuller::Pixel>& out, const Box& b) {
        for (long long y = b.y0; y <= b.y1; ++y)
            for (long long x = b.x0; x <= b.x1; ++x)
                out.push_back({x, y});
    }
    Frame f;
    Pass pass;
};

} // namespace

CoverCuller::RulePixels CoverCuller::LinePixels(const CullViewport& viewport, float x0, float y0,
                                                float x1, float y1) {
    Probe probe(viewport);
    RulePixels out;
    Pass& pass = probe.pass;
    const WindowPoint a = pass.W(x0, y0), b = pass.W(x1, y1);
    if (a.x == b.x && a.y == b.y)
        return out;
    if (!probe.f.Near(a.x, a.y) || !probe.f.Near(b.x, b.y)) {
        out.anywhere = true;
        return out;
    }
    if (const std::optional<Box> one = Pass::InOnePixel(a, b))
        Probe::Push(out.may, *one);
    else
        pass.ForPossible<false>(
            a, b, kSlack, false, [](const Box&) { return false; },
            [&](long long x, long long y) {
                out.may.push_back({x, y});
                return true;
            });
    pass.ForCertainInViewport(a, b, [&](long long x, long long y) {
        out.certain.push_back({x, y});
    });
    return out;
}

CoverCuller::RulePixels CoverCuller::RectPixels(const CullViewport& viewport, float x0, float y0,
                                                float x1, float y1) {
    Probe probe(viewport);
    RulePixels out;
    Pass& pass = probe.pass;
    const WindowPoint a = pass.W(x0, y0), b = pass.W(x1, y1);
    if (!probe.f.Near(a.x, a.y) || !probe.f.Near(b.x, b.y)) {
        out.anywhere = true;
        return out;
    }
    Probe::Push(out.may, Pass::RectMay(probe.f, a.x, a.y, b.x, b.y));
    Probe::Push(out.certain, Pass::RectCertain(probe.f, a.x, a.y, b.x, b.y));
    return out;
}

CoverCuller::RulePixels CoverCuller::DotPixels(const CullViewport& viewport, float x, float y) {
    Probe probe(viewport);
    RulePixels out;
    Pass& pass = probe.pass;
    const WindowPoint p = pass.W(x, y);
    if (!probe.f.Near(p.x, p.y)) {
        out.anywhere = true;
        return out;
    }
    const Box may = Pass::DotMay(p);
    Probe::Push(out.may, may);
    if (may.x0 == may.x1 && may.y0 == may.y1 && probe.f.InsidePixel(may.x0, may.y0))
        out.certain.push_back({may.x0, may.y0});
    return out;
}

int CoverCuller::CalibrationRounds(const CullViewport& area) {
    const long long cells = static_cast<long long>(area.width / kCalibrationCell) *
                            static_cast<long long>(area.height / kCalibrationCell);
    // About 3,000 lines in all.
    return cells <= 0 ? 0 : static_cast<int>(std::min<long long>((3000 + cells - 1) / cells, 64));
}

std::vector<CoverCuller::CalibrationLine> CoverCuller::CalibrationScene(const CullViewport& area,
                                                                        int round) {
    std::mt19937 rng(0x0CA11B7u + static_cast<unsigned>(round));
    std::uniform_int_distribution<int> pick(0, 9);
    const auto ndc = [](double window, double origin, int size) {
        return static_cast<float>((window - origin) / (size * 0.5) - 1.0);
    };
    // Window positions on the grids of the points users give once refined
    // (whole pixels, halves, quarters, eighths, sixteenths) or anywhere.
    const auto position = [&](double centre, double reach, int grid) {
        const double v = centre + std::uniform_real_distribution<double>(-reach, reach)(rng);
        return grid == 0 ? v : std::round(v * grid) / grid;
    };
    const int grids[] = {1, 2, 4, 8, 16, 0};
    std::vector<CalibrationLine> out;
    const int cols = area.width / kCalibrationCell, rows = area.height / kCalibrationCell;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            const long long cx = area.x + static_cast<long long>(i) * kCalibrationCell;
            const long long cy = area.y + static_cast<long long>(j) * kCalibrationCell;
            const double mx = static_cast<double>(cx) + kCalibrationCell / 2.0;
            const double my = static_cast<double>(cy) + kCalibrationCell / 2.0;
            const int grid = grids[std::uniform_int_distribution<int>(0, 5)(rng)];
            double x0 = position(mx, 1.0, grid), y0 = position(my, 1.0, grid);
            const double reach = pick(rng) < 6 ? 3.0 : 8.0;
            double x1 = position(mx, reach, grid), y1 = position(my, reach, grid);
            switch (pick(rng)) {
            case 0: // along an axis
                y1 = y0;
                break;
            case 1:
                x1 = x0;
                break;
            case 2: // at 45 degrees, where a rasteriser may take either axis
            case 3:
                y1 = y0 + (x1 - x0) * (pick(rng) < 5 ? 1 : -1);
                break;
            case 4: // at 45 degrees inside one pixel, ends on its diamond
            case 5:
            case 6: {
                const double d = std::uniform_int_distribution<int>(1, 15)(rng) / 16.0;
                x0 = std::floor(x0) + std::uniform_int_distribution<int>(0, 15)(rng) / 16.0;
                y0 = std::floor(y0) + std::uniform_int_distribution<int>(0, 15)(rng) / 16.0;
                x1 = x0 + d * (pick(rng) < 5 ? 1 : -1);
                y1 = y0 + d * (pick(rng) < 5 ? 1 : -1);
                break;
            }
            default:
                break;
            }
            const double ox = area.x, oy = area.y;
            out.push_back({ndc(x0, ox, area.width), ndc(y0, oy, area.height),
                           ndc(x1, ox, area.width), ndc(y1, oy, area.height), cx, cy});
        }
    return out;
}

namespace {

// What the pass works with while it walks the layers of one frame.
} // namespace

struct CullWalk {
    Pass& pass;
    const SceneList& list;
    const PixelToGl& m;
    const RunGeometry& geometry;
    PixelSet& centres;
    const CircleShape* shape; // the marker circle's outline, when it can be moved
    SceneParts& out;
};

namespace {

// The units of the current polygon looked at one by one.
struct CurrentUnit {
    CullWalk& w;
    const LayerUnits& layer;
    const CurvePoint* pts;
    float bw, bh;      // the marker square's half-extents, as sent
    int floatsOf = -1; // the point whose vertex is floatX, floatY
    float floatX = 0, floatY = 0;

    // What is left to draw of unit k, adding what it certainly lights.
    std::uint8_t Left(int k) {
        Pass& pass = w.pass;
        const PixelToGl& m = w.m;
        const double ax = w.geometry.ax, ay = w.geometry.ay;
        const RunGeometry& geometry = w.geometry;
        PixelSet& centres = w.centres;
        const CircleShape* shape = w.shape;
        SceneParts& out = w.out;
        const int size = layer.Size();
        const bool markers = w.list.markers;
        const int i = layer.Unit(k);
        const CurvePoint p = pts[i];
        // The next unit's point at the same coordinates draws its
        // square, circle or dot later, at the same vertices: the
        // same pixels, whatever its colour. A segment between two
        // points at the same coordinates lights nothing.
        const bool again =
            k + 1 < size && layer.Unit(k + 1) == i + 1 && SameCoordinates(p, pts[i + 1]);
        if (again && (i == 0 || SameCoordinates(pts[i - 1], p))) {
            return 0;
        }
        // The point's vertex, found already as the point before
        // the unit just looked at when the units are consecutive.
        const bool known = i == floatsOf;
        const float px = known ? floatX : m.X(p.x);
        const float py = known ? floatY : m.Y(p.y);
        std::uint8_t keep = 0;
        if (again) {
            // Only the segment into the point is left to test.
        } else if (markers) {
            // Drawn last of the unit: the circle, then the square.
            const PixelPos c = CentrePixel(p);
            const bool tracked = centres.Tracked(c.x, c.y);
            // A circle whose whole extent is covered is left out
            // without looking at its segments.
            constexpr double r = kMarkerCircleRadius;
            if ((!tracked || !centres.Test(c.x, c.y)) &&
                !pass.ExtentCovered(c.x - r, c.x + r, c.y - r, c.y + r, ax, ay, geometry.canvasH,
                                    kLineReach)) {
                const std::uint32_t drawn = CircleLeft(pass, m, c, shape);
                if (drawn != 0) {
                    keep |= kPartCircle;
                    if (drawn != kWholeCircle)
                        out.circleSegments[static_cast<std::size_t>(k)] =
                            static_cast<std::uint16_t>(drawn);
                }
            }
            if (tracked)
                centres.Set(c.x, c.y);
            const WindowPoint low = pass.W(px - bw, py - bh);
            const WindowPoint high = pass.W(px + bw, py + bh);
            if (!pass.Rect(low.x, low.y, high.x, high.y))
                keep |= kPartSquare;
        } else if (!pass.Dot(pass.W(px, py))) {
            keep |= kPartDot;
        }
        if (i >= 1) {
            const CurvePoint q = pts[i - 1];
            floatsOf = i - 1;
            floatX = m.X(q.x);
            floatY = m.Y(q.y);
            if (!pass.Line(pass.W(floatX, floatY), pass.W(px, py)))
                keep |= kPartSegment;
        }
        return keep;
    }
};

// The current polygon: the segment into each point, then its marker (circle
// and square) or its dot.
} // namespace

void CullCurrentUnits(CullWalk& w, const LayerUnits& layer, std::vector<std::uint8_t>& parts) {
    Pass& pass = w.pass;
    const PixelToGl& m = w.m;
    const RunGeometry& geometry = w.geometry;
    const int size = layer.Size();
    const SceneList& list = w.list;
    const double ax = geometry.ax, ay = geometry.ay;
    PixelSet& centres = w.centres;
    SceneParts& out = w.out;
    const CurvePoint* pts = list.current;
    const bool markers = list.markers;
    if (markers)
        out.circleSegments.assign(static_cast<std::size_t>(size), 0);
    // A run of units whose squares and segments are covered and whose
    // circles come again later is left out whole.
    const double reach =
        markers ? std::max(kLineReach, std::max(ax, ay) + 0.5 + kSlack) : kLineReach;
    const auto circlesLater = [&](int lo, int hi) {
        for (int k = lo; k <= hi; ++k) {
            const PixelPos c = CentrePixel(pts[layer.Unit(k)]);
            if (!centres.Test(c.x, c.y))
                return false;
        }
        return true;
    };
    RunLength run(kRun);
    CurrentUnit unit{w, layer, pts, m.SquareHalfWidth(), m.SquareHalfHeight()};
    // Consecutive units are first passed over a pixel at a time
    // where they are covered (CoveredStretch without markers,
    // CoveredCell with them); where such a stretch ends (the polygon
    // crosses a pixel edge, or comes to a pixel not covered yet), the
    // next few units are looked at one by one before runs are tried.
    const bool stretches = layer.units == nullptr;
    int oneByOne = 0;
    int apart = 0; // units still to look at one by one before a run
    // Where none is found, the next is looked for kAfterStretch units
    // on, so that a polygon of longer segments pays little for it.
    int next = size - 1; // the next unit to look for a stretch at
    for (int k = size - 1; k >= 0;) {
        if (stretches && (k <= next || oneByOne > 0)) {
            next = k - 1;
            const int n = markers ? CoveredCell(pass, centres, pts, layer.first + k, layer.first,
                                                reach, geometry)
                                  : pass.CoveredStretch(pts, layer.first + k, layer.first, ax, ay,
                                                        geometry.canvasH);
            if (n > 0) {
                std::fill(parts.begin() + (k - n + 1), parts.begin() + k + 1, std::uint8_t{0});
                k -= n;
                next = k;
                if (n >= kDenseStretch)
                    oneByOne = kAfterStretch;
                continue;
            }
            if (oneByOne == 0)
                next = k - kAfterStretch;
        }
        int lo = k;
        if (oneByOne > 0) {
            --oneByOne;
        } else if (apart > 0) {
            --apart;
        } else {
            lo = std::max(0, k - run.Get() + 1);
            bool narrow = true;
            if (k - lo + 1 == run.Get() &&
                RunCovered(pass, layer, pts, lo, k, reach, geometry, !markers, narrow) &&
                (!markers || circlesLater(lo, k))) {
                std::fill(parts.begin() + lo, parts.begin() + k + 1, std::uint8_t{0});
                k = lo - 1;
                run.Covered();
                continue;
            }
            if ((narrow || run.Get() > kRun) && run.Shrink())
                continue;
            if (!markers && run.Get() == kMinRun) {
                // One unit now, the others as the loop comes to them
                // (where a covered stretch may start).
                apart = run.Apart() - 1;
                lo = k;
            }
        }
        for (; k >= lo; --k)
            parts[static_cast<std::size_t>(k)] = unit.Left(k);
    }
}

// The curvature comb: each tooth's line and the tip polyline.
void CullCombUnits(CullWalk& w, const LayerUnits& layer, std::vector<std::uint8_t>& parts) {
    Pass& pass = w.pass;
    const PixelToGl& m = w.m;
    const int size = layer.Size();
    const SceneList& list = w.list;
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
            if (t >= 1 && !pass.Line(pass.W(m.X(teeth[t - 1].tipX), m.Y(teeth[t - 1].tipY)), tip))
                keep |= kPartTip;
            if (teeth[t].line && !pass.Line(pass.W(m.X(teeth[t].LineX0()), m.Y(teeth[t].LineY0())),
                                            pass.W(m.X(teeth[t].LineX1()), m.Y(teeth[t].LineY1()))))
                keep |= kPartSegment;
        }
        parts[static_cast<std::size_t>(k)] = keep;
    }
}

// The previous polygon (segments and dots) and the preview (segments).
namespace {

void CullPolyline(CullWalk& w, const LayerUnits& layer, std::vector<std::uint8_t>& parts,
                  bool previous) {
    Pass& pass = w.pass;
    const PixelToGl& m = w.m;
    const RunGeometry& geometry = w.geometry;
    const int size = layer.Size();
    const SceneList& list = w.list;
    const CurvePoint* p = previous ? list.previous : list.preview;
    // Runs found covered grow further, as a dense polygon lies under
    // the markers of the current one for long stretches.
    RunLength run(kMaxRun);
    for (int k = size - 1; k >= 0;) {
        const int lo = std::max(0, k - run.Get() + 1);
        bool narrow = true;
        if (k - lo + 1 == run.Get() &&
            RunCovered(pass, layer, p, lo, k, kLineReach, geometry, true, narrow)) {
            std::fill(parts.begin() + lo, parts.begin() + k + 1, std::uint8_t{0});
            k = lo - 1;
            run.Covered();
            continue;
        }
        if ((narrow || run.Get() > kRun) && run.Shrink())
            continue;
        for (; k >= lo; --k) {
            const int i = layer.Unit(k);
            const WindowPoint b = pass.W(m.X(p[i].x), m.Y(p[i].y));
            std::uint8_t keep = 0;
            // A dot at the same coordinates as the next unit's is
            // drawn again by it.
            const bool again =
                k + 1 < size && layer.Unit(k + 1) == i + 1 && SameCoordinates(p[i], p[i + 1]);
            if (previous && !again && !pass.Dot(b))
                keep |= kPartDot;
            if (!pass.Line(pass.W(m.X(p[i - 1].x), m.Y(p[i - 1].y)), b))
                keep |= kPartSegment;
            parts[static_cast<std::size_t>(k)] = keep;
        }
    }
}

} // namespace

void CullPreviousUnits(CullWalk& w, const LayerUnits& layer, std::vector<std::uint8_t>& parts) {
    CullPolyline(w, layer, parts, true);
}

void CullPreviewUnits(CullWalk& w, const LayerUnits& layer, std::vector<std::uint8_t>& parts) {
    CullPolyline(w, layer, parts, false);
}

void CoverCuller::Run(const SceneList& list, const CullViewport& viewport, SceneParts& out,
                      const CullClip* clip) {
    out.parts.resize(list.layers.size());
    for (auto& p : out.parts)
        p.clear();
    out.circleSegments.clear();
    if (viewport.width <= 0 || viewport.height <= 0 || !(list.halfWidth > 0.0f) ||
        !(list.halfHeight > 0.0f))
        return;

    Frame f = FrameOf(viewport);
    if (clip != nullptr) {
        // Where the clip reaches the viewport's edge, the pixels next to the
        // viewport are looked at as before.
        f.ex0 = clip->x0 <= f.vx0 ? f.vx0 - 1 : clip->x0;
        f.ex1 = clip->x1 >= f.vx1 ? f.vx1 + 1 : clip->x1;
        f.ey0 = clip->y0 <= f.vy0 ? f.vy0 - 1 : clip->y0;
        f.ey1 = clip->y1 >= f.vy1 ? f.vy1 + 1 : clip->y1;
    }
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
    const double ax = f.sx / static_cast<double>(list.halfWidth);
    const double ay = f.sy / static_cast<double>(list.halfHeight);
    const RunGeometry geometry{ax, ay, 2.0 * static_cast<double>(list.halfHeight)};
    // Traced before anything is covered (its pixels are collected through
    // the same rules).
    CircleShape circle;
    const CircleShape* shape = list.markers && circle.Build(pass, m, f, ax, ay) ? &circle : nullptr;
    if (clip != nullptr)
        pass.Clip(clip->x0, clip->x1, clip->y0, clip->y1);

    CullWalk walk{pass, list, m, geometry, centres, shape, out};
    // Back to front, each layer by its row; the grid is drawn first, with
    // nothing earlier to cover.
    for (std::size_t e = list.layers.size(); e-- > 0;) {
        const LayerUnits& layer = list.layers[e];
        if (const SceneLayer& row = LayerRow(layer.layer); row.cull != nullptr)
            row.cull(walk, layer, PartsFor(out, e, layer.Size()));
    }
}

bool CoverCuller::Pays(const SceneList& list, const CullViewport& viewport) {
    if (!viewport.softwareRaster)
        return PaysOnAGpu(list, viewport);
    constexpr double kMarkerPixels = 49.0; // the box of a marker circle
    constexpr double kShortSegment = 8.0;  // window pixels along both axes
    long long units = 0;
    for (const LayerUnits& layer : list.layers)
        units += LayerRow(layer.layer).cull != nullptr ? layer.Size() : 0;
    // Without markers (measured on llvmpipe, bench/render/README.md): a
    // polygon of long segments pays once they cross the viewport tens of
    // times over, one of short segments once it has a point for every 64
    // pixels; below that the pass costs more than it saves.
    constexpr double kLineOverdraw = 32.0;
    constexpr double kPixelsPerUnit = 64.0;
    const double pixels = static_cast<double>(viewport.width) * viewport.height;
    if (list.markers && static_cast<double>(units) * kMarkerPixels >= pixels)
        return true;
    if (!(list.halfWidth > 0.0f) || !(list.halfHeight > 0.0f))
        return false;
    // Window pixels per canvas pixel along each axis.
    const double sx = viewport.width / (2.0 * static_cast<double>(list.halfWidth));
    const double sy = viewport.height / (2.0 * static_cast<double>(list.halfHeight));
    const CurvePoint* p = list.current;
    const int n = list.currentCount;
    int shortSegments = 0;
    double length = 0;
    for (int i = 1; i < n; ++i) {
        const double d = std::abs(p[i].x - p[i - 1].x) * sx + std::abs(p[i].y - p[i - 1].y) * sy;
        shortSegments += d <= kShortSegment;
        length += d;
    }
    if (list.markers)
        return 4 * shortSegments >= n - 1;
    return length >= kLineOverdraw * pixels ||
           (4 * shortSegments >= n - 1 && static_cast<double>(units) * kPixelsPerUnit >= pixels);
}

CoverCuller::Drawn CoverCuller::Count(const SceneList& list, const SceneParts& parts) {
    Drawn d;
    for (std::size_t e = 0; e < list.layers.size() && e < parts.parts.size(); ++e) {
        const LayerUnits& layer = list.layers[e];
        if (const SceneLayer& row = LayerRow(layer.layer); row.count != nullptr)
            row.count(list, layer, e, parts, d);
    }
    return d;
}

bool CoverCuller::PaysOnAGpu(const SceneList& list, const CullViewport& viewport) {
    // Measured with a GL that draws nothing (bench/render/README.md): the
    // pass costs more than it saves unless the markers are on and the
    // polygon is dense, its segments short and its points at least twice
    // as many as the pixels it passes through.
    constexpr double kShortMean = 4.0; // window pixels, along both axes
    constexpr double kPointsPerPixel = 2.0;
    const CurvePoint* p = list.current;
    const int n = list.currentCount;
    if (!list.markers || n < 2 || !(list.halfWidth > 0.0f) || !(list.halfHeight > 0.0f))
        return false;
    const double sx = viewport.width / (2.0 * static_cast<double>(list.halfWidth));
    const double sy = viewport.height / (2.0 * static_cast<double>(list.halfHeight));
    double length = 0;
    for (int i = 1; i < n; ++i)
        length += std::abs(p[i].x - p[i - 1].x) * sx + std::abs(p[i].y - p[i - 1].y) * sy;
    // False for NaN.
    if (!(length <= kShortMean * (n - 1)))
        return false;
    const double pixels = static_cast<double>(viewport.width) * viewport.height;
    return n >= kPointsPerPixel * std::min(length + 1.0, pixels);
}
