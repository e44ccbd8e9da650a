// SPDX-License-Identifier: MIT
// Paints under zoom, offscreen on the real GL: a 1,000,000-point walk shown
// at 400 % about a point of the curve against the same walk at 100 %, the
// two paints timed side by side in each iteration (`ratio` is the zoomed
// time over the unzoomed one: what lies off the canvas is cut before it
// costs); and the drag steps of a retained frame at 400 %, which stay
// partial (`partial` is their share, `ratio` a step's time over a full
// zoomed paint); and long segments between points spread far over the
// plane at 4096 %, where the segments that may show reach hundreds of
// millions of screen pixels off the canvas.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

#include "app/commands/EditorSession.h"
#include "editor/CQuorvView.h"
#include "render/BatchedGl.h"
#include "render/ImmediateGl.h"
#include "render/RetainedCanvas.h"
#include "render/Scene.h"
#include "render/offscreen/OffscreenGl.h"
#include "tests/render/Scenes.h"
#include "tests/support/NullHost.h"

namespace {

constexpr int kWidth = 500;
constexpr int kHeight = 475;
constexpr double kZoom = 4.0;

OffscreenGl* Context() {
    static std::unique_ptr<OffscreenGl> gl = [] {
        std::unique_ptr<OffscreenGl> g;
        if (const Outcome made = OffscreenGl::Create(g); !made.ok)
            std::fprintf(stderr, "no offscreen GL: %s\n", made.reason.c_str());
        return g;
    }();
    return gl.get();
}

// The walk of a million points over the canvas, made once.
EditorSession& Walk() {
    static NullHost host;
    static std::unique_ptr<EditorSession> session = [] {
        auto s = std::make_unique<EditorSession>(host);
        FillRandomWalk(s->view.Model().m_points.get(), kMaxPoints, kWidth, kHeight, 11);
        s->view.Model().m_nPoints = kMaxPoints;
        s->view.Model().m_nPrevPoints = 0;
        return s;
    }();
    return *session;
}

// 400 % about the walk's middle point, which stays where it is on the canvas.
ViewMap Zoomed(const CQuorvView& view) {
    const CurvePoint c = view.Model().m_points[kMaxPoints / 2];
    return ZoomedAbout(ViewMap{}, kZoom, c.x, c.y);
}

std::unique_ptr<GlApi> Backend(bool batched) {
    if (!batched)
        return std::make_unique<ImmediateGl>();
    auto gl = std::make_unique<BatchedGl>();
    gl->SetCulling(CullMode::On);
    return gl;
}

// Arguments: back-end (0 immediate, 1 batched and culled), markers (0, 1).
void BM_ZoomedPaintAgainstActualSize(benchmark::State& state) {
    OffscreenGl* ctx = Context();
    if (!ctx || !ctx->Bind(kWidth, kHeight)) {
        state.SkipWithError("no offscreen GL framebuffer");
        return;
    }
    EditorSession& session = Walk();
    CQuorvView& view = session.view;
    view.State().m_bShowMarkers = state.range(1) != 0;
    const auto gl = Backend(state.range(0) != 0);
    OnSize(*gl, view, kWidth, kHeight);
    const ViewMap zoomed = Zoomed(view);
    using Clock = std::chrono::steady_clock;
    Clock::duration actual{}, zoom{};
    for (auto _ : state) {
        view.SetViewMap({});
        const Clock::time_point t0 = Clock::now();
        OnDraw(*gl, session.Scene());
        ctx->Finish();
        const Clock::time_point t1 = Clock::now();
        view.SetViewMap(zoomed);
        const Clock::time_point t2 = Clock::now();
        OnDraw(*gl, session.Scene());
        ctx->Finish();
        const Clock::time_point t3 = Clock::now();
        actual += t1 - t0;
        zoom += t3 - t2;
    }
    view.SetViewMap({});
    ctx->Release();
    const double n = static_cast<double>(state.iterations());
    const double actualMs = std::chrono::duration<double, std::milli>(actual).count();
    const double zoomMs = std::chrono::duration<double, std::milli>(zoom).count();
    state.counters["ms_100"] = actualMs / n;
    state.counters["ms_400"] = zoomMs / n;
    state.counters["ratio"] = zoomMs / actualMs;
}

BENCHMARK(BM_ZoomedPaintAgainstActualSize)
    ->ArgNames({"batched", "markers"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A drag of the middle point at 400 % in a retained frame: each iteration
// one mouse move and its frame. Arguments: back-end (0 immediate, 1 batched).
void BM_ZoomedDragStep(benchmark::State& state) {
    OffscreenGl* ctx = Context();
    if (!ctx || !ctx->Bind(kWidth, kHeight)) {
        state.SkipWithError("no offscreen GL framebuffer");
        return;
    }
    EditorSession& session = Walk();
    CQuorvView& view = session.view;
    view.State().m_bShowMarkers = true;
    const auto gl = Backend(state.range(0) != 0);
    OnSize(*gl, view, kWidth, kHeight);
    const ViewMap zoomed = Zoomed(view);
    {
        RetainedCanvas canvas(view, session.sides);
        view.SetViewMap(zoomed);
        // A full frame to start from, timed for the ratio.
        using Clock = std::chrono::steady_clock;
        const Clock::time_point f0 = Clock::now();
        canvas.Draw(*gl);
        ctx->Finish();
        const double fullMs = std::chrono::duration<double, std::milli>(Clock::now() - f0).count();
        const int k = kMaxPoints / 2;
        const CurvePoint start = view.Model().m_points[k];
        const PixelPos at = ToPixel(zoomed.ToScreen(start));
        view.OnLButtonDown(0, {at.x, at.y});
        int step = 0;
        Clock::duration steps{};
        for (auto _ : state) {
            // Back and forth by a few screen pixels around the point.
            const int dx = (step++ % 8) - 4;
            const Clock::time_point t0 = Clock::now();
            view.OnMouseMove(0, {at.x + dx, at.y + dx / 2});
            canvas.Draw(*gl);
            ctx->Finish();
            steps += Clock::now() - t0;
        }
        view.OnLButtonUp(0, {at.x, at.y});
        canvas.Draw(*gl);
        const double stepMs = std::chrono::duration<double, std::milli>(steps).count() /
                              static_cast<double>(state.iterations());
        state.counters["partial"] =
            static_cast<double>(canvas.PartialFrames()) /
            static_cast<double>(canvas.PartialFrames() + canvas.FullFrames());
        state.counters["step_ms"] = stepMs;
        state.counters["full_ms"] = fullMs;
        state.counters["ratio"] = stepMs / fullMs;
        // Put the point back for the next run.
        view.Model().m_points[k] = start;
    }
    view.SetViewMap({});
    ctx->Release();
}

BENCHMARK(BM_ZoomedDragStep)
    ->ArgNames({"batched"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Points spread uniformly within 50,000 canvas pixels of the canvas's
// middle, zoomed 4096 times about the middle of a segment of the polygon's
// middle, put at the canvas's middle: a tenth of the segments have extents
// that meet the canvas and are drawn, their ends some 1e8 screen pixels off
// it. Arguments: back-end (0 immediate, 1 batched and culled, 2 batched
// unculled), points.
void BM_FarLinesAtDeepestZoom(benchmark::State& state) {
    OffscreenGl* ctx = Context();
    if (!ctx || !ctx->Bind(kWidth, kHeight)) {
        state.SkipWithError("no offscreen GL framebuffer");
        return;
    }
    static NullHost host;
    static std::unique_ptr<EditorSession> session = std::make_unique<EditorSession>(host);
    CQuorvView& view = session->view;
    const int n = static_cast<int>(state.range(1));
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> d(-50'000.0, 50'000.0);
    for (int i = 0; i < n; ++i)
        view.Model().m_points[i] = {kWidth / 2.0 + d(rng), kHeight / 2.0 + d(rng), false};
    view.Model().m_nPoints = n;
    view.Model().m_nPrevPoints = 0;
    view.State().m_bShowMarkers = true;
    std::unique_ptr<GlApi> gl;
    if (state.range(0) == 2) {
        auto unculled = std::make_unique<BatchedGl>();
        unculled->SetCulling(CullMode::Off);
        gl = std::move(unculled);
    } else {
        gl = Backend(state.range(0) != 0);
    }
    OnSize(*gl, view, kWidth, kHeight);
    const CurvePoint a = view.Model().m_points[n / 2 - 1], b = view.Model().m_points[n / 2];
    const double zoom = 4096.0;
    view.SetViewMap(
        {zoom, kWidth / 2.0 - zoom * (a.x + b.x) / 2, kHeight / 2.0 - zoom * (a.y + b.y) / 2});
    OnDraw(*gl, session->Scene());
    ctx->Finish();
    for (auto _ : state) {
        OnDraw(*gl, session->Scene());
        ctx->Finish();
    }
    view.SetViewMap({});
    ctx->Release();
}

BENCHMARK(BM_FarLinesAtDeepestZoom)
    ->ArgNames({"batched", "points"})
    ->ArgsProduct({{0, 1, 2}, {1000, 100'000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
