// SPDX-License-Identifier: MIT
// The curvature comb: the teeth in two passes (curvature and normal, then the
// common scale), drawn as one batch of lines.
#include "render/CurvatureComb.h"

#include <algorithm>
#include <cmath>

#include "render/GlApi.h"
#include "render/PixelToGl.h"

int BuildComb(const CurvePoint* p, int n, CombTooth* out, double* scale) noexcept {
    if (scale != nullptr)
        *scale = 0.0;
    // A closed polygon's vertices are its distinct points, each with its
    // neighbours taken cyclically; an open one has no tooth at its ends.
    const bool closed = n >= 2 && IsClosedPolygon(p, n);
    const int m = closed ? n - 1 : n;
    if (m < 3)
        return 0;
    const int first = closed ? 0 : 1;
    const int last = closed ? m - 1 : m - 2;

    // First pass: each tooth's direction times its curvature, kept in the
    // tip fields until the scale is known.
    int count = 0;
    double largest = 0.0;
    for (int i = first; i <= last; ++i) {
        const CurvePoint& a = p[i == 0 ? m - 1 : i - 1];
        const CurvePoint& v = p[i];
        const CurvePoint& b = p[i == m - 1 ? 0 : i + 1];
        const double e1x = v.x - a.x, e1y = v.y - a.y;
        const double e2x = b.x - v.x, e2y = b.y - v.y;
        const double l1 = std::hypot(e1x, e1y);
        const double l2 = std::hypot(e2x, e2y);
        if (!(l1 > 0.0) || !(l2 > 0.0))
            continue;
        const double turn = std::atan2(e1x * e2y - e1y * e2x, e1x * e2x + e1y * e2y);
        double dx = 0.0, dy = 0.0;
        if (std::abs(turn) >= kCombStraightAngle) {
            const double curvature = std::abs(turn) / ((l1 + l2) * 0.5);
            // The difference of the unit edge vectors is perpendicular to
            // their sum and points to the side the polygon turns to.
            const double nx = e2x / l2 - e1x / l1;
            const double ny = e2y / l2 - e1y / l1;
            const double nl = std::hypot(nx, ny);
            if (nl > 0.0) {
                dx = nx / nl * curvature;
                dy = ny / nl * curvature;
                largest = std::max(largest, curvature);
            }
        }
        out[count++] = {v.x, v.y, dx, dy};
    }
    if (!(largest > 0.0))
        return 0;

    const double factor = kCombLongestTooth / largest;
    for (int t = 0; t < count; ++t) {
        CombTooth& tooth = out[t];
        tooth.tipX = tooth.x + tooth.tipX * factor;
        tooth.tipY = tooth.y + tooth.tipY * factor;
    }
    if (scale != nullptr)
        *scale = factor;
    return count;
}

void DrawComb(GlApi& gl, const PixelToGl& m, const CombTooth* teeth, int count, bool closed) {
    if (count <= 0)
        return;
    gl.Color3f(kCombRed, kCombGreen, kCombBlue);
    gl.Begin(kGlLines);
    for (int t = 0; t < count; ++t) {
        const float tipX = m.X(teeth[t].tipX);
        const float tipY = m.Y(teeth[t].tipY);
        gl.Vertex2f(m.X(teeth[t].x), m.Y(teeth[t].y));
        gl.Vertex2f(tipX, tipY);
        if (t >= 1) {
            gl.Vertex2f(m.X(teeth[t - 1].tipX), m.Y(teeth[t - 1].tipY));
            gl.Vertex2f(tipX, tipY);
        }
    }
    if (closed && count >= 2) {
        gl.Vertex2f(m.X(teeth[count - 1].tipX), m.Y(teeth[count - 1].tipY));
        gl.Vertex2f(m.X(teeth[0].tipX), m.Y(teeth[0].tipY));
    }
    gl.End();
}
