// SPDX-License-Identifier: MIT
// The scene list of a whole frame and the drawing loops of its layers.
#include "render/SceneList.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "render/CurvatureComb.h"
#include "render/GlApi.h"
#include "render/Preview.h"
#include "render/SceneInput.h"
#include "render/ViewMapping.h"

namespace {

// Single-precision colour components with the exact bit patterns the scene
// uses (0.1f is 0x3DCCCCCD, 0.3f is 0x3E99999A).
constexpr float kTenth = 0.1f;
constexpr float kGrey = 0.3f;

constexpr int kGridStep = 10;

void DrawGrid(GlApi& gl, const PixelToGl& m, float halfWidth, float halfHeight) {
    const long long xBound = 2LL * static_cast<long long>(std::trunc(halfWidth));
    const long long yBound = 2LL * static_cast<long long>(std::trunc(halfHeight));
    gl.Color3f(kTenth, kTenth, kTenth);
    gl.Begin(kGlLines);
    for (long long i = 0; i < xBound; i += kGridStep) {
        const float x = m.X(static_cast<double>(i));
        gl.Vertex2f(x, -1.0f);
        gl.Vertex2f(x, 1.0f);
    }
    for (long long j = 0; j < yBound; j += kGridStep) {
        const float y = m.Y(static_cast<double>(j));
        gl.Vertex2f(-1.0f, y);
        gl.Vertex2f(1.0f, y);
    }
    gl.End();
}

// Under zoom the grid stays kGridStep canvas units apart: the lines of the
// canvas's multiples of the step that fall on the canvas's columns and rows
// (as many as at 100 %, those of [0, 2 * trunc(half size))). Listed only
// while its lines are at least kMinGridSpacing screen pixels apart.
void DrawZoomedGrid(GlApi& gl, const PixelToGl& m, float halfWidth, float halfHeight,
                    const ViewMap& view) {
    const double xBound = 2.0 * std::trunc(static_cast<double>(halfWidth));
    const double yBound = 2.0 * std::trunc(static_cast<double>(halfHeight));
    const double step = kGridStep * view.zoom;
    const auto lines = [&](double pan, double bound, auto&& emit) {
        // The first multiple at or left of the canvas's first column; a pan
        // beyond this many steps has no grid line that can be placed exactly.
        const double first = std::floor(-pan / step);
        if (!(std::abs(first) < 1e15))
            return;
        for (auto k = static_cast<long long>(first);; ++k) {
            const double s = static_cast<double>(k * kGridStep) * view.zoom + pan;
            if (s >= bound)
                break;
            if (s >= 0.0)
                emit(s);
        }
    };
    gl.Color3f(kTenth, kTenth, kTenth);
    gl.Begin(kGlLines);
    lines(view.panX, xBound, [&](double s) {
        const float x = m.X(s);
        gl.Vertex2f(x, -1.0f);
        gl.Vertex2f(x, 1.0f);
    });
    lines(view.panY, yBound, [&](double s) {
        const float y = m.Y(s);
        gl.Vertex2f(-1.0f, y);
        gl.Vertex2f(1.0f, y);
    });
    gl.End();
}

std::uint8_t PartsOf(const SceneParts* hidden, std::size_t entry, int k) {
    if (hidden == nullptr || entry >= hidden->parts.size() || hidden->parts[entry].empty())
        return kAllParts;
    return hidden->parts[entry][static_cast<std::size_t>(k)];
}

// The first unit from k on (k itself included) that has a part to draw;
// `size` when none. Units left out whole come in long stretches in dense
// scenes: they are passed over eight at a time.
int NextDrawn(const SceneParts* hidden, std::size_t entry, int k, int size) {
    if (hidden == nullptr || entry >= hidden->parts.size() || hidden->parts[entry].empty())
        return k;
    const std::uint8_t* parts = hidden->parts[entry].data();
    while (k + 8 <= size) {
        std::uint64_t eight;
        std::memcpy(&eight, parts + k, sizeof eight);
        if (eight != 0)
            break;
        k += 8;
    }
    while (k < size && parts[k] == 0)
        ++k;
    return k;
}

void DrawPrevious(GlApi& gl, const SceneList& s, const LayerUnits& layer, const SceneParts* hidden,
                  std::size_t entry) {
    const PixelToGl& m = s.map;
    const CurvePoint* prev = s.previous;
    const int size = layer.Size();
    for (int k = NextDrawn(hidden, entry, 0, size); k < size;
         k = NextDrawn(hidden, entry, k + 1, size)) {
        const std::uint8_t parts = PartsOf(hidden, entry, k);
        const int i = layer.Unit(k);
        const float x = m.X(prev[i].x), y = m.Y(prev[i].y);
        if ((parts & kPartSegment) != 0) {
            gl.Color3f(kGrey, kGrey, kGrey);
            gl.Begin(kGlLines);
            gl.Vertex2f(m.X(prev[i - 1].x), m.Y(prev[i - 1].y));
            gl.Vertex2f(x, y);
            gl.End();
        }
        if ((parts & kPartDot) != 0) {
            gl.Color3f(1.0f, 1.0f, 1.0f);
            gl.Begin(kGlPoints);
            gl.Vertex2f(x, y);
            gl.End();
        }
    }
}

// The preview's polyline: one lines batch in its colour.
void DrawPreview(GlApi& gl, const SceneList& s, const LayerUnits& layer, const SceneParts* hidden,
                 std::size_t entry) {
    const int size = layer.Size();
    if (size == 0)
        return;
    const PixelToGl& m = s.map;
    const CurvePoint* p = s.preview;
    gl.Color3f(kPreviewRed, kPreviewGreen, kPreviewBlue);
    gl.Begin(kGlLines);
    for (int k = 0; k < size; ++k) {
        if ((PartsOf(hidden, entry, k) & kPartSegment) == 0)
            continue;
        const int i = layer.Unit(k);
        gl.Vertex2f(m.X(p[i - 1].x), m.Y(p[i - 1].y));
        gl.Vertex2f(m.X(p[i].x), m.Y(p[i].y));
    }
    gl.End();
}

// The comb's teeth and the line through their tips: one lines batch.
void DrawComb(GlApi& gl, const SceneList& s, const LayerUnits& layer, const SceneParts* hidden,
              std::size_t entry) {
    const int size = layer.Size();
    if (size == 0)
        return;
    const PixelToGl& m = s.map;
    const CombTooth* teeth = s.teeth;
    const int count = s.teethCount;
    gl.Color3f(kCombRed, kCombGreen, kCombBlue);
    gl.Begin(kGlLines);
    for (int k = 0; k < size; ++k) {
        const int t = layer.Unit(k);
        const std::uint8_t parts = PartsOf(hidden, entry, k);
        if (t == count) {
            // The closing line from the last tip to the first.
            if ((parts & kPartTip) != 0) {
                gl.Vertex2f(m.X(teeth[count - 1].tipX), m.Y(teeth[count - 1].tipY));
                gl.Vertex2f(m.X(teeth[0].tipX), m.Y(teeth[0].tipY));
            }
            continue;
        }
        const float tipX = m.X(teeth[t].tipX);
        const float tipY = m.Y(teeth[t].tipY);
        if (teeth[t].line && (parts & kPartSegment) != 0) {
            gl.Vertex2f(m.X(teeth[t].LineX0()), m.Y(teeth[t].LineY0()));
            gl.Vertex2f(m.X(teeth[t].LineX1()), m.Y(teeth[t].LineY1()));
        }
        if (t >= 1 && (parts & kPartTip) != 0) {
            gl.Vertex2f(m.X(teeth[t - 1].tipX), m.Y(teeth[t - 1].tipY));
            gl.Vertex2f(tipX, tipY);
        }
    }
    gl.End();
}

void DrawCurrent(GlApi& gl, const SceneList& s, const LayerUnits& layer, const SceneParts* hidden,
                 std::size_t entry) {
    const PixelToGl& m = s.map;
    const CurvePoint* pts = s.current;
    const CurvePoint* canvas = s.colourPoints != nullptr ? s.colourPoints : pts;
    const int n = s.currentCount;
    const int size = layer.Size();
    const bool someCircles = hidden != nullptr && !hidden->circleSegments.empty();
    // Every part sets its colour just before it is drawn, so a unit whose
    // parts are all covered issues no call at all.
    for (int k = NextDrawn(hidden, entry, 0, size); k < size;
         k = NextDrawn(hidden, entry, k + 1, size)) {
        const std::uint8_t parts = PartsOf(hidden, entry, k);
        const int i = layer.Unit(k);
        const CurvePoint p = pts[i];
        const float px = m.X(p.x);
        const float py = m.Y(p.y);
        if (i >= 1) {
            gl.Color3f(0.5f, 1.0f, 0.5f);
            if ((parts & kPartSegment) != 0) {
                gl.Begin(kGlLines);
                gl.Vertex2f(m.X(pts[i - 1].x), m.Y(pts[i - 1].y));
                gl.Vertex2f(px, py);
                gl.End();
            }
        }
        if (s.markers) {
            const CurvePoint q = canvas[i];
            if (PointsEqual(q, canvas[0]))
                gl.Color3f(1.0f, 1.0f, kTenth);
            else if (PointsEqual(q, canvas[n - 1]))
                gl.Color3f(kTenth, kTenth, 1.0f);
            else
                gl.Color3f(1.0f, kTenth, kTenth);
            if (p.bStatic)
                gl.Color3f(1.0f, 1.0f, 1.0f);
            if ((parts & kPartSquare) != 0) {
                const float bw = m.SquareHalfWidth();
                const float bh = m.SquareHalfHeight();
                gl.Rectf(px - bw, py - bh, px + bw, py + bh);
            }
            if ((parts & kPartCircle) != 0) {
                const PixelPos c = ToPixel(p);
                const std::uint16_t only =
                    someCircles ? hidden->circleSegments[static_cast<std::size_t>(k)] : 0;
                DrawCircleSegments(gl, m, c.x, c.y, kMarkerCircleRadius,
                                   only != 0 ? only : 0xFFFFFFFFu);
            }
        } else {
            gl.Color3f(kTenth, kTenth, 1.0f);
            if ((parts & kPartDot) != 0) {
                gl.Begin(kGlPoints);
                gl.Vertex2f(px, py);
                gl.End();
            }
        }
    }
}

} // namespace

