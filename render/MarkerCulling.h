// SPDX-License-Identifier: MIT
// A service some GL back-ends offer beside the GL calls: which of the current
// polygon's markers, points and segments later primitives will cover, so that
// they can be left out of the paint without changing a pixel.
//
// It is not left to the back-end to find out from the calls alone because it
// would need the whole frame first: a primitive may be left out only when
// what comes after it covers it, while the batched back-end draws its arrays
// as they fill, to stay within a few megabytes (the frame of 1,000,000
// points with markers is about 1.5 GB of vertices). The scene knows the
// points before it draws them and asks once per paint.
#pragma once

#include <cstdint>

struct CurvePoint;

// Flags of MarkerCulling::VisibleMarkers.
inline constexpr std::uint8_t kDrawSquare = 1;
inline constexpr std::uint8_t kDrawCircle = 2;
inline constexpr std::uint8_t kDrawSegment = 4; // the segment into the point
inline constexpr std::uint8_t kDrawPoint = 8;   // the one-pixel point drawn while markers are off

class MarkerCulling {
  public:
    virtual ~MarkerCulling() = default;

    // Called once per paint before the current polygon, with its points, the
    // half-sizes the scene converts with and whether markers are shown. The
    // result holds one byte of flags per point: kDrawSquare and kDrawCircle
    // (markers on) or kDrawPoint (markers off), and kDrawSegment, where that
    // point's square, circle, point or incoming segment must be drawn,
    // cleared where later primitives cover every pixel it could draw;
    // nullptr draws everything.
    virtual const std::uint8_t* VisibleMarkers(const CurvePoint* points, int n, float halfWidth,
                                               float halfHeight, bool markers) = 0;
};
