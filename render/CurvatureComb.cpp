// SPDX-License-Identifier: MIT
// The curvature comb: the teeth in two passes (curvature and normal, then the
// common scale), drawn as one batch of lines.
#include "render/CurvatureComb.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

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

// What the teeth of vertices v.first .. v.last need to know of all of them:
// the largest curvature, how many have a tooth, and the length of the edges
// into them, summed in blocks of kCombLengthBlock vertices (by index), each
// block's sum given to block(b, sum) as it ends.
struct Measure {
    double largest = 0.0;
    int count = 0;
    double length = 0.0;
};

template <class Found, class Block>
Measure MeasureTeeth(const Vertices& v, Found&& found, Block&& block) noexcept {
    Measure m;
    double sum = 0.0;
    for (int i = v.first; i <= v.last; ++i) {
        const Vertex f = found(i);
        // A curvature that is not a number leaves the largest as it is.
        m.largest = std::max(m.largest, f.curvature);
        m.count += f.tooth;
        sum += f.edge;
        if (i == v.last || (i + 1) % kCombLengthBlock == 0) {
            block(i / kCombLengthBlock, sum);
            m.length += sum;
            sum = 0.0;
        }
    }
    return m;
}

// The stride for a polygon whose edges into its vertices with a tooth have
// `length` in all.
int StrideOf(const CurvePoint* p, const Vertices& v, double length,
             const CombOptions& options) noexcept {
    int stride = std::max(1, options.stride);
    if (options.spacing > 0.0) {
        // An open polygon's last edge leads into no vertex with a tooth.
        const int n = v.first == 0 ? v.count : v.count - 1;
        if (v.first != 0)
            length += std::hypot(p[n].x - p[n - 1].x, p[n].y - p[n - 1].y);
        stride = CombStride(n, length, options.spacing);
    }
    return stride;
}

