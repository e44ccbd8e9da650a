// SPDX-License-Identifier: MIT
// The culling pass's walk over each kind of layer, back to front: the
// current polygon, the curvature comb, the previous polygon and the preview.
// Runs of units are tested together by the extent of their points first.
#include <algorithm>
#include <cmath>
#include <vector>

#include "render/CoverWalk.h"
#include "render/CurvatureComb.h"
#include "render/SceneLayers.h"

using namespace cover;

namespace {

// Units taken together by the run test: a run starts at kRun units, doubles
// after one found covered (up to the layer's most) and halves after one that
// is not, down to kMinRun, below which its units are looked at one by one.
constexpr int kRun = 32;
constexpr int kMaxRun = 1024; // on the previous polygon and the preview
constexpr int kMinRun = 4;
// How far (window pixels) a line or a dot may light beyond its points'
// extent: half a pixel past an end and the pixel across.
constexpr double kLineReach = 1.5 + 2 * kSlack;
// Most window pixels across the points of a run that is worth trying again
// in halves when it is not covered: a wide run's box is costly to look at,
// and its halves are seldom covered where it is not.
constexpr double kNarrowRun = 16.0;

// The length of the next run to test, from the back of a layer. Where a
// dense polygon crosses pixel edges, or its covered stretches end, the runs
// shrink to the part that is covered instead of giving up on all of it.
class RunLength {
  public:
    explicit RunLength(int most) : m_most(most) {}
    int Get() const { return m_run; }
    void Covered() { m_run = std::min(2 * m_run, m_most); }
    bool Shrink() {
        if (m_run <= kMinRun)
            return false;
        m_run /= 2;
        return true;
    }

  private:
    int m_run = kRun;
    int m_most;
};

// Whether everything units lo .. hi of the layer could light within `reach`
// of their points (each unit's point and the point before it) is covered;
// `narrow`: whether the points lie within kNarrowRun window pixels.
bool RunCovered(Pass& pass, const LayerUnits& layer, const CurvePoint* p, int lo, int hi,
                double reach, const RunGeometry& g, bool& narrow) {
    double x0 = p[layer.Unit(hi)].x, x1 = x0, y0 = p[layer.Unit(hi)].y, y1 = y0;
    bool numbers = true;
    const auto add = [&](const CurvePoint& q) {
        numbers = numbers & (q.x == q.x) & (q.y == q.y);
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    };
    if (layer.units == nullptr) {
        // Consecutive units: their points and the one before, each once
        // (not twice, as unit by unit), two at a time, from the last down
        // (the pass walks the polygon backwards, so memory is read in one
        // descending stream). A sum turns to NaN or infinity with any
        // coordinate that is not a finite number (or with huge ones, which
        // are then not tested).
        const int first = std::max(layer.Unit(lo) - 1, 0);
        int i = layer.Unit(hi);
        double u0 = x0, u1 = x1, w0 = y0, w1 = y1;
        double sum = 0;
        for (; i - 1 >= first; i -= 2) {
            const CurvePoint& a = p[i];
            const CurvePoint& b = p[i - 1];
            sum += (a.x + a.y) + (b.x + b.y);
            x0 = std::min(x0, a.x);
            u0 = std::min(u0, b.x);
            x1 = std::max(x1, a.x);
            u1 = std::max(u1, b.x);
            y0 = std::min(y0, a.y);
            w0 = std::min(w0, b.y);
            y1 = std::max(y1, a.y);
            w1 = std::max(w1, b.y);
        }
        if (i >= first)
            add(p[i]);
        numbers = numbers && std::isfinite(sum);
        x0 = std::min(x0, u0);
        x1 = std::max(x1, u1);
        y0 = std::min(y0, w0);
        y1 = std::max(y1, w1);
    } else {
        for (int k = lo; k <= hi; ++k) {
            const int i = layer.Unit(k);
            add(p[i]);
            if (i >= 1)
                add(p[i - 1]);
        }
    }
    narrow = (x1 - x0) * g.ax <= kNarrowRun && (y1 - y0) * g.ay <= kNarrowRun;
    return numbers && pass.ExtentCovered(x0, x1, y0, y1, g, reach);
}

// ToPixel, inline for the coordinates that fit an int.
PixelPos CentrePixel(CurvePoint p) {
    const auto t = [](double v) {
        return v > -2147483648.0 && v < 2147483648.0 ? static_cast<int>(v) : TruncToInt(v);
    };
    return {t(p.x), t(p.y)};
}

// For units of a polyline with markers: how many units from unit `hi` down
// (to unit `lowest` at most) have their point and the point before it in
// the canvas pixel of unit hi's point, at or right of and below the origin
// (where that pixel is their circles' centre pixel), when that pixel has a
// circle later and the pixel's box widened by `reach` is covered. That is
// the run rule for those units (RunCovered, circles later), from a box that
// holds their extent. 0 when there are none. Kept out of the pass's loop,
// which the compiler then keeps as it was.
[[gnu::noinline]] int CoveredCell(Pass& pass, const CoverMask& centres, const CurvePoint* p, int hi,
                                  int lowest, double reach, const RunGeometry& g) {
    const CurvePoint& top = p[hi];
    if (!(top.x >= 0.0 && top.y >= 0.0 && top.x < kFar && top.y < kFar))
        return 0;
    const auto x0 = static_cast<double>(Floor(top.x));
    const auto y0 = static_cast<double>(Floor(top.y));
    const double x1 = x0 + 1.0, y1 = y0 + 1.0;
    const auto inside = [&](const CurvePoint& q) {
        return q.x >= x0 && q.x < x1 && q.y >= y0 && q.y < y1;
    };
    int j = hi;
    if (j >= 1 && !inside(p[j - 1]))
        return 0;
    const PixelPos c = CentrePixel(top);
    if (!centres.Test(c.x, c.y) || !pass.ExtentCovered(x0, x1, y0, y1, g, reach))
        return 0;
    for (; j >= lowest; --j)
        if (j >= 1 && !inside(p[j - 1]))
            break;
    return hi - j;
}

// The units of the current polygon looked at one by one.
struct CurrentUnit {
    CullWalk& w;
    const LayerUnits& layer;
    const CurvePoint* pts;
    float bw, bh; // the marker square's half-extents, as sent

