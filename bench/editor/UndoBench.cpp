// SPDX-License-Identifier: MIT
// Undo and redo at 1,000,000 points against the step itself, without the
// repaint (bench/e2e has them with the frame): each iteration times the step,
// its undo, its redo and the undo that puts the input back, and the ratios
// are read off one run. Beside them, the history's memory and the process's
// resident size after 30 refinement and reverse steps at 1,000,000 points.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>

#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "app/commands/EditorSession.h"
#include "editor/CQuorvView.h"
#include "editor/LogView.h"
#include "tests/support/NullHost.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kMkLButton = 0x0001;

// A closed wavy ring of n whole-number points, none static.
void FillRing(CQuorvView& view, int n) {
    for (int i = 0; i + 1 < n; ++i) {
        const double t = 6.283185307179586 * i / (n - 1);
        view.Model().m_points[static_cast<std::size_t>(i)] = {
            static_cast<double>(static_cast<int>(5000 + 4000 * std::cos(t) + (i % 7))),
            static_cast<double>(static_cast<int>(5000 + 4000 * std::sin(t) + (i % 5))), false};
    }
    view.Model().m_points[static_cast<std::size_t>(n - 1)] = view.Model().m_points[0];
    view.Model().m_nPoints = n;
}

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Session {
    NullHost host;
    CLogView log;
    EditorSession session{host, &log};
    CQuorvView& view = session.view;
    Session() { log.m_pCanvasView = &view; }
    // Runs a canvas command as the toolbar sends it.
    void Run(int id) { RunCommand(session, id); }
};

// step: 0 "sp4" on 500,000 points (about 1,000,000 after), 1 "sp3 Reverse"
// on 1,000,000, 2 "Butterfly Reverse" on 1,000,000, 3 Clear of 1,000,000
// points and a previous polygon of 500,000, 4 a drag of one point of
// 1,000,000 (press, move, release: two searches over every point).
void BM_UndoRedo(benchmark::State& state) {
    Session s;
    CQuorvView& v = s.view;
    const int step = static_cast<int>(state.range(0));
    FillRing(v, step == 0 ? 500'000 : kMaxPoints);
    if (step == 3) {
        s.Run(ID_SCHEME_SP3_REVERSE); // a previous polygon to clear too
        s.Run(ID_EDIT_UNDO);
    }
    const int id[] = {ID_SCHEME_SP4, ID_SCHEME_SP3_REVERSE, ID_SCHEME_BUTTERFLY_REVERSE,
                      ID_POINTS_CLEAR};
    const int mid = v.Model().m_nPoints / 2;
    const PixelPos at = ToPixel(v.Model().m_points[static_cast<std::size_t>(mid)]);
    double stepMs = 0, undoMs = 0, redoMs = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        if (step == 4) {
            v.OnLButtonDown(kMkLButton, {at.x, at.y});
            v.OnMouseMove(kMkLButton, {at.x + 40, at.y + 30});
            v.OnLButtonUp(kMkLButton, {at.x + 40, at.y + 30});
        } else {
            s.Run(id[step]);
        }
        const Clock::time_point t1 = Clock::now();
        s.Run(ID_EDIT_UNDO);
        const Clock::time_point t2 = Clock::now();
        s.Run(ID_EDIT_REDO);
        const Clock::time_point t3 = Clock::now();
        s.Run(ID_EDIT_UNDO);
        stepMs += Ms(t1 - t0);
        undoMs += Ms(t2 - t1);
        redoMs += Ms(t3 - t2);
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    if (v.Model().GetHistory().RedoCount() != 1)
        state.SkipWithError("the step was not recorded");
    const double n = static_cast<double>(state.iterations());
    state.counters["step_ms"] = stepMs / n;
    state.counters["undo_ms"] = undoMs / n;
    state.counters["redo_ms"] = redoMs / n;
    state.counters["undo_per_step"] = undoMs / stepMs;
    state.counters["redo_per_step"] = redoMs / stepMs;
}

// 30 steps at 1,000,000 points on a closed ring: "Butterfly Reverse"
// (1,000,000 -> 500,000) and "sp4" back (about 1,000,000), alternately; then the
// history's size, the steps it kept, and the resident size.
void BM_ThirtyStepsMemory(benchmark::State& state) {
    // As the window and quorv-script set it at start: large blocks are
    // mapped on their own and given back whole when freed.
    ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Session>();
        CQuorvView& v = s->view;
        FillRing(v, kMaxPoints);
        const long before = ResidentKiB();
        // The workspace's own arrays (the scratch array and the previous
        // polygon's) are written for the first time by the first step: one
        // step and its undo, the history then emptied, leave them resident,
        // so that what the 30 steps add beyond that is what the history
        // keeps.
        s->Run(ID_SCHEME_BUTTERFLY_REVERSE);
        s->Run(ID_EDIT_UNDO);
        v.Model().Edits().Forget();
        const long warm = ResidentKiB();
        state.ResumeTiming();
        for (int i = 0; i < 30; ++i)
            s->Run(i % 2 == 0 ? ID_SCHEME_BUTTERFLY_REVERSE : ID_SCHEME_SP4);
        state.PauseTiming();
        state.counters["points"] = v.Model().m_nPoints;
        state.counters["history_MiB"] =
            static_cast<double>(v.Model().GetHistory().Bytes()) / (1 << 20);
        state.counters["steps_kept"] = static_cast<double>(v.Model().GetHistory().UndoCount());
        state.counters["rss_MiB"] = static_cast<double>(ResidentKiB()) / 1024.0;
        state.counters["rss_growth_MiB"] = static_cast<double>(ResidentKiB() - before) / 1024.0;
        state.counters["history_rss_MiB"] = static_cast<double>(ResidentKiB() - warm) / 1024.0;
        s.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_UndoRedo)
    ->ArgName("step")
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(0.5);
BENCHMARK(BM_ThirtyStepsMemory)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
