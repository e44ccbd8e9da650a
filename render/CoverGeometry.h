// SPDX-License-Identifier: MIT
// What the culling pass's rules measure with: the uncertainty of a vertex's
// window position, the viewport transform, and pixel boxes.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>

#include "render/GlApi.h"

namespace cover {

// Pixels of uncertainty of a vertex's window position: twice the largest
// error of snapping to the rasterisers' sub-pixel grid (1/256 pixel or finer,
// even when it truncates), with room left for the float rounding of the
// viewport transform (a few millionths of a pixel on any canvas). Every
// pixel edge is a band of twice this width where a vertex counts as on
// either side, so a dense polygon leaves in fewer primitives the narrower
// it is.
constexpr double kSlack = 1.0 / 128;
// Far more than the rounding of a vertex and of the sums the rules make of
// canvas coordinates (a few 1e-5 pixels), and far less than the slack.
constexpr double kHair = 1.0 / 1024;
// Canvas coordinates beyond which the tests from a run's extent give up (its
// window box would not be exact in double).
constexpr double kFar = 1e7;
// Pixels tracked around the viewport. Pixels next to it are never certain,
// so whatever may reach them is drawn.
constexpr int kMargin = 2;
// Whether a line's window extents may be read either way round: each extent
// is the difference of two vertices, each within the slack of where it is
// computed.
constexpr double ExtentsMayTie(double slack) {
    return 4 * slack;
}

// Only for values well within the range of long long.
inline long long Floor(double v) {
    const auto t = static_cast<long long>(v);
    return t - (static_cast<double>(t) > v);
}
inline long long Ceil(double v) {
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

inline Frame FrameOf(const CullViewport& viewport) {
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

struct WindowPoint {
    double x, y;
};

// Pixels [x0, x1] x [y0, y1], inclusive.
struct Box {
    long long x0 = 1, x1 = 0, y0 = 1, y1 = 0;
    bool Holds(const Box& b) const { return b.x0 >= x0 && b.x1 <= x1 && b.y0 >= y0 && b.y1 <= y1; }
};

// How canvas pixels map to window pixels.
struct RunGeometry {
    double ax, ay;  // window pixels per canvas pixel
    double canvasH; // the canvas height, which rows count down from
};

} // namespace cover