    // What is left to draw of unit k, adding what it certainly lights.
    std::uint8_t Left(int k) {
        Pass& pass = w.pass;
        const PixelToGl& m = w.m;
        const int size = layer.Size();
        const int i = layer.Unit(k);
        const CurvePoint p = pts[i];
        // The next unit's point at the same coordinates draws its square,
        // circle or dot later, at the same vertices: the same pixels,
        // whatever its colour. A segment between two points at the same
        // coordinates lights nothing.
        const bool again =
            k + 1 < size && layer.Unit(k + 1) == i + 1 && SameCoordinates(p, pts[i + 1]);
        if (again && (i == 0 || SameCoordinates(pts[i - 1], p)))
            return 0;
        const float px = m.X(p.x), py = m.Y(p.y);
        std::uint8_t keep = 0;
        if (again) {
            // Only the segment into the point is left to test.
        } else if (w.list.markers) {
            // Drawn last of the unit: the circle, then the square. A circle
            // whose centre pixel comes again later is drawn again there.
            const PixelPos c = CentrePixel(p);
            const bool tracked = w.centres.Tracked(c.x, c.y);
            if (!tracked || !w.centres.Test(c.x, c.y)) {
                const std::uint32_t drawn = CircleLeft(pass, m, c, w.shape);
                if (drawn != 0) {
                    keep |= kPartCircle;
                    if (drawn != kWholeCircle)
                        w.out.circleSegments[static_cast<std::size_t>(k)] =
                            static_cast<std::uint16_t>(drawn);
                }
            }
            if (tracked)
                w.centres.Set(c.x, c.y);
            const WindowPoint low = pass.W(px - bw, py - bh);
            const WindowPoint high = pass.W(px + bw, py + bh);
            if (!pass.Rect(low.x, low.y, high.x, high.y))
                keep |= kPartSquare;
        } else if (!pass.Dot(pass.W(px, py))) {
            keep |= kPartDot;
        }
        if (i >= 1) {
            const CurvePoint q = pts[i - 1];
            if (!pass.Line(pass.W(m.X(q.x), m.Y(q.y)), pass.W(px, py)))
                keep |= kPartSegment;
        }
        return keep;
    }
};

// The previous polygon (segments and dots) and the preview (segments).
void CullPolyline(CullWalk& w, const LayerUnits& layer, std::vector<std::uint8_t>& parts,
                  bool previous) {
    Pass& pass = w.pass;
    const PixelToGl& m = w.m;
    const int size = layer.Size();
    const CurvePoint* p = previous ? w.list.previous : w.list.preview;
    // Runs found covered grow further, as a dense polygon lies under the
    // markers of the current one for long stretches.
    RunLength run(kMaxRun);
    for (int k = size - 1; k >= 0;) {
        const int lo = std::max(0, k - run.Get() + 1);
        bool narrow = true;
        if (k - lo + 1 == run.Get() &&
            RunCovered(pass, layer, p, lo, k, kLineReach, w.geometry, narrow)) {
            std::fill(parts.begin() + lo, parts.begin() + k + 1, std::uint8_t{0});
            k = lo - 1;
            run.Covered();
            continue;
        }
        if ((narrow || run.Get() > kRun) && run.Shrink())
            continue;
        for (; k >= lo; --k) {
            const int i = layer.Unit(k);
            const WindowPoint b = pass.W(m.X(p[i].x), m.Y(p[i].y));
            std::uint8_t keep = 0;
            // A dot at the same coordinates as the next unit's is drawn
            // again by it.
            const bool again =
                k + 1 < size && layer.Unit(k + 1) == i + 1 && SameCoordinates(p[i], p[i + 1]);
            if (previous && !again && !pass.Dot(b))
                keep |= kPartDot;
            if (!pass.Line(pass.W(m.X(p[i - 1].x), m.Y(p[i - 1].y)), b))
                keep |= kPartSegment;
            parts[static_cast<std::size_t>(k)] = keep;
        }
    }
}

} // namespace

