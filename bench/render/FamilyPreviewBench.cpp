// SPDX-License-Identifier: MIT
// The preview during a drag: one drag step of one point and the preview
// computed again, as every paint of a drag does, for "sp4" beside family
// members (bench/render/PreviewMembers.h: member 0 sp4, 1 lr degree 3, 2
// fourpoint w=0.1, 3 lr degree 5, 4 the dual four-point mask), on closed
// polygons of several sizes, four levels deep. Each brings its kept levels
// up to date only where they read the moved point; read the rows side by
// side, each family row against the sp4 row of the same n.
#include <benchmark/benchmark.h>

#include <cmath>

#include "app/commands/EditorSession.h"
#include "bench/render/PreviewMembers.h"
#include "refine/SchemeFamilies.h"
#include "render/Preview.h"
#include "tests/support/NullHost.h"

namespace {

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
    bench::ShowPreviewMember(session.view, session.sides, member);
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
        for (int m = 0; m < bench::kPreviewMembers; ++m)
            b->Args({m, n});
}

} // namespace

BENCHMARK(BM_PreviewDuringDrag)->Apply(Args);
BENCHMARK_MAIN();
