// SPDX-License-Identifier: MIT
// The curvature comb: the teeth in two passes (curvature and normal, then the
// common scale), drawn as one batch of lines.
#include "render/CurvatureComb.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/GlApi.h"
#include "render/PixelToGl.h"

namespace {

using Vertex = CombBuilder::Vertex;

// The tooth of vertex v between a and b, unscaled.
Vertex AtVertex(const CurvePoint& a, const CurvePoint& v, const CurvePoint& b) noexcept {
    const double e1x = v.x - a.x, e1y = v.y - a.y;
    const double e2x = b.x - v.x, e2y = b.y - v.y;
    const double l1 = std::hypot(e1x, e1y);
    const double l2 = std::hypot(e2x, e2y);
    if (!(l1 > 0.0) || !(l2 > 0.0))
        return {false, 0.0, 0.0, 0.0, 0, l1};
    const double turn = std::atan2(e1x * e2y - e1y * e2x, e1x * e2x + e1y * e2y);
    Vertex out{true, 0.0, 0.0, 0.0, 0, l1};
    if (std::abs(turn) >= kCombStraightAngle) {
        const double curvature = std::abs(turn) / ((l1 + l2) * 0.5);
        // The difference of the unit edge vectors is perpendicular to their
        // sum and points to the side the polygon turns to.
        const double nx = e2x / l2 - e1x / l1;
        const double ny = e2y / l2 - e1y / l1;
        const double nl = std::hypot(nx, ny);
        if (nl > 0.0) {
            out.nx = nx / nl;
            out.ny = ny / nl;
            out.curvature = curvature;
            out.side = turn > 0.0 ? 1 : -1;
        }
    }
    return out;
}

// A closed polygon's vertices are its distinct points, each with its
// neighbours taken cyclically; an open one has no tooth at its ends.
struct Vertices {
    int count;       // the polygon's vertices
    int first, last; // those with a tooth
};

Vertices VerticesOf(const CurvePoint* p, int n) noexcept {
    const bool closed = n >= 2 && IsClosedPolygon(p, n);
    const int m = closed ? n - 1 : n;
    return {m, closed ? 0 : 1, closed ? m - 1 : m - 2};
}

Vertex AtVertex(const CurvePoint* p, int m, int i) noexcept {
    return AtVertex(p[i == 0 ? m - 1 : i - 1], p[i], p[i == m - 1 ? 0 : i + 1]);
}

int CombStride(int edges, double length, double spacing) noexcept {
    const double least = spacing * static_cast<double>(edges) / length;
    // No length, or not a number: every vertex.
    if (!(length > 0.0) || !(least > 1.0))
        return 1;
    // A power of two: an edit changes the length a little, and the teeth
    // drawn stay where they are unless it halves or doubles the mean edge.
    int stride = 1;
    while (stride < least && stride <= edges)
        stride *= 2;
    return stride;
}

// The teeth of vertices v.first .. v.last, found(i) giving vertex i's,
// scaled; 0 when the polygon does not turn.
template <class Found>
int Teeth(const CurvePoint* p, const Vertices& v, Found&& found, CombTooth* out, double* scale,
          const CombOptions& options, int* strideUsed) noexcept {
    int count = 0;
    double largest = 0.0;
    double length = 0.0; // of the polygon, from the edges into the vertices
    for (int i = v.first; i <= v.last; ++i) {
        const Vertex f = found(i);
        // A curvature that is not a number leaves the largest as it is.
        largest = std::max(largest, f.curvature);
        count += f.tooth;
        length += f.edge;
    }
    if (!(largest > 0.0))
        return 0;
    const double factor = options.scale > 0.0 ? options.scale : kCombLongestTooth / largest;
    int stride = std::max(1, options.stride);
    if (options.spacing > 0.0) {
        // An open polygon's last edge leads into no vertex with a tooth.
        const int n = v.first == 0 ? v.count : v.count - 1;
        if (v.first != 0)
            length += std::hypot(p[n].x - p[n - 1].x, p[n].y - p[n - 1].y);
        stride = CombStride(n, length, options.spacing);
    }
    if (strideUsed != nullptr)
        *strideUsed = stride;
    // The side of the vertex before the first: the last one's on a closed
    // polygon, none on an open one.
    int before = v.first == 0 ? found(v.last).side : 0;
    int t = 0;
    for (int i = v.first; i <= v.last; ++i) {
        const Vertex f = found(i);
        const int side = f.side;
        const bool inflection = side != 0 && before != 0 && side != before;
        before = side;
        if (!f.tooth)
            continue;
        CombTooth& tooth = out[t++];
        const double x = p[i].x, y = p[i].y;
        const double scaled = f.curvature * factor;
        const double toothLength =
            options.longest > 0.0 && scaled > options.longest ? options.longest : scaled;
        tooth.x = x;
        tooth.y = y;
        tooth.tipX = x + f.nx * toothLength;
        tooth.tipY = y + f.ny * toothLength;
        tooth.inflection = inflection;
        tooth.line = inflection || i % stride == 0;
        tooth.markX = inflection ? static_cast<float>(f.nx * kCombMarkHalf) : 0.0f;
        tooth.markY = inflection ? static_cast<float>(f.ny * kCombMarkHalf) : 0.0f;
    }
    if (scale != nullptr)
        *scale = factor;
    return count;
}

} // namespace

