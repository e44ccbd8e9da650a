// SPDX-License-Identifier: MIT
// The export of a polygon whose points lie far beyond the page: a closed
// polygon of 500,000 points near +-2.1e9, zoomed 4096 times about (0, 0) on
// the 500 x 400 canvas. Each iteration paints it with OpenGL offscreen and
// exports it as a PNG at 4 pixels per unit and as a PDF, side by side; the
// ratios are each export's time over twice the paint's plus a second (at
// most 1 where an export costs in proportion to the points and the page).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

#include "app/commands/EditorSession.h"
#include "editor/CQuorvView.h"
#include "editor/ViewMap.h"
#include "render/GlApi.h"
#include "render/RendererFactory.h"
#include "render/SceneExport.h"
#include "render/offscreen/OffscreenGl.h"
#include "tests/support/NullHost.h"

namespace {

constexpr int kWidth = 500;
constexpr int kHeight = 400;
constexpr int kPoints = 500'000;

double Seconds(auto&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_FarPolygonExportAgainstPaint(benchmark::State& state) {
    std::unique_ptr<OffscreenGl> context;
    if (const Outcome made = OffscreenGl::Create(context); !made.ok) {
        state.SkipWithError(made.reason.c_str());
        return;
    }
    NullHost host;
    EditorSession session(host);
    CQuorvView& view = session.view;
    Workspace& ws = view.Model();
    std::mt19937 rng(41);
    std::uniform_real_distribution<double> near(-1e7, 1e7);
    for (int i = 0; i + 1 < kPoints; ++i)
        ws.m_points[i] = {(i % 2 ? 2.1e9 : -2.1e9) + near(rng),
                          ((i / 2) % 2 ? 2.1e9 : -2.1e9) + near(rng), false};
    ws.m_points[kPoints - 1] = ws.m_points[0];
    ws.m_nPoints = kPoints;
    view.State().m_bShowGrid = false;
    const std::unique_ptr<GlApi> gl = MakeRenderer(RendererKind::Batched);
    if (!context->Render(view, kWidth, kHeight, *gl)) {
        state.SkipWithError("cannot paint");
        return;
    }
    view.SetViewMap(ZoomedAbout(ViewMap{}, 4096, 0, 0));
    const std::string dir = std::filesystem::temp_directory_path() / "quorv-export-bench";
    std::filesystem::create_directories(dir);
    double paint = 0, png = 0, pdf = 0;
    for (auto _ : state) {
        paint +=
            Seconds([&] { benchmark::DoNotOptimize(context->Render(view, kWidth, kHeight, *gl)); });
        ExportOptions options;
        options.pngScale = 4;
        png += Seconds([&] {
            benchmark::DoNotOptimize(ExportView(session.Scene(), dir + "/far.png", options));
        });
        pdf += Seconds(
            [&] { benchmark::DoNotOptimize(ExportView(session.Scene(), dir + "/far.pdf")); });
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["paint_s"] = paint / n;
    state.counters["png_ratio"] = (png / n) / (2 * paint / n + 1.0);
    state.counters["pdf_ratio"] = (pdf / n) / (2 * paint / n + 1.0);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FarPolygonExportAgainstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
