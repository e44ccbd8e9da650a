// SPDX-License-Identifier: MIT
// A view that draws retained frames finds the point or segment a click hits
// through its tile index; one that does not looks at every point. Driven by
// the same seeded clicks, the two must keep the same polygon, bit for bit:
// dense clusters, points on and off the canvas, clicks near its edges and
// beyond, and points without a position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <string>

#include "app/commands/EditorSession.h"
#include "editor/CQuorvView.h"
#include "render/RetainedCanvas.h"
#include "render/Scene.h"
#include "support/NullHost.h"
#include "support/RecordingGl.h"
#include "support/SamePolygon.h"

namespace {

constexpr int kW = 120, kH = 90;

// Draws every repaint as a retained frame (the calls are dropped).
class IndexedHost : public NullHost {
  public:
    RetainedCanvas* canvas = nullptr;
    RecordingGl gl;
    void RedrawWindow() override {
        canvas->Draw(gl);
        gl.calls.clear();
    }
};

// A view drawn through a retained canvas, whose index answers its searches,
// beside one without, on the same kW x kH canvas.
struct Pair {
    IndexedHost indexedHost;
    NullHost plainHost;
    EditorSession session{indexedHost};
    CQuorvView& indexed = session.view;
    CQuorvView plain{plainHost};
    RetainedCanvas canvas{indexed, session.sides};

    Pair() {
        indexedHost.canvas = &canvas;
        OnSize(indexedHost.gl, indexed, kW, kH);
        plain.State().m_halfWidth = kW * 0.5f;
        plain.State().m_halfHeight = kH * 0.5f;
    }
};

Poly PolygonOf(const CQuorvView& v) {
    return Poly(v.Model().m_points.get(), v.Model().m_points.get() + v.Model().m_nPoints);
}

// Points clustered around a few centres, some beyond the canvas's edges.
void FillClusters(CurvePoint* out, int n, std::mt19937& rng) {
    std::uniform_real_distribution<double> cx(-40.0, kW + 40.0), cy(-40.0, kH + 40.0);
    std::normal_distribution<double> spread(0.0, 4.0);
    double x = cx(rng), y = cy(rng);
    for (int i = 0; i < n; ++i) {
        if (i % 15 == 0) {
            x = cx(rng);
            y = cy(rng);
        }
        out[i] = {x + spread(rng), y + spread(rng), false};
    }
}

TEST(IndexedPick, SameEditsAsTheSearchOfEveryPoint) {
    long long clicks = 0, changed = 0;
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        std::mt19937 rng(seed);
        Pair pair;
        CQuorvView& indexed = pair.indexed;
        CQuorvView& plain = pair.plain;
        const int n = 40 + static_cast<int>(seed) * 20;
        FillClusters(indexed.Model().m_points.get(), n, rng);
        if (seed % 3 == 0) {
            indexed.Model().m_points[5] = {std::numeric_limits<double>::quiet_NaN(), 30.0, false};
            indexed.Model().m_points[9] = {std::numeric_limits<double>::infinity(), 40.0, false};
        }
        indexed.Model().m_nPoints = n;
        for (int i = 0; i < n; ++i)
            plain.Model().m_points[static_cast<std::size_t>(i)] =
                indexed.Model().m_points[static_cast<std::size_t>(i)];
        plain.Model().m_nPoints = n;
        indexed.State().m_bShowMarkers = plain.State().m_bShowMarkers = seed % 2 == 0;
        indexed.Repaint(); // the first frame, whole
        // The index is built by the first partial frame, after an edit.
        indexed.OnRButtonUp(0, {-100, -100});
        plain.OnRButtonUp(0, {-100, -100});

        std::uniform_int_distribution<int> any(0, 99);
        std::uniform_int_distribution<int> px(-25, kW + 24), py(-25, kH + 24);
        for (int step = 0; step < 300; ++step) {
            const int roll = any(rng);
            // Near an existing point half of the time, anywhere otherwise.
            CPoint at{px(rng), py(rng)};
            if (roll % 2 == 0 && indexed.Model().m_nPoints > 0) {
                const CurvePoint p = indexed.Model().m_points[static_cast<std::size_t>(
                    std::uniform_int_distribution<int>(0, indexed.Model().m_nPoints - 1)(rng))];
                if (std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) < 1e6 &&
                    std::abs(p.y) < 1e6)
                    at = {static_cast<int>(p.x) + any(rng) % 7 - 3,
                          static_cast<int>(p.y) + any(rng) % 7 - 3};
            }
            const Poly before = PolygonOf(plain);
            for (CQuorvView* v : {&indexed, &plain}) {
                if (roll < 45) {
                    v->State().m_bRightAdds = roll < 30;
                    v->OnRButtonUp(0, at);
                } else if (roll < 90) {
                    // A drag of two steps, released where it may snap.
                    v->State().m_bLeftMoves = true;
                    v->OnLButtonDown(0, at);
                    v->OnMouseMove(0, {at.x + 4, at.y - 3});
                    v->OnMouseMove(0, {at.x + 9, at.y + 2});
                    v->OnLButtonUp(0, {at.x + 9, at.y + 2});
                } else {
                    v->State().m_bLeftMoves = false;
                    v->OnLButtonDown(0, at);
                }
            }
            ++clicks;
            changed += !SamePolygon(PolygonOf(plain), before);
            ASSERT_TRUE(SamePolygon(PolygonOf(indexed), PolygonOf(plain)))
                << "seed " << seed << " step " << step << " roll " << roll << " at (" << at.x
                << ", " << at.y << ")";
        }
        // The index answered: the frames after the first edits were partial.
        EXPECT_GT(pair.canvas.PartialFrames(), 100) << "seed " << seed;
    }
    // Most clicks hit something, or the searches were hardly compared.
    EXPECT_GT(changed, clicks / 2);
}

