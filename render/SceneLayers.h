// SPDX-License-Identifier: MIT
// The scene's layers, one row each, in drawing order: how a layer is listed
// for a frame, how its listed units are drawn, which of them may show on the
// canvas under zoom, which a partial frame redraws and which points it maps.
// Each layer's functions are in a file of its own (render/GridLayer.cpp,
// PreviousLayer.cpp, PreviewLayer.cpp, CombLayer.cpp, CurrentLayer.cpp);
// the scene list, the mapping and the retained canvas run them through
// these rows and name no layer themselves.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "render/SceneList.h"
#include "render/ViewMapping.h"

class GlApi;
class TileIndex;
struct CullWalk; // the culling pass's walk back to front (render/CoverWalk.h)
struct PixelBox;
struct SceneInput;
struct SideViewFrame;

// Whether a unit with the extent x0 .. x1, y0 .. y1 may light a pixel of a
// width x height canvas: false only when the extent is finite and lies
// wholly beyond the margin on one side.
struct CanvasCut {
    double width, height;
    bool MayShow(double x0, double x1, double y0, double y1) const noexcept {
        if (!std::isfinite(x0 + x1 + y0 + y1))
            return true;
        return !(x1 < -kOffCanvasMargin || x0 > width + kOffCanvasMargin ||
                 y1 < -kOffCanvasMargin || y0 > height + kOffCanvasMargin);
    }
    bool Segment(CurvePoint a, CurvePoint b) const noexcept {
        return MayShow(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y),
                       std::max(a.y, b.y));
    }
    bool Point(CurvePoint a) const noexcept { return MayShow(a.x, a.x, a.y, a.y); }
};

// What a partial frame asks of a layer: the units that may reach its
// damaged box, from the retained frame's tile indexes of the polygons and
// the side views' units it found within the box.
struct PartialQuery {
    const PixelBox& box;       // the damaged box
    int reach;                 // how far a current polygon's unit reaches from its point
    const ViewMap& map;        // canvas to screen pixels (the identity at 100 %)
    const CurvePoint* current; // the workspace's polygons, canvas coordinates
    const CurvePoint* previous;
    TileIndex& currentIndex;
    TileIndex& previousIndex;
    std::vector<int>& currentUnits; // filled here
    std::vector<int>& previousUnits;
    std::vector<int>& previewUnits; // found by the side views' history
    std::vector<int>& combUnits;

    CurvePoint At(const CurvePoint* p, int i) const noexcept {
        return map.IsIdentity() ? p[i] : map.ToScreen(p[i]);
    }
};

// How many primitives of each kind a culling pass leaves in (a circle drawn
// in part counts as drawn).
struct CullCounts {
    long long segments = 0, squares = 0, circles = 0, dots = 0;
    long long circlesInPart = 0; // circles drawn without some of their segments
};

struct SceneLayer {
    Layer layer;
    // Adds the layer's entry to list.layers when it is shown.
    void (*list)(const SceneInput& scene, const SideViewFrame* views, SceneList& list);
    // Draws the listed units, leaving out what `hidden` clears for the
    // list's entry `entry` (null: everything).
    void (*draw)(GlApi& gl, const SceneList& list, const LayerUnits& units,
                 const SceneParts* hidden, std::size_t entry);
    // Under zoom, the list's points in screen pixels: narrows `units` to the
    // units that may light a pixel of the canvas; null when the layer keeps
    // what it listed.
    void (*narrow)(SceneList& list, LayerUnits& units, const CanvasCut& cut);
    // A partial frame: the units that may reach the damaged box; null when
    // the layer is drawn whole under the scissor.
    const std::vector<int>* (*near)(PartialQuery& query);
    // A partial frame under zoom: maps to the list's screen copy the points
    // its listed units read; null when the layer's points come mapped.
    void (*mapListed)(const SceneInput& scene, SceneList& list, const LayerUnits& units);
    // The culling pass, back to front: clears in `parts` (one byte of
    // kPart* flags per listed unit) what later primitives certainly cover,
    // and covers with what it leaves; null for a layer drawn first, with
    // nothing earlier to cover.
    void (*cull)(CullWalk& walk, const LayerUnits& units, std::vector<std::uint8_t>& parts);
    // Adds what `parts` leaves of the layer's entry `entry` to `counts`;
    // null: nothing counted.
    void (*count)(const SceneList& list, const LayerUnits& units, std::size_t entry,
                  const SceneParts& parts, CullCounts& counts);
};

