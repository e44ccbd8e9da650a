// SPDX-License-Identifier: MIT
// A user action from the handler call to the finished frame: the real view,
// the batched back-end the canvas makes by default and a host whose
// synchronous repaint draws into an offscreen framebuffer and waits for
// glFinish, as the window's repaint does before it returns. Each command
// runs beside the repaint alone of the frame it ends with (repaint_only:1),
// so that the share of the paint in the whole is read off one run.
//
// Scenes on the 500 x 400 canvas: a random walk with fractional steps and
// 5% static points, and a dense circle whose points share pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "app/commands/EditorSession.h"
#include "bench/render/PreviewMembers.h"
#include "editor/CQuorvView.h"
#include "editor/LogView.h"
#include "refine/SchemeTable.h"
#include "render/GlApi.h"
#include "render/Preview.h"
#include "render/RendererFactory.h"
#include "render/RetainedCanvas.h"
#include "render/Scene.h"
#include "render/offscreen/OffscreenGl.h"
#include "tests/render/Scenes.h"

namespace {

constexpr int kWidth = 500;
constexpr int kHeight = 400;
constexpr unsigned kMkLButton = 0x0001; // the left button is held

// The canvas in its window: one view, the log pane, and the GL context kept
// current for the whole run (the benchmarks run on one thread).
class OffscreenCanvas : public ViewHost {
  public:
    static OffscreenCanvas* Get() {
        static std::unique_ptr<OffscreenCanvas> canvas = [] {
            std::unique_ptr<OffscreenGl> context;
            if (const Outcome made = OffscreenGl::Create(context); !made.ok) {
                std::fprintf(stderr, "no offscreen GL: %s\n", made.reason.c_str());
                return std::unique_ptr<OffscreenCanvas>();
            }
            // Asked before binding: the query releases the context.
            std::string renderer = context->RendererName();
            if (!context->Bind(kWidth, kHeight)) {
                std::fprintf(stderr, "no %d x %d framebuffer\n", kWidth, kHeight);
                return std::unique_ptr<OffscreenCanvas>();
            }
            return std::unique_ptr<OffscreenCanvas>(
                new OffscreenCanvas(std::move(context), std::move(renderer)));
        }();
        return canvas.get();
    }

    void RedrawWindow() override {
        // A retained frame, as the canvas keeps: the framebuffer is never
        // resized, so it always holds the last frame.
        if (retained)
            frame.Draw(*m_gl);
        else
            OnDraw(*m_gl, session.Scene());
        m_context->Finish();
        ++repaints;
    }
    void MessageBox(const std::string&, MessageIcon) override { ++messages; }
    void SetDocumentTitle(const std::string&) override {}
    std::optional<std::string> AskOpenFileName() override { return std::nullopt; }
    std::optional<std::string> AskSaveFileName() override { return std::nullopt; }

    // A fresh polygon of n points of the scene (0 walk, 1 circle), nothing
    // before it, every display flag as at start-up and an empty log.
    void Load(int scene, int n) {
        if (scene == 0)
            FillRandomWalk(view.Model().m_points.get(), n, kWidth, kHeight, 11);
        else
            FillDenseCircle(view.Model().m_points.get(), n, kWidth * 0.5, kHeight * 0.5, 180.0);
        view.Model().m_nPoints = n;
        view.Model().m_nPrevPoints = 0;
        view.State().m_bDragging = false;
        view.State().m_bShowMarkers = view.State().m_bShowGrid = view.State().m_bShowPrevious =
            true;
        view.State().m_bLeftMoves = view.State().m_bRightAdds = true;
        log.m_strLog.clear();
        repaints = messages = 0;
        frame.Invalidate(); // written behind the view's back
    }

    CLogView log;
    EditorSession session;
    CQuorvView& view = session.view;
    RetainedCanvas frame{view, session.sides}; // what the retained edits draw into
    std::string rendererName;
    long repaints = 0;
    long messages = 0;
    bool retained = false;

  private:
    OffscreenCanvas(std::unique_ptr<OffscreenGl> context, std::string renderer)
        : session(*this, &log), rendererName(std::move(renderer)), m_context(std::move(context)),
          m_gl(MakeRenderer(RendererKind::Batched)) {
        log.m_pCanvasView = &view;
        OnSize(*m_gl, view, kWidth, kHeight);
    }