// Clicks within the pick reach of the limits of int, with the index live:
// their square lies beyond anything the index lists, so the searches look at
// every point, and find what the search of every point finds, a point put
// there included.
TEST(IndexedPick, ClicksAtTheLimitsOfInt) {
    constexpr int kHigh = std::numeric_limits<int>::max() - 3;
    constexpr int kLow = std::numeric_limits<int>::min() + 3;
    constexpr int kReach = 16; // the searches' reach
    const CPoint clicks[] = {{kHigh, 40}, {kLow, 40},    {60, kHigh},
                             {60, kLow},  {kHigh, kLow}, {kLow, kHigh}};
    // Short segments: a drag step damages a small box, drawn partially.
    const CurvePoint start[] = {
        {10, 10, false}, {20, 14, false}, {30, 20, false}, {40, 24, false}, {50, 30, false}};
    for (const CPoint at : clicks) {
        const std::string where = "at (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ")";
        // A click two pixels from `at`, towards zero.
        const CPoint beside{at.x + (at.x > 0 ? -2 : 2), at.y + (at.y > 0 ? -2 : 2)};
        Pair pair;
        for (CQuorvView* v : {&pair.indexed, &pair.plain}) {
            std::copy(std::begin(start), std::end(start), v->Model().m_points.get());
            v->Model().m_nPoints = 5;
        }
        pair.indexed.Repaint(); // the first frame, whole
        const auto both = [&pair](auto&& edit) {
            edit(pair.indexed);
            edit(pair.plain);
        };
        const auto expectSame = [&pair, &where](const char* step) {
            EXPECT_TRUE(SamePolygon(PolygonOf(pair.indexed), PolygonOf(pair.plain)))
                << where << ", " << step;
        };
        // A drag step builds the index.
        both([](CQuorvView& v) {
            v.OnLButtonDown(0, {50, 30});
            v.OnMouseMove(0, {52, 32});
            v.OnLButtonUp(0, {52, 32});
        });
        ASSERT_NE(pair.canvas.UnitsNear(pair.indexed, 52, 32, kReach), nullptr) << where;
        EXPECT_EQ(pair.canvas.UnitsNear(pair.indexed, at.x, at.y, kReach), nullptr) << where;
        EXPECT_EQ(pair.indexed.FindNearestPoint(at.x, at.y), -1) << where;

        // No point or segment there: the click adds a point at the end.
        both([at](CQuorvView& v) { v.OnRButtonUp(0, at); });
        ASSERT_EQ(pair.indexed.Model().m_nPoints, 6) << where;
        expectSame("add");
        for (const CPoint p : {at, beside}) {
            EXPECT_EQ(pair.indexed.FindNearestPoint(p.x, p.y), 5) << where;
            EXPECT_EQ(pair.plain.FindNearestPoint(p.x, p.y), 5) << where;
        }
        // The index still answers on the canvas.
        EXPECT_NE(pair.canvas.UnitsNear(pair.indexed, 52, 32, kReach), nullptr) << where;

        // Point 1 dragged out there snaps onto point 5.
        both([beside](CQuorvView& v) {
            v.OnLButtonDown(0, {20, 14});
            v.OnMouseMove(0, beside);
            v.OnLButtonUp(0, beside);
        });
        EXPECT_TRUE(PointsEqual(pair.indexed.Model().m_points[1], pair.indexed.Model().m_points[5]))
            << where;
        expectSame("drag");
        // A static mark, then a delete: both take the lower of the two.
        both([at](CQuorvView& v) {
            v.State().m_bLeftMoves = false;
            v.OnLButtonDown(0, at);
        });
        EXPECT_TRUE(pair.indexed.Model().m_points[1].bStatic) << where;
        expectSame("static");
        both([beside](CQuorvView& v) {
            v.State().m_bRightAdds = false;
            v.OnRButtonUp(0, beside);
        });
        EXPECT_EQ(pair.indexed.Model().m_nPoints, 5) << where;
        EXPECT_FALSE(pair.indexed.Model().m_points[1].bStatic) << where;
        expectSame("delete");
    }
}

} // namespace
