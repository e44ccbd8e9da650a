// SPDX-License-Identifier: MIT
// The pieces of the scene that a full paint and a partial redraw share: the
// grid, one primitive group ("unit") of the previous polygon and one of the
// current polygon, each issuing exactly the same GL calls wherever it is
// drawn from.
//
// Unit i of the previous polygon (i >= 1) is its segment into point i and
// the white dot on point i. Unit i of the current polygon is its segment into
// point i (i >= 1) and the marker of point i (or its dot with markers off).
#pragma once

#include <cstdint>

#include "editor/CQuorvView.h"
#include "render/PixelToGl.h"

// Kinds of marker colour, one per colour the scene gives a marker.
enum class MarkerColour : std::uint8_t { First, Last, Other, Static };

MarkerColour MarkerColourOf(const CurvePoint* pts, int n, int i) noexcept;

void DrawGrid(GlApi& gl, const PixelToGl& m, float halfWidth, float halfHeight);
void DrawPreviousUnit(GlApi& gl, const PixelToGl& m, const CurvePoint* prev, int i);
// `parts` holds kDrawSegment, kDrawSquare, kDrawCircle and kDrawPoint
// (render/MarkerCulling.h) for the parts to draw; with none, nothing is issued.
void DrawCurrentUnit(GlApi& gl, const CQuorvView& view, const PixelToGl& m, int i,
                     std::uint8_t parts);
