// SPDX-License-Identifier: MIT
// One paint of the scene offscreen on the real GL, immediate against batched,
// at 1,000, 100,000 and 1,000,000 points, markers on and off: a random walk
// with fractional steps and 5% static points, a dense circle, and points
// spread at random over the canvas (long segments). glFinish ends every
// paint, so the time is the driver's whole work.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/commands/EditorSession.h"
#include "editor/CQuorvView.h"
#include "refine/RefineStep.h"
#include "render/BatchedGl.h"
#include "render/ImmediateGl.h"
#include "render/Preview.h"
#include "render/Scene.h"
#include "render/offscreen/OffscreenGl.h"
#include "tests/render/Scenes.h"
#include "tests/support/NullHost.h"

namespace {

constexpr int kWidth = 500;
constexpr int kHeight = 475;

OffscreenGl* Context() {
    static std::unique_ptr<OffscreenGl> gl = [] {
        std::unique_ptr<OffscreenGl> g;
        if (const Outcome made = OffscreenGl::Create(g); !made.ok)
            std::fprintf(stderr, "no offscreen GL: %s\n", made.reason.c_str());
        return g;
    }();
    return gl.get();
}

// Back-ends of the paint benchmarks: culled as "auto" chooses, or on every
// frame whatever the renderer (for a GL that draws nothing, GALLIUM_NOOP,
// which stands in for a GPU: the paint's own CPU cost).
constexpr int kImmediate = 0, kCulled = 1, kUnculled = 2, kAlwaysCulled = 3, kCulledAsOnAGpu = 4;

// One timed paint, ended with glFinish. Out of line, so that a profiler can
// count the timed paints alone (valgrind's --toggle-collect='*TimedPaint*').
[[gnu::noinline]] void TimedPaint(OffscreenGl& ctx, GlApi& gl, EditorSession& session) {
    OnDraw(gl, session.Scene());
    ctx.Finish();
}

// Paints the view on a kWidth x kHeight framebuffer in every iteration,
// each paint ended with glFinish; false (and the benchmark skipped) without
// a framebuffer.
bool TimePaints(benchmark::State& state, OffscreenGl& ctx, EditorSession& session, int backEnd) {
    CQuorvView& view = session.view;
    ImmediateGl immediate;
    BatchedGl batched;
    // Culled: as the editor chooses on a software renderer.
    batched.SetCulling(backEnd == kCulled || backEnd == kCulledAsOnAGpu ? CullMode::Auto
                       : backEnd == kAlwaysCulled                       ? CullMode::On
                                                                        : CullMode::Off);
    if (backEnd == kCulledAsOnAGpu)
        batched.AssumeRenderer(false);
    GlApi& gl = backEnd == kImmediate ? static_cast<GlApi&>(immediate) : batched;
    if (!ctx.Bind(kWidth, kHeight)) {
        state.SkipWithError("no framebuffer");
        return false;
    }
    OnSize(gl, view, kWidth, kHeight);
    // A first paint untimed: "auto" calibrates at its first clear, once in
    // the editor's life.
    OnDraw(gl, session.Scene());
    ctx.Finish();
    for (auto _ : state)
        TimedPaint(ctx, gl, session);
    ctx.Release();
    return true;
}

// The benchmarks' polygons: scene 0 a random walk, 1 a dense circle, 2
// random points, of n points, with no previous polygon.
void FillScene(CQuorvView& view, long long scene, int n) {
    CurvePoint* p = view.Model().m_points.get();
    if (scene == 0)
        FillRandomWalk(p, n, kWidth, kHeight, 11);
    else if (scene == 1)
        FillDenseCircle(p, n, kWidth * 0.5, kHeight * 0.5, 200.0);
    else
        FillRandomPoints(p, n, kWidth, kHeight, 13);
    view.Model().m_nPoints = n;
    view.Model().m_nPrevPoints = 0;
}

// What the culling leaves in of the view's paint, as counters.
void CountDrawn(benchmark::State& state, EditorSession& session) {
    // On the viewport the batched back-end culls in, its vertices shifted.
    SceneList list;
    const SideViewFrame views = ComputeSideViews(session.Scene());
    ListWholeScene(session.Scene(), &views, list);
    CoverCuller culler;
    SceneParts parts;
    culler.Run(list, CullViewport{0, 0, kWidth, kHeight, kVertexShift, -kVertexShift}, parts);
    const CoverCuller::Drawn d = CoverCuller::Count(list, parts);
    state.counters["squares"] = static_cast<double>(d.squares);
    state.counters["circles"] = static_cast<double>(d.circles);
    state.counters["dots"] = static_cast<double>(d.dots);
    state.counters["segments"] = static_cast<double>(d.segments);
}

// Arguments: scene (0 walk, 1 circle, 2 random points), back-end (0 immediate,
// 1 batched and culled as "auto" chooses, 2 batched without culling, 3
// batched and culled on every frame, 4 culled as "auto" chooses on a GL that
// rasterises in hardware), points, markers (0 off, 1 on).
void BM_Paint(benchmark::State& state) {
    OffscreenGl* ctx = Context();
    if (!ctx) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    static NullHost host;
    static std::unique_ptr<EditorSession> session = std::make_unique<EditorSession>(host);
    CQuorvView* const view = &session->view;
    const int scene = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(2));
    FillScene(*view, scene, n);
    view->State().m_bShowMarkers = state.range(3) != 0;

