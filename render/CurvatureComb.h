// SPDX-License-Identifier: MIT
// The curvature comb of a polygon: at each vertex a tooth along the normal,
// on the side the polygon turns to, as long as the discrete curvature there
// (turning angle over the mean length of the two edges), with the tips
// joined by a line. Drawn beside the polygon; it stores nothing of the
// workspace.
#pragma once

#include <memory>

#include "editor/CQuorvView.h"
#include "editor/CurvePoint.h"

// Length in pixels of the longest tooth; the others are scaled with it.
inline constexpr double kCombLongestTooth = 40.0;

// Turns smaller than this (in radians) are taken as none: refining a straight
// polygon leaves it straight only to within rounding.
inline constexpr double kCombStraightAngle = 1e-9;

// The comb's colour, used by nothing else on the canvas.
inline constexpr float kCombRed = 1.0f;
inline constexpr float kCombGreen = 0.5f;
inline constexpr float kCombBlue = 0.0f;

// One tooth, in canvas pixels: from its vertex (x, y) to its tip.
struct CombTooth {
    double x, y;
    double tipX, tipY;
};

// The teeth of p[0 .. n-1], in polygon order, scaled so that the longest is
// kCombLongestTooth pixels long. The interior vertices of an open polygon
// count; of a closed one every vertex, the closing copy once. Vertices with
// an edge of zero length get no tooth. Writes at most n teeth to `out` and
// returns their number: 0 (no comb) for fewer than three points, or when the
// polygon does not turn anywhere. With `scale`, stores there the factor from
// curvature to pixels (kCombLongestTooth over the largest curvature; 0 with
// no comb): two combs of the same scale have the same tooth wherever their
// polygons agree around the vertex.
int BuildComb(const CurvePoint* p, int n, CombTooth* out, double* scale = nullptr) noexcept;

// BuildComb with a memory: it keeps its input and what it found at each
// vertex, and on the next call works out again only the vertices whose
// neighbourhood changed (the rest of the polygon is found unchanged at its
// start and its end, moved by the points added or taken away in between),
// which is what a mouse edit leaves. The teeth and the scale are the same,
// bit for bit, as BuildComb's. Its storage for kMaxPoints points is made
// once, left uninitialised.
class CombBuilder {
  public:
    CombBuilder();
    CombBuilder(const CombBuilder&) = delete;
    CombBuilder& operator=(const CombBuilder&) = delete;

    // As BuildComb, for n <= kMaxPoints.
    int Build(const CurvePoint* p, int n, CombTooth* out, double* scale = nullptr) noexcept;

    // What the vertex's tooth is before scaling: whether it has one, its
    // direction times its curvature, and the curvature the scale counts (0
    // where none).
    struct Vertex {
        bool tooth;
        double dx, dy, curvature;
    };

  private:
    PointArray m_in; // the last input, m_count points (m_count < 0: none)
    int m_count = -1;
    int m_vertices = 0;                // its vertices, closing copy excluded
    std::unique_ptr<Vertex[]> m_found; // by vertex
};
