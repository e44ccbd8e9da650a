// SPDX-License-Identifier: MIT
// The preview during a drag: one drag step of one point and the preview
// computed again, as every paint of a drag does, for "sp4" beside family
// members, on closed polygons of several sizes, four levels deep. Both
// bring their kept levels up to date only where they read the moved point;
// read the rows side by side (lr degree 3 is "sp4"'s own arithmetic).
#include <benchmark/benchmark.h>

#include <cmath>

#include "app/commands/EditorSession.h"
#include "refine/SchemeFamilies.h"
#include "render/Preview.h"
#include "tests/support/NullHost.h"

namespace {

enum Member : int { Sp4 = 0, Lr3 = 1, FourPoint = 2, Lr5 = 3 };

void SetUp(EditorSession& s, int member) {
    SchemeParameters p;
    switch (member) {
    case Sp4:
        SetPreview(s.view, s.sides, SCHEME_SP4, kDefaultPreviewLevels);
        return;
    case Lr3:
        p.degree = 3;
        SetFamilyPreview(s.view, s.sides, Family::LaneRiesenfeld, p, kDefaultPreviewLevels);
        return;
    case FourPoint:
        p.w = 0.1;
        SetFamilyPreview(s.view, s.sides, Family::FourPoint, p, kDefaultPreviewLevels);
        return;
    default:
        p.degree = 5;
        SetFamilyPreview(s.view, s.sides, Family::LaneRiesenfeld, p, kDefaultPreviewLevels);
        return;
    }
}

void BM_PreviewDuringDrag(benchmark::State& state) {
    const int member = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    NullHost host;
    EditorSession session(host);
    Workspace& ws = session.view.Model();
    for (int i = 0; i < n; ++i) {
        const double t = 2 * 3.141592653589793 * i / n;
        ws.Edits().AppendPoint(
            {std::round(400 + 300 * std::cos(t)), std::round(400 + 300 * std::sin(t)), false});
    }
    ws.Edits().AppendPoint(ws.m_points[0]);
    SetUp(session, member);
    benchmark::DoNotOptimize(ComputePreview(session.Scene()).count);
    const int dragged = n / 3;
    const CurvePoint home = ws.m_points[dragged];
    int step = 0;
    for (auto _ : state) {
        ++step;
        ws.Edits().MoveDragged(dragged, home.x + (step % 7), home.y - (step % 5));
        const PreviewResult r = ComputePreview(session.Scene());
        benchmark::DoNotOptimize(r.points);
    }
    ws.Edits().EndDrag();
    state.counters["preview_points"] = ComputePreview(session.Scene()).count;
}

void Args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"member", "n"});
    for (int n : {200, 5'000, 50'000})
        for (int m : {Sp4, Lr3, FourPoint, Lr5})
            b->Args({m, n});
}

} // namespace

BENCHMARK(BM_PreviewDuringDrag)->Apply(Args);
BENCHMARK_MAIN();