int BuildComb(const CurvePoint* p, int n, CombTooth* out, double* scale, const CombOptions& options,
              int* stride) noexcept {
    if (stride != nullptr)
        *stride = 1;
    if (scale != nullptr)
        *scale = 0.0;
    const Vertices v = VerticesOf(p, n);
    if (v.count < 3)
        return 0;
    return Teeth(
        p, v, [p, &v](int i) { return AtVertex(p, v.count, i); }, out, scale, options, stride);
}

double CombFitScale(const CurvePoint* p, int n) noexcept {
    const Vertices v = VerticesOf(p, n);
    if (v.count < 3)
        return 0.0;
    double largest = 0.0;
    for (int i = v.first; i <= v.last; ++i)
        largest = std::max(largest, AtVertex(p, v.count, i).curvature);
    return largest > 0.0 ? kCombLongestTooth / largest : 0.0;
}

CombBuilder::CombBuilder()
    : m_in(AllocatePointArray(kMaxPoints)), m_found(new Vertex[kMaxPoints]) {}

int CombBuilder::Build(const CurvePoint* p, int n, CombTooth* out, double* scale,
                       const CombOptions& options, int* stride) noexcept {
    if (stride != nullptr)
        *stride = 1;
    if (scale != nullptr)
        *scale = 0.0;
    const Vertices v = VerticesOf(p, n);
    if (v.count < 3 || n > kMaxPoints) {
        m_count = -1;
        return n > kMaxPoints ? BuildComb(p, n, out, scale, options, stride) : 0;
    }
    // The points that are the same bits as in the last input: the first
    // `same` of both, and the last `tail` of each.
    int same = 0, tail = 0;
    if (m_count >= 0) {
        const int common = std::min(n, m_count);
        while (same < common && SameCoordinates(p[same], m_in[same]))
            ++same;
        while (tail < common - same && SameCoordinates(p[n - 1 - tail], m_in[m_count - 1 - tail]))
            ++tail;
    }
    const int moved = n - m_count;
    // A vertex away from the ends whose neighbours and itself are unchanged
    // has the tooth it had, if that vertex was away from the ends then too:
    // those of the start keep their place, those of the end move by `moved`.
    const int headLast = std::min({same - 2, m_vertices - 2, v.count - 2});
    const int tailFirst = std::max({n - tail + 1, 1 + moved, 1});
    const int tailLast = std::min(v.count - 2, m_vertices - 2 + moved);
    Vertex* found = m_found.get();
    if (tailFirst <= tailLast && moved != 0)
        std::memmove(found + tailFirst, found + tailFirst - moved,
                     sizeof(Vertex) * static_cast<std::size_t>(tailLast - tailFirst + 1));
    for (int i = v.first; i <= v.last; ++i) {
        if (i >= 1 && i <= headLast)
            i = headLast;
        else if (i >= tailFirst && i <= tailLast)
            i = tailLast;
        else
            found[i] = AtVertex(p, v.count, i);
    }
    // Keep the input: its end moved, and what changed between.
    CurvePoint* in = m_in.get();
    if (m_count >= 0 && moved != 0 && tail > 0)
        std::memmove(in + n - tail, in + m_count - tail,
                     sizeof(CurvePoint) * static_cast<std::size_t>(tail));
    std::copy(p + same, p + n - tail, in + same);
    m_count = n;
    m_vertices = v.count;
    return Teeth(
        p, v, [found](int i) { return found[i]; }, out, scale, options, stride);
}
