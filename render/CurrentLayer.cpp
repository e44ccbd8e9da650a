// SPDX-License-Identifier: MIT
// The current polygon: unit i is the segment into point i (i >= 1), then
// its marker's square and circle, or with markers off its dot.
#include "editor/CQuorvView.h"
#include "render/GlApi.h"
#include "render/PartialRedraw.h"
#include "render/SceneColours.h"
#include "render/SceneInput.h"
#include "render/SceneLayers.h"
#include "render/SegmentClip.h"

namespace {

// Supplies the functions that the kCurrentLayer table at the end hands out for drawing, culling
// and counting the current polygon. List puts the layer in the scene only when the model has
// points. NarrowUnits and Near choose units by geometry, Draw issues the GL calls for the parts
// still to be drawn, and Count tallies those parts by kind. They share one numbering: k is a place
// in the layer's listed units, and layer.Unit(k) is the point index.
void Colour(GlApi& gl, const SceneColour& c) {
    gl.Color3f(c.r, c.g, c.b);
}

void List(const SceneInput& scene, const SideViewFrame*, SceneList& list) {
    if (scene.Model().m_nPoints > 0)
        list.layers.push_back({Layer::Current, 0, scene.Model().m_nPoints - 1});
}

void Draw(GlApi& gl, const SceneList& s, const LayerUnits& layer, const SceneParts* hidden,
          std::size_t entry) {
    const PixelToGl& m = s.map;
    const CurvePoint* pts = s.current;
    // Only the marker colours are chosen from these points; positions come from pts.
    const CurvePoint* canvas = s.colourPoints != nullptr ? s.colourPoints : pts;
    const int n = s.currentCount;
    const int size = layer.Size();
    const bool someCircles = hidden != nullptr && !hidden->circleSegments.empty();
    const GuardBand band(m);
    // Every part sets its colour just before it is drawn, so a unit whose
    // parts are all covered issues no call at all.
    for (int k = NextDrawn(hidden, entry, 0, size); k < size;
         k = NextDrawn(hidden, entry, k + 1, size)) {
        const std::uint8_t parts = PartsOf(hidden, entry, k);
        // The hidden parts and circle masks are indexed by k, the points by i, so the two must not
        // be swapped once the layer has been narrowed.
        const int i = layer.Unit(k);
        const CurvePoint p = pts[i];
        const float px = m.X(p.x);
        const float py = m.Y(p.y);
        if (i >= 1) {
            Colour(gl, kCurrentSegmentColour);
            if ((parts & kPartSegment) != 0) {
                gl.Begin(kGlLines);
                if (LineVertices v; band.Line(m, pts[i - 1].x, pts[i - 1].y, p.x, p.y, v)) {
                    gl.Vertex2f(v.x0, v.y0);
                    gl.Vertex2f(v.x1, v.y1);
                }
                gl.End();
            }
        }
        if (s.markers) {
            const CurvePoint q = canvas[i];
            // Markers are matched by value, not index, and the first point is tested first. With n
            // = 5 and point 4 equal to point 0, unit 4 gets the first marker's colour, not the
            // last's.
            if (PointsEqual(q, canvas[0]))
                Colour(gl, kFirstMarkerColour);
            else if (PointsEqual(q, canvas[n - 1]))
                Colour(gl, kLastMarkerColour);
            else
                Colour(gl, kOtherMarkerColour);
            // Comes after the choice above so that a static point's colour replaces it.
            if (p.bStatic)
                Colour(gl, kStaticMarkerColour);
            if ((parts & kPartSquare) != 0) {
                const float bw = m.SquareHalfWidth();
                const float bh = m.SquareHalfHeight();
                gl.Rectf(px - bw, py - bh, px + bw, py + bh);
            }
            if ((parts & kPartCircle) != 0) {
                const PixelPos c = ToPixel(p);
                // A mask of 0 means no restriction, so the call below turns it into all bits set
                // and the whole circle is drawn.
                const std::uint16_t only =
                    someCircles ? hidden->circleSegments[static_cast<std::size_t>(k)] : 0;
                DrawCircleSegments(gl, m, c.x, c.y, kMarkerCircleRadius,
                                   only != 0 ? only : 0xFFFFFFFFu);
            }
        } else {
            Colour(gl, kUnmarkedPointColour);
            if ((parts & kPartDot) != 0) {
                gl.Begin(kGlPoints);
                gl.Vertex2f(px, py);
                gl.End();
            }
        }
    }
}

// Keeps a unit if either its point or the segment into it passes the cut. The i >= 1 test keeps
// unit 0 from reading p[-1].
void NarrowUnits(SceneList& list, LayerUnits& layer, const CanvasCut& cut) {
    const CurvePoint* p = list.current;
    Narrow(layer, list.shownCurrent,
           [&](int i) { return cut.Point(p[i]) || (i >= 1 && cut.Segment(p[i - 1], p[i])); });
}

// The result points into q itself, so another call with the same q refills the list.
const std::vector<int>* Near(PartialQuery& q) {
    const CurvePoint* pts = q.current;
    q.currentIndex.Query(
        q.box,
        [&q, pts](int i) {
            const CurvePoint p = q.At(pts, i);
            return PointMayMeet(p, q.reach, q.box) ||
                   (i >= 1 && SegmentMayMeet(q.At(pts, i - 1), p, q.box));
        },
        q.currentUnits);
    return &q.currentUnits;
}

void MapListed(const SceneInput& scene, SceneList& list, const LayerUnits& layer) {
    MapListedPoints(list.view, scene.Model().m_points.get(), list.screenCurrent.data(), layer);
}

void Count(const SceneList& list, const LayerUnits& layer, std::size_t entry,
           const SceneParts& parts, CullCounts& d) {
    for (int k = 0; k < layer.Size(); ++k) {
        const std::uint8_t v = PartsLeft(parts, entry, k);
        d.segments += layer.Unit(k) >= 1 && (v & kPartSegment) != 0;
        d.squares += list.markers && (v & kPartSquare) != 0;
        d.circles += list.markers && (v & kPartCircle) != 0;
        // Counts a subset of circles: those with a nonzero mask. The empty test must come before
        // the indexing.
        d.circlesInPart += list.markers && (v & kPartCircle) != 0 &&
                           !parts.circleSegments.empty() &&
                           parts.circleSegments[static_cast<std::size_t>(k)] != 0;
        d.dots += !list.markers && (v & kPartDot) != 0;
    }
}

} // namespace

constinit const SceneLayer kCurrentLayer{Layer::Current,   List, Draw, NarrowUnits, Near, MapListed,
                                         CullCurrentUnits, Count};
