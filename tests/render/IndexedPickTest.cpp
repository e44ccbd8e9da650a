// SPDX-License-Identifier: MIT
// A view that draws retained frames finds the point or segment a click hits
// through its tile index; one that does not looks at every point. Driven by
// the same seeded clicks, the two must keep the same polygon, bit for bit:
// dense clusters, points on and off the canvas, clicks near its edges and
// beyond, and points without a position.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "editor/CQuorvView.h"
#include "support/NullHost.h"
#include "support/RecordingGl.h"
#include "support/SamePolygon.h"

namespace {

constexpr int kW = 120, kH = 90;

// Draws every repaint as a retained frame (the calls are dropped).
class IndexedHost : public NullHost {
  public:
    CQuorvView* view = nullptr;
    RecordingGl gl;
    bool kept = false;
    void RedrawWindow() override {
        if (!kept)
            view->OnSize(gl, kW, kH);
        view->DrawRetained(gl, kept);
        kept = true;
        gl.calls.clear();
    }
};

Poly PolygonOf(const CQuorvView& v) {
    return Poly(v.m_points.get(), v.m_points.get() + v.m_nPoints);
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
        IndexedHost indexedHost;
        NullHost plainHost;
        CQuorvView indexed(indexedHost), plain(plainHost);
        indexedHost.view = &indexed;
        plain.m_halfWidth = kW * 0.5f;
        plain.m_halfHeight = kH * 0.5f;
        const int n = 40 + static_cast<int>(seed) * 20;
        FillClusters(indexed.m_points.get(), n, rng);
        if (seed % 3 == 0) {
            indexed.m_points[5] = {std::numeric_limits<double>::quiet_NaN(), 30.0, false};
            indexed.m_points[9] = {std::numeric_limits<double>::infinity(), 40.0, false};
        }
        indexed.m_nPoints = n;
        for (int i = 0; i < n; ++i)
            plain.m_points[static_cast<std::size_t>(i)] =
                indexed.m_points[static_cast<std::size_t>(i)];
        plain.m_nPoints = n;
        indexed.m_bShowMarkers = plain.m_bShowMarkers = seed % 2 == 0;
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
            if (roll % 2 == 0 && indexed.m_nPoints > 0) {
                const CurvePoint p = indexed.m_points[static_cast<std::size_t>(
                    std::uniform_int_distribution<int>(0, indexed.m_nPoints - 1)(rng))];
                if (std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) < 1e6 &&
                    std::abs(p.y) < 1e6)
                    at = {static_cast<int>(p.x) + any(rng) % 7 - 3,
                          static_cast<int>(p.y) + any(rng) % 7 - 3};
            }
            const Poly before = PolygonOf(plain);
            for (CQuorvView* v : {&indexed, &plain}) {
                if (roll < 45) {
                    v->m_bRightAdds = roll < 30;
                    v->OnRButtonUp(0, at);
                } else if (roll < 90) {
                    // A drag of two steps, released where it may snap.
                    v->m_bLeftMoves = true;
                    v->OnLButtonDown(0, at);
                    v->OnMouseMove(0, {at.x + 4, at.y - 3});
                    v->OnMouseMove(0, {at.x + 9, at.y + 2});
                    v->OnLButtonUp(0, {at.x + 9, at.y + 2});
                } else {
                    v->m_bLeftMoves = false;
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
        EXPECT_GT(indexed.PartialFrames(), 100) << "seed " << seed;
    }
    // Most clicks hit something, or the searches were hardly compared.
    EXPECT_GT(changed, clicks / 2);
}

} // namespace
