// SPDX-License-Identifier: MIT
// The back-to-front pass that leaves out covered primitives: its frame, and
// whether it pays for itself. The coverage mask is render/CoverMask.h, the
// line rules render/CoverLines.h, the tests of one primitive
// render/CoverPass.h, the marker circles render/CoverCircle.cpp and the walk
// over each kind of layer render/CoverWalks.cpp.
#include "render/CoverCuller.h"

#include <algorithm>
#include <cmath>

#include "render/CoverWalk.h"
#include "render/SceneLayers.h"

using namespace cover;

void CoverCuller::Run(const SceneList& list, const CullViewport& viewport, SceneParts& out,
                      const CullClip* clip) {
    out.parts.resize(list.layers.size());
    for (auto& p : out.parts)
        p.clear();
    out.circleSegments.clear();
    if (viewport.width <= 0 || viewport.height <= 0 || !(list.halfWidth > 0.0f) ||
        !(list.halfHeight > 0.0f))
        return;

    Frame f = FrameOf(viewport);
    if (clip != nullptr) {
        // Where the clip reaches the viewport's edge, the pixels next to the
        // viewport are looked at as before.
        f.ex0 = clip->x0 <= f.vx0 ? f.vx0 - 1 : clip->x0;
        f.ex1 = clip->x1 >= f.vx1 ? f.vx1 + 1 : clip->x1;
        f.ey0 = clip->y0 <= f.vy0 ? f.vy0 - 1 : clip->y0;
        f.ey1 = clip->y1 >= f.vy1 ? f.vy1 + 1 : clip->y1;
    }
    CoverMask cover;
    cover.Reset(m_cover, f.vx0 - kMargin, f.vy0 - kMargin, viewport.width + 2LL * kMargin,
                viewport.height + 2LL * kMargin);
    // Circle centres are canvas pixels; the canvas and a margin of the
    // circle's reach are tracked.
    const long long canvasW = std::llround(2.0 * static_cast<double>(list.halfWidth));
    const long long canvasH = std::llround(2.0 * static_cast<double>(list.halfHeight));
    constexpr auto kCentreMargin = static_cast<long long>(kMarkerCircleRadius) + 1;
    CoverMask centres;
    centres.Reset(m_centres, -kCentreMargin, -kCentreMargin, canvasW + 2 * kCentreMargin,
                  canvasH + 2 * kCentreMargin);
    Pass pass(cover, f);
    const PixelToGl& m = list.map;
    const RunGeometry geometry{f.sx / static_cast<double>(list.halfWidth),
                               f.sy / static_cast<double>(list.halfHeight),
                               2.0 * static_cast<double>(list.halfHeight)};
    // Traced before anything is covered (its pixels are collected through
    // the same rules).
    CircleShape circle;
    const CircleShape* shape = list.markers && circle.Build(pass, m, geometry) ? &circle : nullptr;
    if (clip != nullptr)
        pass.Clip(clip->x0, clip->x1, clip->y0, clip->y1);

    CullWalk walk{pass, list, m, geometry, centres, shape, out};
    // Back to front, each layer by its row; the grid is drawn first, with
    // nothing earlier to cover.
    for (std::size_t e = list.layers.size(); e-- > 0;) {
        const LayerUnits& layer = list.layers[e];
        if (const SceneLayer& row = LayerRow(layer.layer); row.cull != nullptr) {
            std::vector<std::uint8_t>& parts = out.parts[e];
            parts.assign(static_cast<std::size_t>(layer.Size()), kAllParts);
            row.cull(walk, layer, parts);
        }
    }
}

bool CoverCuller::Pays(const SceneList& list, const CullViewport& viewport) {
    if (!viewport.softwareRaster)
        return PaysOnAGpu(list, viewport);
    constexpr double kMarkerPixels = 49.0; // the box of a marker circle
    constexpr double kShortSegment = 8.0;  // window pixels along both axes
    long long units = 0;
    for (const LayerUnits& layer : list.layers)
        units += LayerRow(layer.layer).cull != nullptr ? layer.Size() : 0;
    // Without markers (measured on llvmpipe, bench/render/README.md): a
    // polygon of long segments pays once they cross the viewport tens of
    // times over, one of short segments once it has a point for every 64
    // pixels; below that the pass costs more than it saves.
    constexpr double kLineOverdraw = 32.0;
    constexpr double kPixelsPerUnit = 64.0;
    const double pixels = static_cast<double>(viewport.width) * viewport.height;
    if (list.markers && static_cast<double>(units) * kMarkerPixels >= pixels)
        return true;
    if (!(list.halfWidth > 0.0f) || !(list.halfHeight > 0.0f))
        return false;
    // Window pixels per canvas pixel along each axis.
    const double sx = viewport.width / (2.0 * static_cast<double>(list.halfWidth));
    const double sy = viewport.height / (2.0 * static_cast<double>(list.halfHeight));
    const CurvePoint* p = list.current;
    const int n = list.currentCount;
    int shortSegments = 0;
    double length = 0;
    for (int i = 1; i < n; ++i) {
        const double d = std::abs(p[i].x - p[i - 1].x) * sx + std::abs(p[i].y - p[i - 1].y) * sy;
        shortSegments += d <= kShortSegment;
        length += d;
    }
    if (list.markers)
        return 4 * shortSegments >= n - 1;
    return length >= kLineOverdraw * pixels ||
           (4 * shortSegments >= n - 1 && static_cast<double>(units) * kPixelsPerUnit >= pixels);
}

CoverCuller::Drawn CoverCuller::Count(const SceneList& list, const SceneParts& parts) {
    Drawn d;
    for (std::size_t e = 0; e < list.layers.size() && e < parts.parts.size(); ++e) {
        const LayerUnits& layer = list.layers[e];
        if (const SceneLayer& row = LayerRow(layer.layer); row.count != nullptr)
            row.count(list, layer, e, parts, d);
    }
    return d;
}

bool CoverCuller::PaysOnAGpu(const SceneList& list, const CullViewport& viewport) {
    // Measured with a GL that draws nothing (bench/render/README.md): the
    // pass costs more than it saves unless the markers are on and the
    // polygon is dense, its segments short and its points at least twice
    // as many as the pixels it passes through.
    constexpr double kShortMean = 4.0; // window pixels, along both axes
    constexpr double kPointsPerPixel = 2.0;
    const CurvePoint* p = list.current;
    const int n = list.currentCount;
    if (!list.markers || n < 2 || !(list.halfWidth > 0.0f) || !(list.halfHeight > 0.0f))
        return false;
    const double sx = viewport.width / (2.0 * static_cast<double>(list.halfWidth));
    const double sy = viewport.height / (2.0 * static_cast<double>(list.halfHeight));
    double length = 0;
    for (int i = 1; i < n; ++i)
        length += std::abs(p[i].x - p[i - 1].x) * sx + std::abs(p[i].y - p[i - 1].y) * sy;
    // False for NaN.
    if (!(length <= kShortMean * (n - 1)))
        return false;
    const double pixels = static_cast<double>(viewport.width) * viewport.height;
    return n >= kPointsPerPixel * std::min(length + 1.0, pixels);
}