MarkerColour MarkerColourOf(const CurvePoint* pts, int n, int i) noexcept {
    const CurvePoint p = pts[i];
    if (p.bStatic)
        return MarkerColour::Static;
    if (PointsEqual(p, pts[0]))
        return MarkerColour::First;
    if (PointsEqual(p, pts[n - 1]))
        return MarkerColour::Last;
    return MarkerColour::Other;
}

void DrawCircleSegments(GlApi& gl, const PixelToGl& m, int cx, int cy, double r,
                        std::uint32_t segments) {
    gl.Begin(kGlLines);
    int k = 0;
    TraceCircle(m, cx, cy, r, [&](float x0, float y0, float x1, float y1) {
        if (k >= 32 || ((segments >> k) & 1u) != 0) {
            gl.Vertex2f(x0, y0);
            gl.Vertex2f(x1, y1);
        }
        ++k;
    });
    gl.End();
}

void ListSceneLayers(const SceneInput& view, const SideViewFrame* views, SceneList& list) {
    list.map = PixelToGl{view.State().m_halfWidth, view.State().m_halfHeight};
    list.halfWidth = view.State().m_halfWidth;
    list.halfHeight = view.State().m_halfHeight;
    list.markers = view.State().m_bShowMarkers;
    list.current = view.Model().m_points.get();
    list.currentCount = view.Model().m_nPoints;
    list.previous = view.Model().m_prevPoints.get();
    list.colourPoints = list.current;
    list.view = view.Map();
    list.preview = nullptr;
    list.teeth = nullptr;
    list.teethCount = 0;
    list.layers.clear();
    const bool zoomed = !list.view.IsIdentity();
    if (view.State().m_bShowGrid && (!zoomed || kGridStep * list.view.zoom >= kMinGridSpacing))
        list.layers.push_back({Layer::Grid, 0, 0});
    if (view.State().m_bShowPrevious && view.Model().m_nPrevPoints > 1)
        list.layers.push_back({Layer::Previous, 1, view.Model().m_nPrevPoints - 1});
    if (views != nullptr) {
        if (views->points != nullptr && views->count >= 2) {
            list.preview = views->points;
            list.layers.push_back({Layer::Preview, 1, views->count - 1});
        }
        if (views->teeth != nullptr && views->teethCount > 0) {
            list.teeth = views->teeth;
            list.teethCount = views->teethCount;
            const bool closing = views->combClosed && views->teethCount >= 2;
            list.layers.push_back(
                {Layer::Comb, 0, closing ? views->teethCount : views->teethCount - 1});
        }
    }
    if (view.Model().m_nPoints > 0)
        list.layers.push_back({Layer::Current, 0, view.Model().m_nPoints - 1});
    if (zoomed)
        UseScreenCopies(view, list);
}

void ListWholeScene(const SceneInput& view, const SideViewFrame* views, SceneList& list) {
    ListSceneLayers(view, views, list);
    if (!list.view.IsIdentity())
        MapWholeScene(view, list);
}

void DrawSceneList(GlApi& gl, const SceneList& list, const SceneParts* hidden) {
    for (std::size_t e = 0; e < list.layers.size(); ++e) {
        const LayerUnits& layer = list.layers[e];
        switch (layer.layer) {
        case Layer::Grid:
            if (list.view.IsIdentity())
                DrawGrid(gl, list.map, list.halfWidth, list.halfHeight);
            else
                DrawZoomedGrid(gl, list.map, list.halfWidth, list.halfHeight, list.view);
            break;
        case Layer::Previous:
            DrawPrevious(gl, list, layer, hidden, e);
            break;
        case Layer::Preview:
            DrawPreview(gl, list, layer, hidden, e);
            break;
        case Layer::Comb:
            DrawComb(gl, list, layer, hidden, e);
            break;
        case Layer::Current:
            DrawCurrent(gl, list, layer, hidden, e);
            break;
        }
    }
}