    std::unique_ptr<OffscreenGl> m_context;
    std::unique_ptr<GlApi> m_gl;
};

// Common arguments: scene (0 walk, 1 circle), points in the finished frame,
// and whether only the repaint of that frame is timed.
OffscreenCanvas* Setup(benchmark::State& state) {
    OffscreenCanvas* canvas = OffscreenCanvas::Get();
    if (!canvas)
        state.SkipWithError("no offscreen GL context");
    return canvas;
}

// The repaint alone of the frame the command left.
void RepaintLoop(benchmark::State& state, OffscreenCanvas& canvas) {
    for (auto _ : state)
        canvas.view.Repaint();
}

// Ends a run: a command that was refused or did not repaint once per call
// timed nothing of what it claims.
void Finish(benchmark::State& state, OffscreenCanvas& canvas, long expectedRepaints) {
    if (canvas.messages != 0)
        state.SkipWithError("the command was refused");
    else if (canvas.repaints != expectedRepaints)
        state.SkipWithError("the command did not repaint once");
    state.counters["frame_points"] = canvas.view.Model().m_nPoints;
}

// "sp4" on half the points, so that the result (about 2n) is the frame's
// size: 50,000 -> 100,000 and 500,000 -> 1,000,000, the largest step the
// capacity allows. The input is put back, untimed, before every step; the
// frame shows the new polygon and the previous one.
void BM_Sp4Step(benchmark::State& state) {
    OffscreenCanvas* canvas = Setup(state);
    if (!canvas)
        return;
    const int input = static_cast<int>(state.range(1)) / 2;
    canvas->Load(static_cast<int>(state.range(0)), input);
    const std::vector<CurvePoint> saved(canvas->view.Model().m_points.get(),
                                        canvas->view.Model().m_points.get() + input);
    CQuorvView& view = canvas->view;
    RunCommand(canvas->session, ID_SCHEME_SP4); // the first step touches the backup's pages
    if (state.range(2) != 0) {
        RepaintLoop(state, *canvas);
    } else {
        for (auto _ : state) {
            state.PauseTiming();
            std::memcpy(view.Model().m_points.get(), saved.data(),
                        sizeof(CurvePoint) * saved.size());
            view.Model().m_nPoints = input;
            canvas->log.m_strLog.clear();
            state.ResumeTiming();
            RunCommand(canvas->session, ID_SCHEME_SP4);
        }
    }
    Finish(state, *canvas, 1 + static_cast<long>(state.iterations()));
}

// The grid toggle: the frames alternate with and without the grid (ninety
// lines); the repaint alone is timed with the grid shown.
void BM_ToggleGrid(benchmark::State& state) {
    OffscreenCanvas* canvas = Setup(state);
    if (!canvas)
        return;
    canvas->Load(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (state.range(2) != 0) {
        RepaintLoop(state, *canvas);
    } else {
        for (auto _ : state)
            canvas->view.OnToggleGrid();
    }
    Finish(state, *canvas, static_cast<long>(state.iterations()));
}

// One step of a drag, as the canvas delivers it: the left press on a point
// (a search of the whole polygon, no repaint) and one move of it, which
// repaints. The point goes back and forth between two pixels, so every press
// lands on it.
void BM_DragStep(benchmark::State& state) {
    OffscreenCanvas* canvas = Setup(state);
    if (!canvas)
        return;
    const int n = static_cast<int>(state.range(1));
    canvas->Load(static_cast<int>(state.range(0)), n);
    CQuorvView& view = canvas->view;
    const PixelPos start = ToPixel(view.Model().m_points[n / 2]);
    const CPoint ends[2] = {{start.x, start.y}, {start.x + 3, start.y + 2}};
    view.Model().m_points[n / 2].x = ends[0].x;
    view.Model().m_points[n / 2].y = ends[0].y;
    if (state.range(2) != 0) {
        RepaintLoop(state, *canvas);
    } else {
        int at = 0;
        for (auto _ : state) {
            view.OnLButtonDown(kMkLButton, ends[at]);
            at ^= 1;
            view.OnMouseMove(kMkLButton, ends[at]);
        }
        if (!view.State().m_bDragging)
            state.SkipWithError("the press hit no point");
    }
    Finish(state, *canvas, static_cast<long>(state.iterations()));
}

// Loads the scene for edits on a retained frame and puts point n/2 on its
// pixel, so that a press there picks it; returns that pixel.
PixelPos LoadRetained(OffscreenCanvas& canvas, int scene, int n) {
    canvas.Load(scene, n);
    canvas.retained = true;
    CurvePoint& p = canvas.view.Model().m_points[n / 2];
    const PixelPos start = ToPixel(p);
    p.x = start.x;
    p.y = start.y;
    return start;
}

// Drag steps of point `index`, pressed once at `start`, each one move by
// (3, 2) pixels and back; the press is released, untimed, at the end. The
// first move is made untimed too, as the window's latency tool does: the
// first partial frame after a full one builds the tile indexes that later
// frames only follow. Returns the moves made.
long DragSteps(benchmark::State& state, CQuorvView& view, PixelPos start, int index) {
    const CPoint ends[2] = {{start.x, start.y}, {start.x + 3, start.y + 2}};
    view.OnLButtonDown(kMkLButton, ends[0]);
    view.OnMouseMove(kMkLButton, ends[1]);
    int at = 1;
    for (auto _ : state) {
        at ^= 1;
        view.OnMouseMove(kMkLButton, ends[at]);
    }
    if (!view.State().m_bDragging || view.State().m_nDragIndex != index)
        state.SkipWithError("the press hit another point");
    view.State().m_bDragging = false;
    return 1 + static_cast<long>(state.iterations());
}

// Mouse edits on the retained frame, as the canvas draws them, beside the
// full repaint of the same frame (edit:0), in one run. edit: 1 one step of
// a drag (the move; the press was made before), 2 a right click next to
// the last point that adds a point after it, 3 a right click into a long
// segment through the circle's empty middle that inserts a point there
// (circle only: on the walk every pixel is within the pick radius of some
// point, so a click always adds), 4 a right click in delete mode on a point
// in the middle of the polygon. An added or inserted point is taken away
// again untimed, by the edit that undoes it; deleted points are not put back.
void BM_RetainedEdit(benchmark::State& state) {
    OffscreenCanvas* canvas = Setup(state);
    if (!canvas)
        return;
    const int scene = static_cast<int>(state.range(0));
    const int edit = static_cast<int>(state.range(2));
    if (edit == 3 && scene == 0) {
        state.SkipWithError("no click inserts on the walk");
        return;
    }
    // The mouse adds no point past kAddLimit.
    const int n = std::min(static_cast<int>(state.range(1)), kAddLimit - 1);
    const PixelPos start = LoadRetained(*canvas, scene, n);
    CQuorvView& view = canvas->view;
    const int mid = n / 2;
    if (edit == 3) {
        // A spoke to the centre: two long segments across the empty middle.
        view.Model().m_points[mid].x = kWidth / 2;
        view.Model().m_points[mid].y = kHeight / 2;
    }
    view.Repaint(); // the first frame, whole
    const long long partialBefore = canvas->frame.PartialFrames();
    const long long fullBefore = canvas->frame.FullFrames();
    long expected = 1;
    if (edit == 0) {
        for (auto _ : state)
            view.Repaint();
        expected += state.iterations();
    } else if (edit == 1) {
        expected += DragSteps(state, view, start, mid);
    } else if (edit == 2) {
        const PixelPos last = ToPixel(view.Model().m_points[n - 1]);
        for (auto _ : state) {
            view.OnRButtonUp(0, {last.x + 2, last.y + 1});
            state.PauseTiming();
            view.OnPointsRemoveLast();
            state.ResumeTiming();
        }
        expected += 2 * state.iterations();
    } else if (edit == 3) {
        const CurvePoint a = view.Model().m_points[mid - 1];
        const CPoint middle{static_cast<int>((a.x + kWidth / 2) / 2),
                            static_cast<int>((a.y + kHeight / 2) / 2)};
        for (auto _ : state) {
            view.State().m_bRightAdds = true;
            view.OnRButtonUp(0, middle);
            state.PauseTiming();
            if (view.Model().m_nPoints != n + 1)
                state.SkipWithError("the click did not insert");
            view.State().m_bRightAdds = false;
            view.OnRButtonUp(0, middle);
            state.ResumeTiming();
        }
        view.State().m_bRightAdds = true;
        expected += 2 * state.iterations();
    } else {
        // Each click deletes the nearest point; the polygon loses one point
        // per iteration, a few thousand of n at most.
        view.State().m_bRightAdds = false;
        for (auto _ : state)
            view.OnRButtonUp(0, {start.x, start.y});
        view.State().m_bRightAdds = true;
        if (view.Model().m_nPoints != n - static_cast<int>(state.iterations()))
            state.SkipWithError("a click deleted nothing");
        expected += state.iterations();
    }
    canvas->retained = false;
    // Frames of the timed and untimed edits: the edits must have been partial.
    state.counters["partial"] = static_cast<double>(canvas->frame.PartialFrames() - partialBefore);
    state.counters["full"] = static_cast<double>(canvas->frame.FullFrames() - fullBefore);
    Finish(state, *canvas, expected);
}

// A drag step on the retained frame with the side views on, beside the full
// repaint of the same frame (edit:0), in one run: the "sp4" preview at the
// default 4 levels (3 at 100,000 points, where a fourth would pass the
// capacity; 62,500 points preview about 1,000,000), alone (views:1) or
// with the curvature comb of the preview (views:3), against neither
// (views:0). The `partial` and `full` counters tell which frames the drag
// made.
void BM_RetainedSideViews(benchmark::State& state) {
    OffscreenCanvas* canvas = Setup(state);
    if (!canvas)
        return;
    const int scene = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    const bool preview = state.range(2) != 0;
    const bool comb = state.range(2) == 3;
    const int edit = static_cast<int>(state.range(3));
    CQuorvView& view = canvas->view;
    SideViewState& sides = canvas->session.sides;
    SetPreview(view, sides, preview ? SCHEME_SP4 : kPreviewNone, kDefaultPreviewLevels);
    SetComb(view, sides, comb);
    const PixelPos start = LoadRetained(*canvas, scene, n);
    sides.m_dCombFit = 0.0; // fitted by the first frame, to this polygon's preview
    const int mid = n / 2;
    view.Repaint(); // the first frame, whole
    const long long partialBefore = canvas->frame.PartialFrames();
    const long long fullBefore = canvas->frame.FullFrames();
    long expected = 1;
    if (edit == 0) {
        for (auto _ : state)
            view.Repaint();
        expected += state.iterations();
    } else {
        expected += DragSteps(state, view, start, mid);
    }
    canvas->retained = false;
    state.counters["partial"] = static_cast<double>(canvas->frame.PartialFrames() - partialBefore);
    state.counters["full"] = static_cast<double>(canvas->frame.FullFrames() - fullBefore);
    Finish(state, *canvas, expected);
    state.counters["preview_points"] = ComputePreview(canvas->session.Scene()).count;
    SetPreview(view, sides, kPreviewNone, kDefaultPreviewLevels);
    SetComb(view, sides, false);
}

void SideViewArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"circle", "points", "views", "edit"})
        ->ArgsProduct({{0, 1}, {1'000, 62'500, 100'000}, {0, 1, 3}, {0, 1}})
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5)
        ->UseRealTime();
}

// A drag step on the retained frame with the preview of a family member
// beside "sp4"'s (bench/render/PreviewMembers.h: member 0 sp4, 1 lr degree
// 3, 2 fourpoint w=0.1, 3 lr degree 5, 4 the dual four-point mask), four
// levels deep, on the dense circle closed by a copy of its first point,
// beside the full repaint of the same frame (edit:0), in one run: the whole
// user action, the move, the preview brought up to date and the frame.
void BM_RetainedFamilyDrag(benchmark::State& state) {
    OffscreenCanvas* canvas = Setup(state);
    if (!canvas)
        return;
    const int n = static_cast<int>(state.range(0));
    const int member = static_cast<int>(state.range(1));
    const int edit = static_cast<int>(state.range(2));
    CQuorvView& view = canvas->view;
    SideViewState& sides = canvas->session.sides;
    const PixelPos start = LoadRetained(*canvas, 1, n);
    view.Model().m_points[n - 1] = view.Model().m_points[0];
    bench::ShowPreviewMember(view, sides, member);
    view.Repaint(); // the first frame, whole
    const long long partialBefore = canvas->frame.PartialFrames();
    const long long fullBefore = canvas->frame.FullFrames();
    long expected = 2; // the preview's and the first frame
    if (edit == 0) {
        for (auto _ : state)
            view.Repaint();
        expected += state.iterations();
    } else {
        expected += DragSteps(state, view, start, n / 2);
    }
    canvas->retained = false;
    state.counters["partial"] = static_cast<double>(canvas->frame.PartialFrames() - partialBefore);
    state.counters["full"] = static_cast<double>(canvas->frame.FullFrames() - fullBefore);
    Finish(state, *canvas, expected);
    state.counters["preview_points"] = ComputePreview(canvas->session.Scene()).count;
    SetPreview(view, sides, kPreviewNone, kDefaultPreviewLevels);
}

// Undo and redo against the step itself, each to its finished frame, in one
// run: step 0 a whole drag of point n/2 on the retained frame (press, a move
// of (40, 30) and the release, two partial frames), 1 "sp4" on half the
// points (a full frame). Each iteration times the step, its undo, its redo
// and the undo that puts the input back.
void BM_UndoRedoFrames(benchmark::State& state) {
    OffscreenCanvas* canvas = Setup(state);
    if (!canvas)
        return;
    const int step = static_cast<int>(state.range(1));
    const int n = static_cast<int>(state.range(0));
    const PixelPos start = LoadRetained(*canvas, 0, step == 0 ? n : n / 2);
    CQuorvView& view = canvas->view;
    view.Repaint();
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    double stepMs = 0, undoMs = 0, redoMs = 0;
    const CPoint to{start.x + 40, start.y + 30};
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        if (step == 0) {
            view.OnLButtonDown(kMkLButton, {start.x, start.y});
            view.OnMouseMove(kMkLButton, to);
            view.OnLButtonUp(0, to);
        } else {
            RunCommand(canvas->session, ID_SCHEME_SP4);
        }
        const Clock::time_point t1 = Clock::now();
        view.OnEditUndo();
        const Clock::time_point t2 = Clock::now();
        view.OnEditRedo();
        const Clock::time_point t3 = Clock::now();
        view.OnEditUndo();
        stepMs += ms(t1 - t0);
        undoMs += ms(t2 - t1);
        redoMs += ms(t3 - t2);
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    if (view.Model().GetHistory().RedoCount() != 1)
        state.SkipWithError("the step was not recorded");
    const double iterations = static_cast<double>(state.iterations());
    state.counters["step_ms"] = stepMs / iterations;
    state.counters["undo_ms"] = undoMs / iterations;
    state.counters["redo_ms"] = redoMs / iterations;
    state.counters["undo_per_step"] = undoMs / stepMs;
    state.counters["redo_per_step"] = redoMs / stepMs;
    state.counters["partial_frames"] = static_cast<double>(canvas->frame.PartialFrames());
    canvas->retained = false;
}

void RetainedArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"circle", "points", "edit"})
        ->ArgsProduct({{0, 1}, {100'000, 1'000'000}, {0, 1, 2, 3, 4}})
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5)
        ->UseRealTime();
}

void Args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"circle", "points", "repaint_only"})
        ->ArgsProduct({{0, 1}, {100'000, 1'000'000}, {0, 1}})
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0)
        ->UseRealTime();
}

BENCHMARK(BM_Sp4Step)->Apply(Args);
BENCHMARK(BM_ToggleGrid)->Apply(Args);
BENCHMARK(BM_DragStep)->Apply(Args);
BENCHMARK(BM_RetainedEdit)->Apply(RetainedArgs);
BENCHMARK(BM_RetainedSideViews)->Apply(SideViewArgs);
BENCHMARK(BM_RetainedFamilyDrag)
    ->ArgNames({"points", "member", "edit"})
    ->ArgsProduct({{1'000, 50'000}, {0, 1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->UseRealTime();
BENCHMARK(BM_UndoRedoFrames)
    ->ArgNames({"points", "step"})
    ->ArgsProduct({{1'000'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(0.5);

} // namespace

// The context is made before the run so that its renderer heads the report.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (const OffscreenCanvas* canvas = OffscreenCanvas::Get())
        benchmark::AddCustomContext("gl_renderer", canvas->rendererName);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
