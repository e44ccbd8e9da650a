// SPDX-License-Identifier: MIT
// Generated polygons for the back-end comparison and the paint benchmark: a
// random walk with fractional steps and some static points, a dense circle
// whose points share pixels, and points spread at random over the canvas,
// joined by long segments.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

#include "editor/CQuorvView.h"
#include "editor/CurvePoint.h"
#include "render/CoverCuller.h"
#include "render/Preview.h"
#include "render/SceneList.h"

// n points of a walk inside a w x h canvas, steps up to `step` pixels in
// each axis, about `staticShare` of the points static.
inline void FillRandomWalk(CurvePoint* out, int n, int w, int h, std::uint32_t seed,
                           double step = 2.0, double staticShare = 0.05) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-step, step);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    double x = w * 0.5, y = h * 0.5;
    for (int i = 0; i < n; ++i) {
        x += d(rng);
        y += d(rng);
        if (x < 0 || x > w)
            x = std::fmod(std::abs(x), static_cast<double>(w));
        if (y < 0 || y > h)
            y = std::fmod(std::abs(y), static_cast<double>(h));
        out[i] = {x, y, u(rng) < staticShare};
    }
}

// n points evenly on a circle of radius r around (cx, cy).
inline void FillDenseCircle(CurvePoint* out, int n, double cx, double cy, double r) {
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * pi * i / n;
        out[i] = {cx + r * std::cos(a), cy + r * std::sin(a), false};
    }
}

// n points uniformly at random inside a w x h canvas, about `staticShare`
// of them static.
inline void FillRandomPoints(CurvePoint* out, int n, int w, int h, std::uint32_t seed,
                             double staticShare = 0.05) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> ux(0.0, static_cast<double>(w));
    std::uniform_real_distribution<double> uy(0.0, static_cast<double>(h));
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i < n; ++i) {
        const double x = ux(rng);
        const double y = uy(rng);
        out[i] = {x, y, u(rng) < staticShare};
    }
}

// What the culling pass leaves of the view's whole scene on a w x h viewport.
inline CoverCuller::Drawn CulledScene(const CQuorvView& view, int w, int h) {
    SceneList list;
    const SideViewFrame views = ComputeSideViews(view);
    ListWholeScene(view, &views, list);
    CoverCuller culler;
    SceneParts parts;
    culler.Run(list, CullViewport{0, 0, w, h}, parts);
    return CoverCuller::Count(list, parts);
}
