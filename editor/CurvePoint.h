// SPDX-License-Identifier: MIT
// One control point of the polygon: a plain trivial record, always copied whole.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

struct CurvePoint {
    double x;     // canvas client pixels, growing to the right
    double y;     // canvas client pixels, growing downwards
    bool bStatic; // held in place by "sp3" and "sp4", drawn white
};

// No member initialisers: allocating the big arrays must not touch their pages.
static_assert(std::is_trivial_v<CurvePoint>);
static_assert(sizeof(CurvePoint) == 24);

// A whole-pixel position, as ToPixel gives it.
struct PixelPos {
    int x;
    int y;
};

// Truncates toward zero to an int; saturates outside the int range and gives
// 0 for NaN, so that every double has a defined pixel position.
int TruncToInt(double v) noexcept;

// The pixel a point is drawn at, picked at and saved as.
inline PixelPos ToPixel(CurvePoint p) noexcept {
    return {TruncToInt(p.x), TruncToInt(p.y)};
}

// Same position, exactly; the static flag takes no part.
inline bool PointsEqual(CurvePoint a, CurvePoint b) noexcept {
    return a.x == b.x && a.y == b.y;
}

// The same bits: unlike ==, tells 0.0 from -0.0 and a NaN equals itself,
// as what was drawn from it does.
inline bool SameBits(double a, double b) noexcept {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The same coordinates, bit for bit; the static flag takes no part.
inline bool SameCoordinates(CurvePoint a, CurvePoint b) noexcept {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y);
}

// At least one point, and the first exactly equal to the last.
inline bool IsClosedPolygon(const CurvePoint* p, int n) noexcept {
    return n >= 1 && PointsEqual(p[0], p[n - 1]);
}
