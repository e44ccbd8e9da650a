// SPDX-License-Identifier: MIT
// The scene as one list of units in drawing order: the grid, the previous
// polygon, the preview, the comb and the current polygon. A full frame lists
// every unit of every layer; a partial frame lists those that may reach its
// box. Both are drawn by the same loops, one per layer, so every drawing
// rule is written once.
//
// What a unit holds, by layer (its parts, flags of kPart*):
// - grid: one unit, every grid line;
// - previous polygon, unit i >= 1: the grey segment into point i and the
//   white dot on point i;
// - preview, unit i >= 1: the segment into point i;
// - comb, unit t: tooth t and the line from tip t - 1 to tip t (t >= 1);
//   unit `count` of a closed comb: the line from the last tip to the first;
// - current polygon, unit i: the segment into point i (i >= 1), then its
//   square and circle, or with markers off its dot.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/CurvePoint.h"
#include "editor/ViewMap.h"
#include "render/PixelToGl.h"

class GlApi;
struct SceneInput;
struct CombTooth;
struct SideViewFrame;

inline constexpr std::uint8_t kPartSegment = 1; // the unit's segment, or the comb's tooth
inline constexpr std::uint8_t kPartTip = 2;     // the comb's line between two tips
inline constexpr std::uint8_t kPartSquare = 4;
inline constexpr std::uint8_t kPartCircle = 8;
inline constexpr std::uint8_t kPartDot = 16;
inline constexpr std::uint8_t kAllParts = 31;

enum class Layer : std::uint8_t { Grid, Previous, Preview, Comb, Current };

// Kinds of marker colour, one per colour the scene gives a marker.
enum class MarkerColour : std::uint8_t { First, Last, Other, Static };
MarkerColour MarkerColourOf(const CurvePoint* pts, int n, int i) noexcept;

// The segments of a marker circle (render/PixelToGl.h, TraceCircle).
inline constexpr int kCircleSegments = 14;

// The units of one layer to draw: first .. last, or, when `units` is set,
// the `count` listed there (increasing).
struct LayerUnits {
    Layer layer = Layer::Grid;
    int first = 0;
    int last = -1;
    const int* units = nullptr;
    int count = 0;

    int Size() const noexcept { return units ? count : (last >= first ? last - first + 1 : 0); }
    int Unit(int k) const noexcept { return units ? units[k] : first + k; }
};

// What a pass over the list leaves out: per layer, one byte of kPart* flags
// for each listed unit (in list order), and for the current polygon's
// circles that are drawn in part, which of their segments to draw (bit k
// for segment k; 0 where the circle is drawn whole). Empty vectors draw
// everything.
struct SceneParts {
    std::vector<std::vector<std::uint8_t>> parts; // by layer entry of the list
    std::vector<std::uint16_t> circleSegments;    // by unit entry of the current layer
};

struct SceneList {
    PixelToGl map{1, 1};
    float halfWidth = 0;
    float halfHeight = 0;
    bool markers = true;

    const CurvePoint* current = nullptr;
    int currentCount = 0;
    const CurvePoint* previous = nullptr;
    const CurvePoint* preview = nullptr;
    const CombTooth* teeth = nullptr;
    int teethCount = 0;

    std::vector<LayerUnits> layers; // in drawing order

    // Under zoom the layers above hold screen pixels, so that the culling
    // pass and the back-ends see window pixels as at 100 %; the map is kept
    // for the grid, and the marker colours are decided on the canvas
    // coordinates (`current` itself at 100 %). The copies and unit lists
    // below belong to the list and are kept from frame to frame.
    ViewMap view;
    const CurvePoint* colourPoints = nullptr;
    std::vector<CurvePoint> screenCurrent, screenPrevious;
    std::vector<int> shownCurrent, shownPrevious, shownPreview, shownComb;
};

// The whole scene of the view, with the side views as computed for this
// frame (null when both are off): every layer that is shown, every unit.
// Under zoom the side views must be in screen pixels (MapSideViews,
// render/ViewMapping.h); the polygons are mapped here, and units that
// certainly light no pixel of the canvas are left out of the lists.
void ListWholeScene(const SceneInput& view, const SideViewFrame* views, SceneList& list);
// The same layers, every unit, with nothing mapped yet: a partial frame
// narrows the layers, then maps only what it lists (MapListedUnits).
void ListSceneLayers(const SceneInput& view, const SideViewFrame* views, SceneList& list);

// Draws the list in its order through the scene's GL calls, leaving out
// what `hidden` clears (null: everything is drawn).
void DrawSceneList(GlApi& gl, const SceneList& list, const SceneParts* hidden);

// The marker circle around the pixel (cx, cy) with radius r, as one lines
// batch; with `segments` not 0xFFFF... only the segments whose bits are set.
void DrawCircleSegments(GlApi& gl, const PixelToGl& m, int cx, int cy, double r,
                        std::uint32_t segments);
