// SPDX-License-Identifier: MIT
// The curvature comb of a polygon: at each vertex a tooth along the normal,
// on the side the polygon turns to, as long as the discrete curvature there
// (turning angle over the mean length of the two edges), with the tips
// joined by a line. Drawn beside the polygon; it stores nothing of the
// workspace.
#pragma once

#include <memory>

#include "editor/CurvePoint.h"
#include "editor/Workspace.h"
#include "refine/SchemeTable.h"
#include "render/SceneColours.h"
#include "render/SideViewState.h"
#include "render/SpanList.h"

// Length in pixels of the longest tooth; the others are scaled with it.
inline constexpr double kCombLongestTooth = 40.0;

// Turns smaller than this (in radians) are taken as none: refining a straight
// polygon leaves it straight only to within rounding.
inline constexpr double kCombStraightAngle = 1e-9;

// Half the length in pixels of the mark across the polygon at an inflection.
inline constexpr double kCombMarkHalf = 5.0;

// What the comb draws of one vertex, in canvas pixels: its tooth from the
// vertex (x, y) to the tip, through which the outline passes. The vertex's
// own line, when `line` is set, is the tooth itself or, at an inflection,
// the mark across the polygon from (x, y) - (markX, markY) to (x, y) +
// (markX, markY); teeth the density leaves out have none, their tips still
// on the outline.
struct CombTooth {
    double x, y;
    double tipX, tipY;
    float markX, markY;
    bool line;
    bool inflection; // the turn changes side here: the line is the mark

    double LineX0() const noexcept { return inflection ? x - markX : x; }
    double LineY0() const noexcept { return inflection ? y - markY : y; }
    double LineX1() const noexcept { return inflection ? x + markX : tipX; }
    double LineY1() const noexcept { return inflection ? y + markY : tipY; }
};

// How the comb is drawn. `scale` is the factor from curvature to pixels, or
// 0 to fit it (the longest tooth then kCombLongestTooth pixels long), and
// `longest` cuts the teeth to a length;
// `stride` keeps the line of every stride-th vertex (by index in the
// polygon) and of every inflection.
struct CombOptions {
    double scale = 0.0;
    int stride = 1;
    // When set, the stride is instead the least power of two that leaves on
    // average at least this many pixels of polygon between two teeth (1
    // when the polygon has no length).
    double spacing = 0.0;
    double longest = 0.0; // teeth longer than this many pixels are cut to it (0: none)
};

// The longest tooth a kept scale draws, in multiples of the fitted longest:
// a drag that makes a spike does not draw a tooth across the canvas.
inline constexpr double kCombLongestKept = 2.0;

// The teeth of p[0 .. n-1], in polygon order, scaled by `options`. The interior vertices of an open
// polygon count; of a closed one every vertex, the closing copy once. Vertices with an edge of zero
// length get no tooth. Writes at most n teeth to `out` and returns their number: 0 (no comb) for
// fewer than three points, or when the polygon does not turn anywhere. With `scale`, stores there
// the factor from curvature to pixels (the one given, or kCombLongestTooth over the largest
// curvature; 0 with no comb): two combs of the same scale and stride have the
// same tooth wherever their polygons agree around the vertex. A vertex is an
// inflection when it and the vertex before it turn to opposite sides.
// With `stride`, stores there the stride used (1 with no comb). The
// polygon's length, which the stride follows, is summed edge by edge in
// blocks of kCombLengthBlock vertices, and the blocks' sums in order, so that
// a builder that sums again only the blocks an edit reached gets the same
// bits.
int BuildComb(const CurvePoint* p, int n, CombTooth* out, double* scale = nullptr,
              const CombOptions& options = {}, int* stride = nullptr) noexcept;

inline constexpr int kCombLengthBlock = 512;

// The signed curvature the comb draws at each point of p[0 .. n-1], into
// out[0 .. n-1]: the turning angle over the mean length of the two edges,
// positive where the polygon turns from the x axis toward the y axis
// (clockwise on the canvas, whose y grows downward), 0 where it turns by
// less than kCombStraightAngle. Not a number where the comb has no tooth:
// the ends of an open polygon, a vertex with an edge of zero length, and
// every point of a polygon with fewer than three vertices. A closed
// polygon's closing copy repeats its first point's value.
void CombCurvatures(const CurvePoint* p, int n, double* out) noexcept;

// The scale that makes the longest tooth of p[0 .. n-1]'s comb
// kCombLongestTooth pixels long; 0 when it has no comb.
double CombFitScale(const CurvePoint* p, int n) noexcept;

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
    int Build(const CurvePoint* p, int n, CombTooth* out, double* scale = nullptr,
              const CombOptions& options = {}, int* stride = nullptr) noexcept;

    // As Build, into the `out` of the last Update, whose teeth it writes again
    // only where they may change. `changed`, when given, names the points of
    // p that may differ from the last call's input (the count the same);
    // without it they are found by comparing. Stores in `teethChanged` the
    // teeth that may differ from those the last Update wrote (all when
    // anything may: the number of teeth, the stride, the scale or the
    // options changed, a vertex gained or lost its tooth, or `out` is
    // another array).
    int Update(const CurvePoint* p, int n, CombTooth* out, double* scale,
               const CombOptions& options, int* stride, const SpanList* changed,
               SpanList& teethChanged) noexcept;

    // What the vertex's tooth is before scaling: whether it has one, its unit
    // normal to the side it turns to and its curvature (0 where it does not
    // turn), and that side (+1, -1 or 0).
    struct Vertex {
        bool tooth;
        double nx, ny, curvature;
        int side;
        double edge; // the length of the edge into the vertex
    };

  private:
    int Run(const CurvePoint* p, int n, CombTooth* out, double* scale, const CombOptions& options,
            int* stride, const SpanList* changed, SpanList* teethChanged) noexcept;
    // Teeth among the vertices before vertex i (v.first <= i <= v.last + 1).
    int TeethBefore(int first, int i) const noexcept;

    PointArray m_in; // the last input, m_count points (m_count < 0: none)
    int m_count = -1;
    int m_vertices = 0;                // its vertices, closing copy excluded
    std::unique_ptr<Vertex[]> m_found; // by vertex
    // By block of kCombLengthBlock vertices: the lengths of the edges into
    // its vertices summed in order, and the teeth of the vertices before it.
    std::unique_ptr<double[]> m_blockLength;
    std::unique_ptr<int[]> m_teethBefore;
    bool m_summed = false; // m_blockLength, m_teethBefore and m_turning are those of m_found
    int m_turning = 0;     // vertices whose curvature is above 0
    // What the last Update wrote: into m_out, m_teeth teeth of m_in with
    // these options, this stride and this factor (m_out null: none).
    const CombTooth* m_out = nullptr;
    int m_teeth = 0;
    int m_stride = 1;
    double m_factor = 0.0;
    CombOptions m_options;
};