// The culling pass's walk over each kind of layer (render/CoverWalks.cpp).
void CullCurrentUnits(CullWalk& walk, const LayerUnits& units, std::vector<std::uint8_t>& parts);
void CullCombUnits(CullWalk& walk, const LayerUnits& units, std::vector<std::uint8_t>& parts);
void CullPreviousUnits(CullWalk& walk, const LayerUnits& units, std::vector<std::uint8_t>& parts);
void CullPreviewUnits(CullWalk& walk, const LayerUnits& units, std::vector<std::uint8_t>& parts);

// The parts left of the k-th listed unit in a culling pass's result.
inline std::uint8_t PartsLeft(const SceneParts& parts, std::size_t entry, int k) {
    const std::vector<std::uint8_t>& p = parts.parts[entry];
    return p.empty() ? kAllParts : p[static_cast<std::size_t>(k)];
}

// Every layer, in drawing order (Layer's order).
std::span<const SceneLayer* const> SceneLayers();
const SceneLayer& LayerRow(Layer layer);

// --- what the layers' files share ----------------------------------------

// The parts of the k-th listed unit left to draw.
inline std::uint8_t PartsOf(const SceneParts* hidden, std::size_t entry, int k) {
    if (hidden == nullptr || entry >= hidden->parts.size() || hidden->parts[entry].empty())
        return kAllParts;
    return hidden->parts[entry][static_cast<std::size_t>(k)];
}

// The first listed unit from k on (k itself included) that has a part to
// draw; `size` when none. Units left out whole come in long stretches in
// dense scenes: they are passed over eight at a time.
inline int NextDrawn(const SceneParts* hidden, std::size_t entry, int k, int size) {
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

// Narrows `layer` to the units u for which mayShow(u) holds, listed in
// `shown`.
template <class MayShow>
void Narrow(LayerUnits& layer, std::vector<int>& shown, MayShow&& mayShow) {
    shown.clear();
    const int size = layer.Size();
    for (int k = 0; k < size; ++k) {
        const int u = layer.Unit(k);
        if (mayShow(u))
            shown.push_back(u);
    }
    layer.units = shown.data();
    layer.count = static_cast<int>(shown.size());
    // A vector that never held a unit may have no storage, and no units
    // pointer reads as the whole range: an empty narrowing is the empty
    // range.
    if (shown.empty()) {
        layer.first = 0;
        layer.last = -1;
        layer.units = nullptr;
    }
}

// A partial frame under zoom: the points the listed units of a polygon's
// layer read (each unit's point and the one before it) mapped from `in` to
// the list's screen copy `out`.
inline void MapListedPoints(const ViewMap& map, const CurvePoint* in, CurvePoint* out,
                            const LayerUnits& layer) {
    const int size = layer.Size();
    for (int k = 0; k < size; ++k) {
        const int i = layer.Unit(k);
        out[i] = map.ToScreen(in[i]);
        if (i >= 1)
            out[i - 1] = map.ToScreen(in[i - 1]);
    }
}

// The layers' rows, each defined in its layer's file.
extern const SceneLayer kGridLayer;
extern const SceneLayer kPreviousLayer;
extern const SceneLayer kPreviewLayer;
extern const SceneLayer kCombLayer;
extern const SceneLayer kCurrentLayer;
