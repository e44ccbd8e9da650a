// SPDX-License-Identifier: MIT
// One culling pass's tests of single primitives against the set of pixels
// that later primitives certainly light, and what each adds to that set.
#pragma once

#include <algorithm>
#include <cmath>

#include "render/CoverGeometry.h"
#include "render/CoverLines.h"
#include "render/CoverMask.h"

namespace cover {

class Pass {
  public:
    Pass(CoverMask& cover, const Frame& f)
        : m_cover(cover), m_f(f), m_lines{f, cover},
          m_open((f.vx1 - f.vx0 + 1) * (f.vy1 - f.vy0 + 1)) {}

    const Frame& F() const { return m_f; }
    const LineRules& Lines() const { return m_lines; }

    // Whether every pixel of the box is covered. The cover only grows, so
    // the last box found covered stays covered: the primitives of a dense
    // polygon come many to a pixel, and mostly fall in the box just tested.
    bool BoxCovered(const Box& b) {
        if (Settled(b))
            return true;
        if (!m_cover.BoxSet(b.x0, b.x1, b.y0, b.y1))
            return false;
        m_last = b;
        return true;
    }

    // Whether the box is known covered without looking at its pixels: it
    // lies in the last box found covered, or every pixel of the viewport is
    // covered and so is every box in it.
    bool Settled(const Box& b) const {
        return m_last.Holds(b) || (m_open == 0 && b.x0 >= m_f.vx0 && b.x1 <= m_f.vx1 &&
                                   b.y0 >= m_f.vy0 && b.y1 <= m_f.vy1);
    }

    // A one-pixel line a-b: whether every pixel it could light is covered,
    // looked at a tile column at a time.
    bool LineCovered(WindowPoint a, WindowPoint b) {
        if (a.x == b.x && a.y == b.y)
            return true; // lights nothing, wherever it is
        if (!m_f.Near(a.x, a.y) || !m_f.Near(b.x, b.y))
            return false;
        return m_lines.ForPossible<true>(
            a, b, kSlack, [this](const Box& box) { return Settled(box); },
            [this](const Box& box) { return BoxCovered(box); },
            [this](long long x, long long y) { return m_cover.Test(x, y); });
    }

    // Adds the pixels the line certainly lights, for lines inside the
    // viewport, which clipping does not move.
    void AddLine(WindowPoint a, WindowPoint b) {
        ForCertainInViewport(a, b, [this](long long x, long long y) { Add(x, y); });
    }
    template <class Pixel>
    void ForCertainInViewport(WindowPoint a, WindowPoint b, Pixel&& pixel) const {
        if (!m_f.Inside(a.x, a.y) || !m_f.Inside(b.x, b.y))
            return;
        const Box examined{m_f.ex0, m_f.ex1, m_f.ey0, m_f.ey1};
        LineRules::ForCertain(
            a, b, kSlack,
            [&](long long x, long long y) {
                if (m_f.InsidePixel(x, y))
                    pixel(x, y);
            },
            &examined);
    }

    // A line drawn unless covered: true when covered.
    bool Line(WindowPoint a, WindowPoint b) {
        if (LineCovered(a, b))
            return true;
        AddLine(a, b);
        return false;
    }

    // The pixels a filled rectangle may light, next to the viewport at most:
    // it lights the pixels whose centres lie inside it.
    static Box RectMay(const Frame& f, double x0, double y0, double x1, double y1) {
        return Box{std::max(Ceil(x0 - kSlack - 0.5), f.vx0 - 1),
                   std::min(Floor(x1 + kSlack - 0.5), f.vx1 + 1),
                   std::max(Ceil(y0 - kSlack - 0.5), f.vy0 - 1),
                   std::min(Floor(y1 + kSlack - 0.5), f.vy1 + 1)};
    }
    // The pixels of the viewport a filled rectangle certainly lights.
    static Box RectCertain(const Frame& f, double x0, double y0, double x1, double y1) {
        return Box{
            std::max(Ceil(x0 + kSlack - 0.5), f.vx0), std::min(Floor(x1 - kSlack - 0.5), f.vx1),
            std::max(Ceil(y0 + kSlack - 0.5), f.vy0), std::min(Floor(y1 - kSlack - 0.5), f.vy1)};
    }
    // A one-pixel point lights the pixel it falls in: one pixel unless it
    // lies within the slack of a pixel edge.
    static Box DotMay(WindowPoint p) {
        return Box{Floor(p.x - kSlack), Floor(p.x + kSlack), Floor(p.y - kSlack),
                   Floor(p.y + kSlack)};
    }

    // Tests a filled rectangle and, when it is not covered, adds its
    // certain pixels; true when it is covered.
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

    // Tests a one-pixel point and, when it is not covered, adds its pixel if
    // it is certain; true when covered. Pixels next to the viewport are
    // tracked and never set: a point that may fall there is drawn.
    bool Dot(WindowPoint p) {
        if (!m_f.Near(p.x, p.y))
            return false;
        const Box may = DotMay(p);
        if (BoxCovered(may))
            return true;
        if (may.x0 == may.x1 && may.y0 == may.y1 && m_f.InsidePixel(may.x0, may.y0))
            Add(may.x0, may.y0);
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
    // rounding of the vertices.
    bool ExtentCovered(double x0, double x1, double y0, double y1, const RunGeometry& g,
                       double reach) {
        if (!(x0 > -kFar && x1 < kFar && y0 > -kFar && y1 < kFar))
            return false;
        const double r = reach + kSlack;
        const Box b{Floor(x0 * g.ax + m_f.ox - r), Floor(x1 * g.ax + m_f.ox + r),
                    Floor((g.canvasH - y1) * g.ay + m_f.oy - r),
                    Floor((g.canvasH - y0) * g.ay + m_f.oy + r)};
        return BoxCovered(b);
    }

  private:
    void Add(long long x, long long y) {
        if (m_cover.Set(x, y))
            --m_open;
    }

    CoverMask& m_cover;
    const Frame& m_f;
    LineRules m_lines;
    Box m_last;
    long long m_open; // pixels of the viewport not covered
};

} // namespace cover
