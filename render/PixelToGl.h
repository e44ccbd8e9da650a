// SPDX-License-Identifier: MIT
// The conversion of canvas pixels to normalised device coordinates, shared by
// the scene and by back-ends that must know where the scene's vertices land.
#pragma once

#include <algorithm>
#include <cmath>

// Radius of every marker circle, in pixels.
inline constexpr double kMarkerCircleRadius = 3.0;

struct PixelToGl {
    double hw; // half-sizes, widened from the view's floats
    double hh;

    // Computed in double precision and rounded once to float.
    float X(double x) const { return static_cast<float>((x - hw) / hw); }
    float Y(double y) const { return static_cast<float>((hh - y) / hh); }
    // Half-extents of a marker square: one pixel, in GL units.
    float SquareHalfWidth() const { return static_cast<float>(1.0 / hw); }
    float SquareHalfHeight() const { return static_cast<float>(1.0 / hh); }
};

// The outline of a circle around the pixel (cx, cy) with radius r, traced
// column by column from cx - r to cx + r in steps of one pixel: for each
// column a segment of the lower half, then its mirror image about the centre
// row. `segment(x0, y0, x1, y1)` receives each segment in GL coordinates. The
// x values are taken at single precision before the conversion (whole
// columns, so exact), the y values converted from their double values.
template <class Segment>
void TraceCircle(const PixelToGl& m, int cx, int cy, double r, Segment&& segment) {
    const double ccx = cx;
    const double ccy = cy;
    double x = ccx - r;
    double xPrev = x;
    double yPrev = ccy;
    const double xEnd = ccx + r;
    while (x <= xEnd) {
        // Clamped so that rounding in x - cx can never make a NaN height.
        const double dx = x - ccx;
        const double y = ccy + std::sqrt(std::max(0.0, r * r - dx * dx));
        const float glxPrev = m.X(static_cast<float>(xPrev));
        const float glx = m.X(static_cast<float>(x));
        segment(glxPrev, m.Y(yPrev), glx, m.Y(y));
        segment(glxPrev, m.Y(2.0 * ccy - yPrev), glx, m.Y(2.0 * ccy - y));
        yPrev = y;
        xPrev = x;
        x = x + 1.0;
    }
}
