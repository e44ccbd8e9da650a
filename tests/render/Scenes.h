// SPDX-License-Identifier: MIT
// Generated polygons for the back-end comparison and the paint benchmark: a
// random walk with fractional steps and some static points, a dense circle
// whose points share pixels, and points spread at random over the canvas,
// joined by long segments; and polygons with points far off the canvas.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

#include "editor/CQuorvView.h"
#include "editor/CurvePoint.h"
#include "render/CoverCuller.h"
#include "render/Preview.h"
#include "render/SceneInput.h"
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

// About `share` of the n points made static (the others keep their flag).
inline void MarkStatic(CurvePoint* out, int n, double share, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i < n; ++i)
        if (u(rng) < share)
            out[i].bStatic = true;
}

// How far off the canvas FillFarPoints puts its far points.
enum class FarReach {
    IntLimits, // within a few pixels of +-2147483647, where pixel positions saturate
    Huge,      // about +-1e15, beyond any pixel position and any float's precision
};

// n points of a walk inside a w x h canvas (steps up to 8 pixels), about
// `farShare` of them moved off it: one coordinate or both set near the
// reach's positive or negative limit, so that segments run from the canvas
// to far away and between far points on either side.
inline void FillFarPoints(CurvePoint* out, int n, int w, int h, std::uint32_t seed, FarReach reach,
                          double farShare = 0.2) {
    FillRandomWalk(out, n, w, h, seed, 8.0, 0.1);
    std::mt19937 rng(seed ^ 0x9E3779B9u);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::uniform_int_distribution<int> which(0, 2); // x, y or both
    const auto far = [&] {
        const double sign = u(rng) < 0.5 ? -1.0 : 1.0;
        if (reach == FarReach::IntLimits) {
            // Whole and fractional positions on both sides of the limit.
            const double offsets[] = {0.0, -0.5, 0.5, -1.0, 1.0, -3.25, 2.75};
            return sign * 2147483647.0 + offsets[std::uniform_int_distribution<int>(0, 6)(rng)];
        }
        return sign * 1e15 * (1.0 + u(rng));
    };
    for (int i = 0; i < n; ++i) {
        if (u(rng) >= farShare)
            continue;
        const int k = which(rng);
        if (k != 1)
            out[i].x = far();
        if (k != 0)
            out[i].y = far();
    }
}

// What the culling pass leaves of the view's whole scene on a w x h viewport.
inline CoverCuller::Drawn CulledScene(const SceneInput& view, int w, int h) {
    SceneList list;
    const SideViewFrame views = ComputeSideViews(view);
    ListWholeScene(view, &views, list);
    CoverCuller culler;
    SceneParts parts;
    culler.Run(list, CullViewport{0, 0, w, h}, parts);
    return CoverCuller::Count(list, parts);
}
