// SPDX-License-Identifier: MIT
// The grid: one unit, every line 10 canvas units apart from 0, drawn whole
// (under the scissor in a partial frame).
#include <cmath>

#include "render/GlApi.h"
#include "render/SceneColours.h"
#include "render/SceneInput.h"
#include "render/SceneLayers.h"

namespace {

constexpr int kGridStep = 10;

void DrawGrid(GlApi& gl, const PixelToGl& m, float halfWidth, float halfHeight) {
    const long long xBound = 2LL * static_cast<long long>(std::trunc(halfWidth));
    const long long yBound = 2LL * static_cast<long long>(std::trunc(halfHeight));
    gl.Color3f(kGridColour.r, kGridColour.g, kGridColour.b);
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
    gl.Color3f(kGridColour.r, kGridColour.g, kGridColour.b);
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

void List(const SceneInput& scene, const SideViewFrame*, SceneList& list) {
    const bool zoomed = !list.view.IsIdentity();
    if (scene.State().m_bShowGrid && (!zoomed || kGridStep * list.view.zoom >= kMinGridSpacing))
        list.layers.push_back({Layer::Grid, 0, 0});
}

void Draw(GlApi& gl, const SceneList& list, const LayerUnits&, const SceneParts*, std::size_t) {
    if (list.view.IsIdentity())
        DrawGrid(gl, list.map, list.halfWidth, list.halfHeight);
    else
        DrawZoomedGrid(gl, list.map, list.halfWidth, list.halfHeight, list.view);
}

} // namespace

constinit const SceneLayer kGridLayer{Layer::Grid, List,    Draw,    nullptr,
                                      nullptr,     nullptr, nullptr, nullptr};
