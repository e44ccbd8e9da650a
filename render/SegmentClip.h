// SPDX-License-Identifier: MIT
// Segments cut to a box in double precision: the guard band that keeps every
// vertex the canvas's GL receives near its viewport, and the export's page
// (render/VectorGl.cpp).
//
// The guard band. Under zoom a segment's ends may lie millions of pixels off
// the canvas. Rounded to a float normalised coordinate such an end moves by
// up to half a float step: at 1e8 pixels from the canvas that is pixels
// across the page, at the int limits hundreds, and a rasteriser is free to
// handle vertices that far out as it likes. So a segment with an end beyond
// the band is cut to the band first, in double, and only the part inside is
// sent. A segment with both ends inside is sent exactly as before: each end
// converted once from its own double, bit for bit what the scene always sent.
//
// The band reaches half the canvas beyond each edge (at least
// kLeastGuardPixels). GL maps normalised coordinates to window pixels
// linearly, so in window pixels the band is half the viewport beyond it,
// whatever the device pixels per canvas pixel: for a viewport at the
// window's corner, within 1.5 times MAX_VIEWPORT_DIMS of it. A GL
// must let a viewport's corner lie anywhere in its viewport bounds range (at
// least -16384 .. 16384 wherever viewport arrays exist; this Mesa's llvmpipe
// reports -32768 .. 32767, MAX_VIEWPORT_DIMS 16384 and 8 sub-pixel bits), so
// every window position within a viewport's size of the window is one that
// some viewport the GL must accept puts on its own pixels: one the GL
// rasterises at its full sub-pixel precision, as it does the canvas itself.
//
// Every renderer draws the scene through the layers' draw loops, which cut
// each segment here, so the immediate and batched back-ends, the retained
// frame's partial redraws and the export all receive the same vertices. The
// culling pass (render/CoverCuller.h) and the retained frame's boxes
// (render/PartialRedraw.h) still reason about the uncut segment, which is
// sound: the cut part lies on the segment, within the float rounding of its
// ends, so a box around the whole segment holds the cut one, and the culling
// pass neither tests nor counts as covering a line with an end more than a
// pixel off its viewport, as every end beyond the band is.
#pragma once

#include <algorithm>
#include <cmath>

#include "render/PixelToGl.h"

// A box x0 .. x1, y0 .. y1, and the part of a segment inside it (Liang and
// Barsky's clip).
struct ClipBox {
    double x0, y0, x1, y1;

    bool Contains(double x, double y) const noexcept {
        return x >= x0 && x <= x1 && y >= y0 && y <= y1;
    }
    // False when no part of a..b is inside (or a coordinate is not a
    // number); otherwise a and b moved onto the box where they lay beyond,
    // and left as they were where they lay inside.
    bool Clip(double& ax, double& ay, double& bx, double& by) const noexcept {
        if (Contains(ax, ay) && Contains(bx, by))
            return true;
        const double dx = bx - ax, dy = by - ay;
        double t0 = 0.0, t1 = 1.0;
        const auto edge = [&](double p, double q) {
            if (p == 0.0)
                return q >= 0.0;
            const double r = q / p;
            if (p < 0.0) {
                if (r > t1)
                    return false;
                t0 = std::max(t0, r);
            } else {
                if (r < t0)
                    return false;
                t1 = std::min(t1, r);
            }
            return true;
        };
        if (!(edge(-dx, ax - x0) && edge(dx, x1 - ax) && edge(-dy, ay - y0) && edge(dy, y1 - ay)) ||
            !(t0 <= t1))
            return false;
        const double sx = ax, sy = ay;
        if (t1 < 1.0) {
            bx = sx + t1 * dx;
            by = sy + t1 * dy;
        }
        if (t0 > 0.0) {
            ax = sx + t0 * dx;
            ay = sy + t0 * dy;
        }
        return std::isfinite(ax + ay + bx + by);
    }
};

// The least reach of the guard band beyond the canvas, in canvas pixels, so
// that a small canvas's band still lies well off its edges.
inline constexpr double kLeastGuardPixels = 64.0;

// A one-pixel line's two vertices, in GL coordinates.
struct LineVertices {
    float x0, y0, x1, y1;
};

// The guard band of a canvas, in canvas pixels (the scene's coordinates on
// it, screen pixels under zoom).
struct GuardBand {
    ClipBox box;

    explicit GuardBand(const PixelToGl& m) noexcept
        : box{-std::max(m.hw, kLeastGuardPixels), -std::max(m.hh, kLeastGuardPixels),
              2.0 * m.hw + std::max(m.hw, kLeastGuardPixels),
              2.0 * m.hh + std::max(m.hh, kLeastGuardPixels)} {}

    // The vertices the scene sends for the line from (ax, ay) to (bx, by):
    // the ends converted as they are when both lie inside the band (or a
    // coordinate is not finite: nothing to cut by), else the part inside;
    // false when no part is inside, and nothing is to be sent.
    bool Line(const PixelToGl& m, double ax, double ay, double bx, double by,
              LineVertices& out) const noexcept {
        if (!(box.Contains(ax, ay) && box.Contains(bx, by)) && std::isfinite(ax) &&
            std::isfinite(ay) && std::isfinite(bx) && std::isfinite(by) &&
            !box.Clip(ax, ay, bx, by))
            return false;
        out = {m.X(ax), m.Y(ay), m.X(bx), m.Y(by)};
        return true;
    }
};
