// SPDX-License-Identifier: MIT
#include "render/CoverCircle.h"

#include <algorithm>
#include <cmath>

namespace cover {

// Finds which segments of a marker circle still show and covers the pixels the circle certainly
// lights. Build traces one circle at the middle of the viewport and keeps its pixels relative to
// the centre; CircleLeft moves them to each centre, or traces and tests the circle itself when
// there is no shape or Centre turns the position down. A shape whose Build returned false may be
// half filled and must not be used.
bool CircleShape::Build(const Pass& pass, const PixelToGl& m, const RunGeometry& g) {
    const Frame& f = pass.F();
    // A viewport this large keeps the outline clear of the limits ForPossible cuts its pixels to,
    // which would otherwise be missing from every moved circle.
    if (g.ax != 1.0 || g.ay != 1.0 || f.vx1 - f.vx0 < 4 * kCircleReach ||
        f.vy1 - f.vy0 < 4 * kCircleReach)
        return false;
    // The canvas pixel in the middle (a canvas pixel is a window pixel).
    const int cx = static_cast<int>(m.hw), cy = static_cast<int>(m.hh);
    long long x0 = 0, y0 = 0;
    if (!Centre(pass, m, {cx, cy}, x0, y0))
        return false;
    constexpr double kFloatRounding = 0x1p-24; // of a float within 2 of 0
    // In a viewport 1920 pixels wide and no taller, sx is 960 and the product about 0.00023, so
    // kHair (about 0.00098) holds; the product takes over beyond 8192 pixels.
    const double widen = std::max(kHair, 4 * std::max(f.sx, f.sy) * kFloatRounding);
    const auto never = [](const Box&) { return false; };
    int k = 0;
    bool ok = true;
    TraceCircle(m, cx, cy, kMarkerCircleRadius, [&](float xa, float ya, float xb, float yb) {
        if (!ok || k >= kCircleSegments) {
            ok = false;
            return;
        }
        const WindowPoint a = pass.W(xa, ya), b = pass.W(xb, yb);
        auto& may = m_may[k];
        may.n = 0;
        ok = pass.Lines().ForPossible<false>(
            a, b, kSlack + widen, never, never,
            [&](long long x, long long y) { return may.Add(x - x0, y - y0); });
        LineRules::ForCertain(a, b, kSlack + widen, [&](long long x, long long y) {
            ok = ok && m_certain.Add(x - x0, y - y0);
        });
        ++k;
    });
    return ok && k == kCircleSegments;
}

bool CircleShape::Centre(const Pass& pass, const PixelToGl& m, PixelPos c, long long& x,
                         long long& y) {
    constexpr double kFarCentre = 1e9;
    const WindowPoint w = pass.Unshifted(pass.W(m.X(c.x), m.Y(c.y)));
    // Written so that NaN fails too; the bound keeps llround within range.
    if (!(std::abs(w.x) < kFarCentre && std::abs(w.y) < kFarCentre))
        return false;
    x = std::llround(w.x);
    y = std::llround(w.y);
    return std::abs(w.x - static_cast<double>(x)) < kHair &&
           std::abs(w.y - static_cast<double>(y)) < kHair;
}

std::uint32_t CircleLeft(Pass& pass, const PixelToGl& m, PixelPos c, const CircleShape* shape) {
    long long x = 0, y = 0;
    if (shape != nullptr && CircleShape::Centre(pass, m, c, x, y)) {
        std::uint32_t drawn = 0;
        for (int k = 0; k < kCircleSegments; ++k) {
            const auto& may = shape->m_may[k];
            // A segment with no possible pixels stays covered and is not drawn.
            bool covered = true;
            for (int j = 0; j < may.n && covered; ++j)
                covered = pass.Covered(x + may.dx[j], y + may.dy[j]);
            drawn |= static_cast<std::uint32_t>(!covered) << k;
        }
        // The whole circle's certain pixels go in even when only some segments are drawn, since
        // those of a left-out segment are covered already.
        if (drawn != 0)
            for (int j = 0; j < shape->m_certain.n; ++j)
                pass.AddIfInside(x + shape->m_certain.dx[j], y + shape->m_certain.dy[j], x, y,
                                 kCircleReach);
        return drawn;
    }
    WindowPoint seg[2 * kCircleSegments];
    int segs = 0;
    TraceCircle(m, c.x, c.y, kMarkerCircleRadius, [&](float x0, float y0, float x1, float y1) {
        // Segments beyond the array are counted but not stored, so the check below sees them.
        if (segs < kCircleSegments) {
            seg[2 * segs] = pass.W(x0, y0);
            seg[2 * segs + 1] = pass.W(x1, y1);
        }
        ++segs;
    });
    if (segs != kCircleSegments)
        return kWholeCircle; // not the marker's shape: drawn whole
    std::uint32_t drawn = 0;
    // All segments are tested before one is added, so none is hidden by its own circle. With only
    // segments 0 and 3 showing, drawn is 9.
    for (int k = 0; k < segs; ++k)
        if (!pass.LineCovered(seg[2 * k], seg[2 * k + 1]))
            drawn |= 1u << k;
    for (int k = 0; k < segs; ++k)
        if ((drawn >> k) & 1u)
            pass.AddLine(seg[2 * k], seg[2 * k + 1]);
    return drawn;
}

} // namespace cover