// The current polygon: the segment into each point, then its marker (circle
// and square) or its dot.
void CullCurrentUnits(CullWalk& w, const LayerUnits& layer, std::vector<std::uint8_t>& parts) {
    const RunGeometry& geometry = w.geometry;
    const int size = layer.Size();
    const CurvePoint* pts = w.list.current;
    const bool markers = w.list.markers;
    if (markers)
        w.out.circleSegments.assign(static_cast<std::size_t>(size), 0);
    // A run of units whose squares and segments are covered and whose
    // circles come again later is left out whole.
    const double reach =
        markers ? std::max(kLineReach, std::max(geometry.ax, geometry.ay) + 0.5 + kSlack)
                : kLineReach;
    const auto circlesLater = [&](int lo, int hi) {
        for (int k = lo; k <= hi; ++k) {
            const PixelPos c = CentrePixel(pts[layer.Unit(k)]);
            if (!w.centres.Test(c.x, c.y))
                return false;
        }
        return true;
    };
    RunLength run(kRun);
    CurrentUnit unit{w, layer, pts, w.m.SquareHalfWidth(), w.m.SquareHalfHeight()};
    // With markers, consecutive units are first passed over a canvas pixel
    // at a time where they are covered (CoveredCell).
    const bool cells = markers && layer.units == nullptr;
    for (int k = size - 1; k >= 0;) {
        if (cells) {
            const int n =
                CoveredCell(w.pass, w.centres, pts, layer.first + k, layer.first, reach, geometry);
            if (n > 0) {
                std::fill(parts.begin() + (k - n + 1), parts.begin() + k + 1, std::uint8_t{0});
                k -= n;
                continue;
            }
        }
        const int lo = std::max(0, k - run.Get() + 1);
        bool narrow = true;
        if (k - lo + 1 == run.Get() &&
            RunCovered(w.pass, layer, pts, lo, k, reach, geometry, narrow) &&
            (!markers || circlesLater(lo, k))) {
            std::fill(parts.begin() + lo, parts.begin() + k + 1, std::uint8_t{0});
            k = lo - 1;
            run.Covered();
            continue;
        }
        if ((narrow || run.Get() > kRun) && run.Shrink())
            continue;
        for (; k >= lo; --k)
            parts[static_cast<std::size_t>(k)] = unit.Left(k);
    }
}

// The curvature comb: each tooth's line and the tip polyline.
void CullCombUnits(CullWalk& w, const LayerUnits& layer, std::vector<std::uint8_t>& parts) {
    Pass& pass = w.pass;
    const PixelToGl& m = w.m;
    const CombTooth* teeth = w.list.teeth;
    const int count = w.list.teethCount;
    const auto tip = [&](int t) { return pass.W(m.X(teeth[t].tipX), m.Y(teeth[t].tipY)); };
    for (int k = layer.Size() - 1; k >= 0; --k) {
        const int t = layer.Unit(k);
        std::uint8_t keep = 0;
        if (t == count) {
            if (!pass.Line(tip(count - 1), tip(0)))
                keep |= kPartTip;
        } else {
            if (t >= 1 && !pass.Line(tip(t - 1), tip(t)))
                keep |= kPartTip;
            if (teeth[t].line && !pass.Line(pass.W(m.X(teeth[t].LineX0()), m.Y(teeth[t].LineY0())),
                                            pass.W(m.X(teeth[t].LineX1()), m.Y(teeth[t].LineY1()))))
                keep |= kPartSegment;
        }
        parts[static_cast<std::size_t>(k)] = keep;
    }
}

void CullPreviousUnits(CullWalk& w, const LayerUnits& layer, std::vector<std::uint8_t>& parts) {
    CullPolyline(w, layer, parts, true);
}

void CullPreviewUnits(CullWalk& w, const LayerUnits& layer, std::vector<std::uint8_t>& parts) {
    CullPolyline(w, layer, parts, false);
}
