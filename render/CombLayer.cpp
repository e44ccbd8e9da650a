// SPDX-License-Identifier: MIT
// The curvature comb: unit t is tooth t and the line from tip t - 1 to tip t
// (t >= 1); unit `count` of a closed comb is the line from the last tip to
// the first. All drawn as one lines batch in the comb's colour.
#include "render/CurvatureComb.h"
#include "render/GlApi.h"
#include "render/Preview.h"
#include "render/SceneColours.h"
#include "render/SceneLayers.h"
#include "render/SegmentClip.h"

namespace {

// Puts the curvature comb on the scene list, then narrows, draws and counts it, through the
// functions gathered in the kCombLayer row. List takes only the pointer to the view's teeth and
// their number, so the teeth must stay alive while the list is used. The later steps go by unit
// number, and Draw and Count must agree on which lines a unit stands for.
void List(const SceneInput&, const SideViewFrame* views, SceneList& list) {
    if (views != nullptr && views->teeth != nullptr && views->teethCount > 0) {
        list.teeth = views->teeth;
        list.teethCount = views->teethCount;
        // One tooth has no other tip to close to. The last unit is included: 5 teeth give units 0
        // to 4, or 0 to 5 when closed.
        const bool closing = views->combClosed && views->teethCount >= 2;
        list.layers.push_back(
            {Layer::Comb, 0, closing ? views->teethCount : views->teethCount - 1});
    }
}

void Draw(GlApi& gl, const SceneList& s, const LayerUnits& layer, const SceneParts* hidden,
          std::size_t entry) {
    const int size = layer.Size();
    if (size == 0)
        return;
    const PixelToGl& m = s.map;
    const CombTooth* teeth = s.teeth;
    const int count = s.teethCount;
    const GuardBand band(m);
    const auto line = [&](double ax, double ay, double bx, double by) {
        // Both ends go out together or not at all, so the batch's vertices stay in pairs.
        if (LineVertices v; band.Line(m, ax, ay, bx, by, v)) {
            gl.Vertex2f(v.x0, v.y0);
            gl.Vertex2f(v.x1, v.y1);
        }
    };
    gl.Color3f(kCombRed, kCombGreen, kCombBlue);
    gl.Begin(kGlLines);
    for (int k = 0; k < size; ++k) {
        // Parts go by the place k in the layer, teeth by the unit t found there; the two can
        // differ once the layer is narrowed.
        const int t = layer.Unit(k);
        const std::uint8_t parts = PartsOf(hidden, entry, k);
        // Handled before teeth[t] is read, since this unit is one past the last tooth.
        if (t == count) {
            // The closing line from the last tip to the first.
            if ((parts & kPartTip) != 0)
                line(teeth[count - 1].tipX, teeth[count - 1].tipY, teeth[0].tipX, teeth[0].tipY);
            continue;
        }
        if (teeth[t].line && (parts & kPartSegment) != 0)
            line(teeth[t].LineX0(), teeth[t].LineY0(), teeth[t].LineX1(), teeth[t].LineY1());
        if (t >= 1 && (parts & kPartTip) != 0)
            line(teeth[t - 1].tipX, teeth[t - 1].tipY, teeth[t].tipX, teeth[t].tipY);
    }
    gl.End();
}

void NarrowUnits(SceneList& list, LayerUnits& layer, const CanvasCut& cut) {
    const CombTooth* t = list.teeth;
    const int count = list.teethCount;
    const auto tip = [t](int j) { return CurvePoint{t[j].tipX, t[j].tipY, false}; };
    Narrow(layer, list.shownComb, [&](int u) {
        if (u == count)
            return cut.Segment(tip(count - 1), tip(0));
        // Either line passing the cut's test keeps the whole unit.
        return cut.Segment({t[u].x, t[u].y, false}, tip(u)) ||
               (u >= 1 && cut.Segment(tip(u - 1), tip(u)));
    });
}

const std::vector<int>* Near(PartialQuery& q) {
    return &q.combUnits;
}

void Count(const SceneList& list, const LayerUnits& layer, std::size_t entry,
           const SceneParts& parts, CullCounts& d) {
    for (int k = 0; k < layer.Size(); ++k) {
        const std::uint8_t v = PartsLeft(parts, entry, k);
        const int i = layer.Unit(k);
        // A closed comb of 3 teeth, all with lines and nothing left out, counts 3 here and units
        // 1, 2 and 3 below: 6 segments.
        d.segments += i < list.teethCount && list.teeth[i].line && (v & kPartSegment) != 0;
        d.segments += (v & kPartTip) != 0 && (i >= 1 || i == list.teethCount);
    }
}

} // namespace

constinit const SceneLayer kCombLayer{Layer::Comb, List,    Draw,          NarrowUnits,
                                      Near,        nullptr, CullCombUnits, Count};
