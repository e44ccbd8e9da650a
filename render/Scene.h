// SPDX-License-Identifier: MIT
// The canvas's drawing: following the canvas's size and painting the whole
// scene, with the canvas's GL context current.
#pragma once

#include "render/SceneInput.h"

class GlApi;

// The viewport and the view's half-sizes for a canvas of cx x cy pixels.
void OnSize(GlApi& gl, CQuorvView& view, int cx, int cy);
// The paint: the whole scene into the current context.
void OnDraw(GlApi& gl, const SceneInput& scene);
// Grid, previous polygon, side views, current polygon and markers, in that
// order, culled where the back-end asks for it.
void DrawScene(GlApi& gl, const SceneInput& scene);
// The outline of the circle about pixel (cx, cy) with radius r, in the
// current colour.
void DrawCircle(GlApi& gl, const CQuorvView& view, int cx, int cy, double r);
