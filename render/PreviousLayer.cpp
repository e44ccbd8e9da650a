// SPDX-License-Identifier: MIT
// The previous polygon: unit i >= 1 is the grey segment into point i and the
// white dot on point i.
#include "editor/CQuorvView.h"
#include "render/GlApi.h"
#include "render/PartialRedraw.h"
#include "render/SceneColours.h"
#include "render/SceneInput.h"
#include "render/SceneLayers.h"
#include "render/SegmentClip.h"

namespace {

// Lists, draws, narrows and counts the previous polygon as one scene layer. A unit's segment and
// dot can be hidden separately, so drawing and counting test each on its own. In a partial redraw
// Near picks the units first, and drawing then follows that shorter list. Three points give units
// 1 and 2, so point 0 gets no dot.
void List(const SceneInput& scene, const SideViewFrame*, SceneList& list) {
    if (scene.State().m_bShowPrevious && scene.Model().m_nPrevPoints > 1)
        list.layers.push_back({Layer::Previous, 1, scene.Model().m_nPrevPoints - 1});
}

void Draw(GlApi& gl, const SceneList& s, const LayerUnits& layer, const SceneParts* hidden,
          std::size_t entry) {
    const PixelToGl& m = s.map;
    const CurvePoint* prev = s.previous;
    const int size = layer.Size();
    const GuardBand band(m);
    // The dot follows its own segment, and the next unit's segment comes after both. Lines and
    // points cannot share one Begin, hence a pair for each part.
    for (int k = NextDrawn(hidden, entry, 0, size); k < size;
         k = NextDrawn(hidden, entry, k + 1, size)) {
        const std::uint8_t parts = PartsOf(hidden, entry, k);
        const int i = layer.Unit(k);
        const float x = m.X(prev[i].x), y = m.Y(prev[i].y);
        if ((parts & kPartSegment) != 0) {
            gl.Color3f(kPreviousSegmentColour.r, kPreviousSegmentColour.g,
                       kPreviousSegmentColour.b);
            gl.Begin(kGlLines);
            if (LineVertices v;
                band.Line(m, prev[i - 1].x, prev[i - 1].y, prev[i].x, prev[i].y, v)) {
                gl.Vertex2f(v.x0, v.y0);
                gl.Vertex2f(v.x1, v.y1);
            }
            gl.End();
        }
        if ((parts & kPartDot) != 0) {
            gl.Color3f(kPreviousDotColour.r, kPreviousDotColour.g, kPreviousDotColour.b);
            gl.Begin(kGlPoints);
            gl.Vertex2f(x, y);
            gl.End();
        }
    }
}

// The dot sits on the segment's end, so one test of the segment decides the whole unit.
void NarrowUnits(SceneList& list, LayerUnits& layer, const CanvasCut& cut) {
    const CurvePoint* p = list.previous;
    Narrow(layer, list.shownPrevious, [&](int i) { return cut.Segment(p[i - 1], p[i]); });
}

// The index is searched by the box, and the test keeps units whose segment may meet it. The layer
// then points into this vector, which must stay unchanged until the box is drawn.
const std::vector<int>* Near(PartialQuery& q) {
    const CurvePoint* prev = q.previous;
    q.previousIndex.Query(
        q.box,
        [&q, prev](int i) { return SegmentMayMeet(q.At(prev, i - 1), q.At(prev, i), q.box); },
        q.previousUnits);
    return &q.previousUnits;
}

void MapListed(const SceneInput& scene, SceneList& list, const LayerUnits& layer) {
    MapListedPoints(list.view, scene.Model().m_prevPoints.get(), list.screenPrevious.data(), layer);
}

void Count(const SceneList&, const LayerUnits& layer, std::size_t entry, const SceneParts& parts,
           CullCounts& d) {
    for (int k = 0; k < layer.Size(); ++k) {
        // A unit with both parts left adds one segment and one dot; one with its segment covered
        // adds just the dot.
        const std::uint8_t v = PartsLeft(parts, entry, k);
        d.segments += layer.Unit(k) >= 1 && (v & kPartSegment) != 0;
        d.dots += (v & kPartDot) != 0;
    }
}

} // namespace

constinit const SceneLayer kPreviousLayer{
    Layer::Previous, List, Draw, NarrowUnits, Near, MapListed, CullPreviousUnits, Count};