    const int backEnd = static_cast<int>(state.range(1));
    if (!TimePaints(state, *ctx, *session, backEnd))
        return;
    if (backEnd == kCulled || backEnd == kAlwaysCulled || backEnd == kCulledAsOnAGpu)
        CountDrawn(state, *session);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["maxRSS_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Paint)
    ->ArgNames({"scene", "batched", "points", "markers"})
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3, 4}, {1000, 10'000, 100'000, 1'000'000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A full paint after "sp3 Reverse" at 1,000,000 points, with the previous
// (grey) polygon shown or hidden. Arguments: scene (0 walk, 1 circle),
// previous (0 hidden, 1 shown), back-end (0 immediate, 1 batched and culled).
// The same primitives as the scene's paint, drawn by a plain vertex-array
// program: recorded once, then each paint three glDrawArrays calls (squares,
// lines, points) without depth levels, in an order of its own (so not the
// same picture): what drawing them costs the GL at the least, to hold the
// unculled batched paint against.
class PlainArrays : public GlApi {
  public:
    struct Vertex {
        float x, y, r, g, b;
    };
    std::vector<Vertex> quads, lines, points;
    void Clear(unsigned) override {}
    void Color3f(float r, float g, float b) override {
        m_r = r;
        m_g = g;
        m_b = b;
    }
    void Begin(unsigned mode) override { m_mode = mode; }
    void End() override {}
    void Vertex2f(float x, float y) override {
        (m_mode == kGlLines ? lines : points).push_back({x, y, m_r, m_g, m_b});
    }
    void Rectf(float x1, float y1, float x2, float y2) override {
        for (const auto& [x, y] : {std::pair{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}})
            quads.push_back({x, y, m_r, m_g, m_b});
    }
    void Flush() override {}
    void Viewport(int, int, int, int) override {}
    void LoadIdentity() override {}
    void Scissor(int, int, int, int) override {}
    void Enable(unsigned) override {}
    void Disable(unsigned) override {}
    void Draw() const {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        const auto draw = [](GLenum mode, const std::vector<Vertex>& v) {
            if (v.empty())
                return;
            glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &v[0].x);
            glColorPointer(3, GL_FLOAT, sizeof(Vertex), &v[0].r);
            glDrawArrays(mode, 0, static_cast<GLsizei>(v.size()));
        };
        draw(GL_QUADS, quads);
        draw(GL_LINES, lines);
        draw(GL_POINTS, points);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glFlush();
    }

  private:
    float m_r = 1, m_g = 1, m_b = 1;
    unsigned m_mode = kGlPoints;
};

// Arguments: scene (0 walk, 1 circle, 2 random points), points, markers.
void BM_PlainArrays(benchmark::State& state) {
    OffscreenGl* ctx = Context();
    if (!ctx) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    static NullHost host;
    static std::unique_ptr<EditorSession> session = std::make_unique<EditorSession>(host);
    CQuorvView* const view = &session->view;
    const int scene = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    FillScene(*view, scene, n);
    view->State().m_bShowMarkers = state.range(2) != 0;
    PlainArrays plain;
    OnSize(plain, *view, kWidth, kHeight);
    OnDraw(plain, session->Scene());
    if (!ctx->Bind(kWidth, kHeight)) {
        state.SkipWithError("no framebuffer");
        return;
    }
    glViewport(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        plain.Draw();
        ctx->Finish();
    }
    ctx->Release();
}

BENCHMARK(BM_PlainArrays)
    ->ArgNames({"scene", "points", "markers"})
    ->ArgsProduct({{0, 1, 2}, {1000, 10'000, 100'000, 1'000'000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PaintAfterReverse(benchmark::State& state) {
    OffscreenGl* ctx = Context();
    if (!ctx) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    static NullHost host;
    static std::unique_ptr<EditorSession> session = std::make_unique<EditorSession>(host);
    CQuorvView* const view = &session->view;
    static long long made = -1;
    const long long scene = state.range(0);
    if (made != scene) {
        FillScene(*view, scene, kMaxPoints);
        Unrefine(*view, view->Log(), SCHEME_SP3);
        made = scene;
    }
    view->State().m_bShowPrevious = state.range(1) != 0;
    view->State().m_bShowMarkers = true;
    if (!TimePaints(state, *ctx, *session, state.range(2) == 0 ? kImmediate : kCulled))
        return;
    if (state.range(2) != 0)
        CountDrawn(state, *session);
    state.counters["points"] = view->Model().m_nPoints;
    state.counters["previous"] = view->Model().m_nPrevPoints;
}

BENCHMARK(BM_PaintAfterReverse)
    ->ArgNames({"scene", "previous", "batched"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A 12-point polygon (a point file of 12 lines), with or without two of its
// points far beyond the canvas, at the int limits: what lies off the canvas
// must cost nothing. Arguments: far points (0, 1), back-end (0 immediate, 1
// batched and culled).
void BM_PaintFarPoints(benchmark::State& state) {
    OffscreenGl* ctx = Context();
    if (!ctx) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    static NullHost host;
    static std::unique_ptr<EditorSession> session = std::make_unique<EditorSession>(host);
    CQuorvView* const view = &session->view;
    // Short segments between the near points, as a dense polygon has them.
    for (int i = 0; i < 12; ++i)
        view->Model().m_points[i] = {100.0 + 0.5 * i, 100.0 + 0.25 * (i % 3), false};
    if (state.range(0) != 0) {
        view->Model().m_points[4] = {2147483647.0, 1000.0, false};
        view->Model().m_points[8] = {-2147483648.0, 1000.0, false};
    }
    view->Model().m_nPoints = 12;
    view->Model().m_nPrevPoints = 0;
    view->State().m_bShowMarkers = true;
    TimePaints(state, *ctx, *session, state.range(1) == 0 ? kImmediate : kCulled);
}

BENCHMARK(BM_PaintFarPoints)
    ->ArgNames({"far", "batched"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The refinement preview's share of the repaint it is drawn in: 1,000 control
// points (the walk) and four levels of "sp4", 15,997 previewed points. Each
// iteration computes the preview on its own, then paints the whole scene
// (which computes it again and draws it); `ratio` is the first time over the
// second. Arguments: back-end (0 immediate, 1 batched), comb (0 off, 1 on).
void BM_PreviewShareOfRepaint(benchmark::State& state) {
    OffscreenGl* ctx = Context();
    if (!ctx) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    static NullHost host;
    static std::unique_ptr<EditorSession> session = std::make_unique<EditorSession>(host);
    CQuorvView* const view = &session->view;
    FillRandomWalk(view->Model().m_points.get(), 1000, kWidth, kHeight, 11, 8.0);
    view->Model().m_nPoints = 1000;
    view->Model().m_nPrevPoints = 0;
    session->sides.m_nPreviewScheme = SCHEME_SP4;
    session->sides.m_nPreviewLevels = 4;
    session->sides.m_bShowComb = state.range(1) != 0;
    if (session->sides.m_bShowComb)
        OnCombFit(*view, session->sides); // its scale fitted on the preview

    ImmediateGl immediate;
    BatchedGl batched;
    GlApi& gl = state.range(0) == 0 ? static_cast<GlApi&>(immediate) : batched;
    if (!ctx->Bind(kWidth, kHeight)) {
        state.SkipWithError("no framebuffer");
        return;
    }
    OnSize(gl, *view, kWidth, kHeight);
    using Clock = std::chrono::steady_clock;
    Clock::duration preview{}, repaint{};
    int count = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        const PreviewResult r = ComputePreview(session->Scene());
        benchmark::DoNotOptimize(r.points);
        const Clock::time_point t1 = Clock::now();
        OnDraw(gl, session->Scene());
        ctx->Finish();
        const Clock::time_point t2 = Clock::now();
        preview += t1 - t0;
        repaint += t2 - t1;
        count = r.count;
    }
    ctx->Release();
    const double iterations = static_cast<double>(state.iterations());
    const double previewMs = std::chrono::duration<double, std::milli>(preview).count();
    const double repaintMs = std::chrono::duration<double, std::milli>(repaint).count();
    state.counters["preview_ms"] = previewMs / iterations;
    state.counters["repaint_ms"] = repaintMs / iterations;
    state.counters["ratio"] = previewMs / repaintMs;
    state.counters["previewed"] = count;
}

BENCHMARK(BM_PreviewShareOfRepaint)
    ->ArgNames({"batched", "comb"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Runs the culling pass alone, without GL, over the view's whole scene on a
// kWidth x kHeight viewport in every iteration.
void TimeCullPasses(benchmark::State& state, EditorSession& session) {
    CQuorvView& view = session.view;
    view.State().m_halfWidth = kWidth * 0.5f;
    view.State().m_halfHeight = kHeight * 0.5f;
    SceneList list;
    ListWholeScene(session.Scene(), nullptr, list);
    CoverCuller culler;
    SceneParts parts;
    for (auto _ : state) {
        culler.Run(list, CullViewport{0, 0, kWidth, kHeight, kVertexShift, -kVertexShift}, parts);
        benchmark::DoNotOptimize(parts.parts.data());
    }
    const CoverCuller::Drawn d = CoverCuller::Count(list, parts);
    state.counters["squares"] = static_cast<double>(d.squares);
    state.counters["circles"] = static_cast<double>(d.circles);
    state.counters["dots"] = static_cast<double>(d.dots);
    state.counters["segments"] = static_cast<double>(d.segments);
}

// The culling pass alone, without GL, over the scenes of BM_Paint at
// 100,000 and 1,000,000 points. Arguments: scene, markers, points.
void BM_CullPass(benchmark::State& state) {
    static NullHost host;
    static std::unique_ptr<EditorSession> session = std::make_unique<EditorSession>(host);
    CQuorvView* const view = &session->view;
    const int scene = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(2));
    FillScene(*view, scene, n);
    view->State().m_bShowMarkers = state.range(1) != 0;
    TimeCullPasses(state, *session);
}

BENCHMARK(BM_CullPass)
    ->ArgNames({"scene", "markers", "points"})
    ->ArgsProduct({{0, 1, 2}, {1, 0}, {100'000, kMaxPoints}})
    ->Unit(benchmark::kMillisecond);

// The culling pass alone over the scenes of BM_PaintAfterReverse, the
// previous polygon shown or hidden. Arguments: scene, previous.
void BM_CullPassAfterReverse(benchmark::State& state) {
    static NullHost host;
    static std::unique_ptr<EditorSession> session = std::make_unique<EditorSession>(host);
    CQuorvView* const view = &session->view;
    FillScene(*view, state.range(0), kMaxPoints);
    Unrefine(*view, view->Log(), SCHEME_SP3);
    view->State().m_bShowPrevious = state.range(1) != 0;
    view->State().m_bShowMarkers = true;
    TimeCullPasses(state, *session);
}

BENCHMARK(BM_CullPassAfterReverse)
    ->ArgNames({"scene", "previous"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