// Writes the teeth of vertices lo .. hi, the first of them to out[t], found(i)
// giving vertex i's and `before` the side of the vertex before lo; returns
// the index past the last tooth written.
template <class Found>
int WriteTeeth(const CurvePoint* p, Found&& found, int lo, int hi, int before, int t,
               CombTooth* out, double factor, const CombOptions& options, int stride) noexcept {
    for (int i = lo; i <= hi; ++i) {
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
    return t;
}

// The side of the vertex before the first: the last one's on a closed
// polygon, none on an open one.
template <class Found> int SideBeforeFirst(const Vertices& v, Found&& found) noexcept {
    return v.first == 0 ? found(v.last).side : 0;
}

// The teeth of vertices v.first .. v.last, found(i) giving vertex i's,
// scaled; 0 when the polygon does not turn. The factor used is stored in
// `factorUsed`, the blocks' sums given to block(b, sum).
template <class Found, class Block>
int Teeth(const CurvePoint* p, const Vertices& v, Found&& found, CombTooth* out, double* scale,
          const CombOptions& options, int* strideUsed, Block&& block,
          double* factorUsed = nullptr) noexcept {
    const Measure m = MeasureTeeth(v, found, block);
    if (!(m.largest > 0.0))
        return 0;
    const double factor = options.scale > 0.0 ? options.scale : kCombLongestTooth / m.largest;
    const int stride = StrideOf(p, v, m.length, options);
    if (strideUsed != nullptr)
        *strideUsed = stride;
    WriteTeeth(p, found, v.first, v.last, SideBeforeFirst(v, found), 0, out, factor, options,
               stride);
    if (scale != nullptr)
        *scale = factor;
    if (factorUsed != nullptr)
        *factorUsed = factor;
    return m.count;
}

bool SameOptions(const CombOptions& a, const CombOptions& b) noexcept {
    return SameBits(a.scale, b.scale) && a.stride == b.stride && SameBits(a.spacing, b.spacing) &&
           SameBits(a.longest, b.longest);
}

// The vertices whose tooth reads any of the points a .. b-1: each reads its
// neighbours, taken cyclically on a closed polygon (whose closing copy none
// reads).
void VerticesReading(const Vertices& v, int a, int b, SpanList& out) noexcept {
    int lo = a - 1, hi = b; // inclusive
    if (v.first != 0) {
        out.Add(std::max(lo, v.first), std::min(hi, v.last) + 1);
        return;
    }
    const int m = v.count;
    if (hi - lo + 1 >= m) {
        out.Add(0, m);
    } else if (lo < 0) {
        out.Add(0, hi + 1);
        out.Add(lo + m, m);
    } else if (hi >= m) {
        out.Add(0, hi - m + 1);
        out.Add(lo, m);
    } else {
        out.Add(lo, hi + 1);
    }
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
        p, v, [p, &v](int i) { return AtVertex(p, v.count, i); }, out, scale, options, stride,
        [](int, double) {});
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

void CombCurvatures(const CurvePoint* p, int n, double* out) noexcept {
    const Vertices v = VerticesOf(p, n);
    std::fill(out, out + n, std::numeric_limits<double>::quiet_NaN());
    if (v.count < 3)
        return;
    for (int i = v.first; i <= v.last; ++i) {
        const Vertex f = AtVertex(p, v.count, i);
        if (f.tooth)
            out[i] = f.side < 0 ? -f.curvature : f.curvature;
    }
    if (v.first == 0)
        out[n - 1] = out[0];
}

CombBuilder::CombBuilder()
    : m_in(AllocatePointArray(kMaxPoints)), m_found(new Vertex[kMaxPoints]),
      m_blockLength(new double[kMaxPoints / kCombLengthBlock + 2]),
      m_teethBefore(new int[kMaxPoints / kCombLengthBlock + 2]) {}

int CombBuilder::Build(const CurvePoint* p, int n, CombTooth* out, double* scale,
                       const CombOptions& options, int* stride) noexcept {
    // The teeth go to an array of the caller's, written whole.
    m_out = nullptr;
    const int teeth = Run(p, n, out, scale, options, stride, nullptr, nullptr);
    m_out = nullptr;
    return teeth;
}

int CombBuilder::Update(const CurvePoint* p, int n, CombTooth* out, double* scale,
                        const CombOptions& options, int* stride, const SpanList* changed,
                        SpanList& teethChanged) noexcept {
    return Run(p, n, out, scale, options, stride, changed, &teethChanged);
}

int CombBuilder::TeethBefore(int first, int i) const noexcept {
    const int b = i / kCombLengthBlock;
    int t = m_teethBefore[b];
    for (int j = std::max(first, b * kCombLengthBlock); j < i; ++j)
        t += m_found[j].tooth;
    return t;
}

int CombBuilder::Run(const CurvePoint* p, int n, CombTooth* out, double* scale,
                     const CombOptions& options, int* stride, const SpanList* changed,
                     SpanList* teethChanged) noexcept {
    if (teethChanged != nullptr)
        *teethChanged = SpanList{};
    if (stride != nullptr)
        *stride = 1;
    if (scale != nullptr)
        *scale = 0.0;
    const Vertices v = VerticesOf(p, n);
    if (v.count < 3 || n > kMaxPoints) {
        m_count = -1;
        m_summed = false;
        m_out = nullptr;
        return n > kMaxPoints ? BuildComb(p, n, out, scale, options, stride) : 0;
    }
    Vertex* found = m_found.get();
    CurvePoint* in = m_in.get();
    // The vertices worked out again, when the polygon kept its count and
    // its closing: the teeth of the others are as they were.
    SpanList again = SpanList::None();
    bool flipped = false; // one of them gained or lost its tooth
    if (m_count == n && m_vertices == v.count) {
        SpanList points = SpanList::None();
        if (changed != nullptr && !changed->all) {
            points = *changed;
            for (int k = 0; k < points.count; ++k)
                std::copy(p + points.at[k].lo, p + points.at[k].hi, in + points.at[k].lo);
        } else {
            // The points that are the same bits as in the last input, from
            // either end.
            int same = 0, tail = 0;
            while (same < n && SameCoordinates(p[same], in[same]))
                ++same;
            while (tail < n - same && SameCoordinates(p[n - 1 - tail], in[n - 1 - tail]))
                ++tail;
            points.Add(same, n - tail);
            std::copy(p + same, p + n - tail, in + same);
        }
        for (int k = 0; k < points.count; ++k)
            VerticesReading(v, points.at[k].lo, points.at[k].hi, again);
        for (int k = 0; k < again.count; ++k) {
            for (int i = again.at[k].lo; i < again.at[k].hi; ++i) {
                const Vertex was = found[i];
                found[i] = AtVertex(p, v.count, i);
                flipped = flipped || was.tooth != found[i].tooth;
                m_turning += (found[i].curvature > 0.0 ? 1 : 0) - (was.curvature > 0.0 ? 1 : 0);
            }
        }
    } else {
        // The points that are the same bits as in the last input: the first
        // `same` of both, and the last `tail` of each.
        int same = 0, tail = 0;
        if (m_count >= 0) {
            const int common = std::min(n, m_count);
            while (same < common && SameCoordinates(p[same], m_in[same]))
                ++same;
            while (tail < common - same &&
                   SameCoordinates(p[n - 1 - tail], m_in[m_count - 1 - tail]))
                ++tail;
        }
        const int moved = n - m_count;
        // A vertex away from the ends whose neighbours and itself are
        // unchanged has the tooth it had, if that vertex was away from the
        // ends then too: those of the start keep their place, those of the
        // end move by `moved`.
        const int headLast = std::min({same - 2, m_vertices - 2, v.count - 2});
        const int tailFirst = std::max({n - tail + 1, 1 + moved, 1});
        const int tailLast = std::min(v.count - 2, m_vertices - 2 + moved);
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
        if (m_count >= 0 && moved != 0 && tail > 0)
            std::memmove(in + n - tail, in + m_count - tail,
                         sizeof(CurvePoint) * static_cast<std::size_t>(tail));
        std::copy(p + same, p + n - tail, in + same);
        m_count = n;
        m_vertices = v.count;
        m_summed = false;
    }
    const auto foundAt = [found](int i) { return found[i]; };
    // Only the blocks of the vertices worked out again are summed again.
    if (m_summed) {
        int done = -1;
        for (int k = 0; k < again.count; ++k) {
            for (int b = std::max(again.at[k].lo / kCombLengthBlock, done + 1);
                 b <= (again.at[k].hi - 1) / kCombLengthBlock; ++b) {
                double sum = 0.0;
                const int last = std::min(v.last, (b + 1) * kCombLengthBlock - 1);
                for (int i = std::max(v.first, b * kCombLengthBlock); i <= last; ++i)
                    sum += found[i].edge;
                m_blockLength[b] = sum;
                done = b;
            }
        }
    }
    const bool incremental = m_summed && !flipped && m_out == out && out != nullptr &&
                             teethChanged != nullptr && options.scale > 0.0 && m_turning > 0 &&
                             m_teeth > 0 && SameOptions(options, m_options);
    if (incremental) {
        double length = 0.0;
        for (int b = 0; b <= v.last / kCombLengthBlock; ++b)
            length += m_blockLength[b];
        const int strideNow = StrideOf(p, v, length, options);
        if (strideNow == m_stride) {
            // Each vertex's line depends on the side of the one before.
            SpanList written = SpanList::None();
            for (int k = 0; k < again.count; ++k) {
                written.Add(again.at[k].lo, std::min(again.at[k].hi + 1, v.last + 1));
                if (v.first == 0 && again.at[k].hi == v.count)
                    written.Add(0, 1);
            }
            SpanList& teeth = *teethChanged;
            teeth = SpanList::None();
            for (int k = 0; k < written.count; ++k) {
                const int lo = written.at[k].lo;
                const int before = lo == v.first ? SideBeforeFirst(v, foundAt) : found[lo - 1].side;
                const int t = TeethBefore(v.first, lo);
                teeth.Add(t, WriteTeeth(p, foundAt, lo, written.at[k].hi - 1, before, t, out,
                                        m_factor, options, m_stride));
            }
            if (stride != nullptr)
                *stride = m_stride;
            if (scale != nullptr)
                *scale = m_factor;
            return m_teeth;
        }
    }
    // Every tooth written again, with the sums and counts the next call
    // starts from.
    double* blockLength = m_blockLength.get();
    int usedStride = 1;
    double factor = 0.0;
    const int teeth = Teeth(
        p, v, foundAt, out, scale, options, &usedStride,
        [blockLength](int b, double sum) { blockLength[b] = sum; }, &factor);
    if (stride != nullptr)
        *stride = usedStride;
    m_turning = 0;
    int before = 0;
    for (int b = 0; b <= v.last / kCombLengthBlock + 1; ++b) {
        m_teethBefore[b] = before;
        const int last = std::min(v.last, (b + 1) * kCombLengthBlock - 1);
        for (int i = std::max(v.first, b * kCombLengthBlock); i <= last; ++i) {
            before += found[i].tooth;
            m_turning += found[i].curvature > 0.0 ? 1 : 0;
        }
    }
    m_summed = true;
    m_out = teethChanged != nullptr && teeth > 0 ? out : nullptr;
    m_teeth = teeth;
    m_stride = usedStride;
    m_factor = factor;
    m_options = options;
    return teeth;
}
