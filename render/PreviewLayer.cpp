// SPDX-License-Identifier: MIT
// The refinement preview: unit i >= 1 is the segment into point i of the
// previewed polygon, all drawn as one lines batch in the preview's colour.
#include "render/GlApi.h"
#include "render/Preview.h"
#include "render/SceneColours.h"
#include "render/SceneLayers.h"
#include "render/SegmentClip.h"

namespace {

// Lists, narrows, draws and counts the preview polygon as one scene layer, through the functions
// gathered in the table row at the end. The list only points at the side view frame's points, so
// those have to stay in place until drawing is done. Three points give units 1 and 2; starting at
// 1 lets the later steps read point i - 1 unchecked.
void List(const SceneInput&, const SideViewFrame* views, SceneList& list) {
    if (views != nullptr && views->points != nullptr && views->count >= 2) {
        list.preview = views->points;
        list.layers.push_back({Layer::Preview, 1, views->count - 1});
    }
}

void Draw(GlApi& gl, const SceneList& s, const LayerUnits& layer, const SceneParts* hidden,
          std::size_t entry) {
    const int size = layer.Size();
    if (size == 0)
        return;
    const PixelToGl& m = s.map;
    const CurvePoint* p = s.preview;
    const GuardBand band(m);
    gl.Color3f(kPreviewRed, kPreviewGreen, kPreviewBlue);
    gl.Begin(kGlLines);
    for (int k = 0; k < size; ++k) {
        // Hidden parts go by k, the position in the list, and points by i, the unit listed there;
        // the two part ways once the layer is narrowed.
        if ((PartsOf(hidden, entry, k) & kPartSegment) == 0)
            continue;
        const int i = layer.Unit(k);
        if (LineVertices v; band.Line(m, p[i - 1].x, p[i - 1].y, p[i].x, p[i].y, v)) {
            gl.Vertex2f(v.x0, v.y0);
            gl.Vertex2f(v.x1, v.y1);
        }
    }
    gl.End();
}

void NarrowUnits(SceneList& list, LayerUnits& layer, const CanvasCut& cut) {
    const CurvePoint* p = list.preview;
    Narrow(layer, list.shownPreview, [&](int i) { return cut.Segment(p[i - 1], p[i]); });
}

// RetainedCanvas::DrawDamage has ListWithin fill these units before it asks, so no search is
// needed.
const std::vector<int>* Near(PartialQuery& q) {
    return &q.previewUnits;
}

void Count(const SceneList&, const LayerUnits& layer, std::size_t entry, const SceneParts& parts,
           CullCounts& d) {
    for (int k = 0; k < layer.Size(); ++k)
        d.segments += layer.Unit(k) >= 1 && (PartsLeft(parts, entry, k) & kPartSegment) != 0;
}

} // namespace

constinit const SceneLayer kPreviewLayer{Layer::Preview,   List, Draw, NarrowUnits, Near, nullptr,
                                         CullPreviewUnits, Count};
