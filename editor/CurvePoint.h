// One control point of the polygon: a plain trivial record, always copied whole.
#pragma once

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
