// SPDX-License-Identifier: MIT
// The culling pass's marker circles: what is left to draw of one, tested
// segment by segment, or by an outline traced once per pass and moved to
// each centre.
#pragma once

#include <cstdint>

#include "editor/CurvePoint.h"
#include "render/CoverPass.h"
#include "render/PixelToGl.h"
#include "render/SceneList.h"

namespace cover {

// What is left of circle segments: bit k for segment k.
constexpr std::uint32_t kWholeCircle = (1u << kCircleSegments) - 1;

// Window pixels from a circle's centre (the corner of its canvas pixel)
// that hold every pixel it may light: its radius, the half pixel a line
// may run past its ends and the pixel across, rounded up, with a pixel
// to spare.
constexpr long long kCircleReach = static_cast<long long>(kMarkerCircleRadius) + 3;

// Every marker circle is the same outline moved by whole pixels when a
// canvas pixel is one window pixel: what one could light and what it
// certainly lights, moved along, is what any other does. The outline is
// traced once per pass around a centre in the middle of the viewport, with
// the slack widened (for what it could light) and narrowed (for what it
// certainly lights) by more than the rounding of the moved vertices
// differs: each vertex is a float within 2 of 0 (2^-24 of rounding, times
// the window pixels per unit), so two differ by a few 1e-5 pixels on any
// screen. A hair is plenty, and no wider: the back-ends' shift puts a
// circle's segments 1/80 pixel from the edge of some of the pixels they
// certainly light, and a widening of 1/128 lost one of them on every
// circle (26 times as many segments of a dense circle drawn).
class CircleShape {
  public:
    // False when the circles cannot be moved (a canvas pixel is not one
    // window pixel, the viewport is too small, or the outline is not the
    // marker's).
    bool Build(const Pass& pass, const PixelToGl& m, const RunGeometry& g);

    // The window pixel corner at the canvas pixel c; false when its window
    // position is not within a hair of one.
    static bool Centre(const Pass& pass, const PixelToGl& m, PixelPos c, long long& x,
                       long long& y);

    // Pixels relative to the centre's corner.
    template <int N> struct Pixels {
        int n = 0;
        int dx[N], dy[N];
        bool Add(long long x, long long y) {
            if (n == N || x < -kCircleReach || x > kCircleReach || y < -kCircleReach ||
                y > kCircleReach)
                return false;
            dx[n] = static_cast<int>(x);
            dy[n] = static_cast<int>(y);
            ++n;
            return true;
        }
    };
    static constexpr int kMaxPixels = 16; // that one segment may light
    Pixels<kMaxPixels> m_may[kCircleSegments];
    Pixels<4 * kMaxPixels> m_certain;
};

// What to draw of the marker circle around the canvas pixel c (bit k for
// segment k; 0 when all is covered), adding what it certainly lights; by
// `shape` when it is not null.
std::uint32_t CircleLeft(Pass& pass, const PixelToGl& m, PixelPos c, const CircleShape* shape);

} // namespace cover
