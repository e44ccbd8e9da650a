// SPDX-License-Identifier: MIT
// The culling pass's rules for one-pixel lines: the pixels a line may light
// and those it certainly lights (docs/internals.md, "The scene list and the
// culling pass", holds the argument for each).
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>

#include "render/CoverGeometry.h"
#include "render/CoverMask.h"

namespace cover {

// A line along its major axis: u along it (ua <= ub), v across.
struct MajorAxis {
    bool xMajor;
    double ua, va, ub, vb;
};

// Along x when `major` is 1, along y when 0, along the longer extent when -1.
inline MajorAxis Orient(WindowPoint a, WindowPoint b, int major = -1) {
    const bool xMajor = major < 0 ? std::abs(b.x - a.x) >= std::abs(b.y - a.y) : major == 1;
    MajorAxis m{xMajor, xMajor ? a.x : a.y, xMajor ? a.y : a.x, xMajor ? b.x : b.y,
                xMajor ? b.y : b.x};
    if (m.ua > m.ub) {
        std::swap(m.ua, m.ub);
        std::swap(m.va, m.vb);
    }
    return m;
}

// Whether the rasteriser may take the line along either axis: its extents
// differ by less than their uncertainty.
inline bool NearDiagonal(WindowPoint a, WindowPoint b, double slack = kSlack) {
    return !(std::abs(std::abs(b.x - a.x) - std::abs(b.y - a.y)) > ExtentsMayTie(slack));
}

// The steepest slope (across over along) of a line that certainly lights
// pixels: nearer 45 degrees a rasteriser may take the other axis.
constexpr double kCertainSlope = 0.875;

// The pixels the line rules look at, in the frame `f`; long lines are
// walked a tile column (row) of `mask` at a time.
struct LineRules {
    const Frame& f;
    const CoverMask& mask;

    // Calls pixel(x, y) for every pixel of the viewport and the pixels next
    // to it that the line a-b could light, with `slack` pixels of
    // uncertainty, until it returns false (false then). In each column it
    // crosses (x-major; rows for y-major lines) it may light the pixels
    // whose centres lie within half a pixel of the line at the column's
    // centre, the line taken half a pixel past its ends. `settled(box)`
    // says whether a box is known covered without looking (the line's whole
    // box is asked first); lines longer than a tile are walked a tile column
    // at a time, skipping those for which group(box of its candidates)
    // returns true. `Examined`: only the pixels the frame's tests look at.
    // A line within the vertices' uncertainty of 45 degrees may be taken
    // along either axis by the rasteriser: its candidates along both.
    template <bool Examined, class Settled, class Group, class Pixel>
    bool ForPossible(WindowPoint a, WindowPoint b, double slack, Settled&& settled, Group&& group,
                     Pixel&& pixel) const {
        // A line of no length lights nothing.
        if (a.x == b.x && a.y == b.y)
            return true;
        if (!NearDiagonal(a, b, slack))
            return Along<Examined>(Orient(a, b), slack, settled, group, pixel);
        // So short a line along one axis that its slope along it is unknown
        // (a zero or a rounding's extent): every pixel of the 3 x 3 boxes
        // about its ends' pixels.
        if (!(std::abs(b.x - a.x) > ExtentsMayTie(slack)) ||
            !(std::abs(b.y - a.y) > ExtentsMayTie(slack))) {
            const Box lim = Limits<Examined>();
            const Box around{std::max(Floor(std::min(a.x, b.x) - slack) - 1, lim.x0),
                             std::min(Floor(std::max(a.x, b.x) + slack) + 1, lim.x1),
                             std::max(Floor(std::min(a.y, b.y) - slack) - 1, lim.y0),
                             std::min(Floor(std::max(a.y, b.y) + slack) + 1, lim.y1)};
            if (group(around))
                return true;
            for (long long y = around.y0; y <= around.y1; ++y)
                for (long long x = around.x0; x <= around.x1; ++x)
                    if (!pixel(x, y))
                        return false;
            return true;
        }
        return Along<Examined>(Orient(a, b, 1), slack, settled, group, pixel) &&
               Along<Examined>(Orient(a, b, 0), slack, settled, group, pixel);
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
        if (std::abs(vb - va) > kCertainSlope * (ub - ua))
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
            const double frac = v - static_cast<double>(j);
            if (frac < slack || frac > 1.0 - slack)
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

  private:
    // The pixels looked at: those the frame's tests examine, or the
    // viewport and the pixels next to it.
    template <bool Examined> Box Limits() const {
        return Examined ? Box{f.ex0, f.ex1, f.ey0, f.ey1}
                        : Box{f.vx0 - 1, f.vx1 + 1, f.vy0 - 1, f.vy1 + 1};
    }

    template <bool Examined, class Settled, class Group, class Pixel>
    bool Along(const MajorAxis& axis, double slack, Settled& settled, Group& group,
               Pixel& pixel) const {
        constexpr long long kTile = CoverMask::kTile;
        const bool xMajor = axis.xMajor;
        const double ua = axis.ua, va = axis.va, ub = axis.ub, vb = axis.vb;
        const Box lim = Limits<Examined>();
        const long long uLo = xMajor ? lim.x0 : lim.y0, uHi = xMajor ? lim.x1 : lim.y1;
        const long long vLo = xMajor ? lim.y0 : lim.x0, vHi = xMajor ? lim.y1 : lim.x1;
        const long long k0 = std::max(Ceil(ua - 1.0 - slack), uLo);
        const long long k1 = std::min(Floor(ub + slack), uHi);
        const auto box = [&](long long u0, long long u1, long long w0, long long w1) {
            return xMajor ? Box{u0, u1, w0, w1} : Box{w0, w1, u0, u1};
        };
        // Across, the line stays within half a pixel of its ends' extent
        // over those columns (its slope is at most one): short lines of a
        // dense polygon mostly lie in a box already known covered.
        if (settled(box(k0, k1, std::max(Ceil(std::min(va, vb) - 1.5 - 2 * slack), vLo),
                        std::min(Floor(std::max(va, vb) + 0.5 + 2 * slack), vHi))))
            return true;
        const double slope = (vb - va) / (ub - ua);
        const auto across = [&](long long k) {
            return va + slope * (static_cast<double>(k) + 0.5 - ua);
        };
        // The groups of columns (rows) of a long line lie on the tiles'
        // columns (rows), so that each group's box is one column (row) of
        // tiles.
        const bool grouped = k1 - k0 >= kTile;
        const long long origin = k1 - k0 >= 2 * kTile ? (xMajor ? mask.X0() : mask.Y0()) : k0;
        for (long long g = k0, g1 = 0; g <= k1; g = g1 + 1) {
            g1 = std::min(g + CoverMask::kTileMask - ((g - origin) & CoverMask::kTileMask), k1);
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
};

} // namespace cover
