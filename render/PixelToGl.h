// The conversion of canvas pixels to normalised device coordinates, shared by
// the scene and by back-ends that must know where the scene's vertices land.
#pragma once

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
