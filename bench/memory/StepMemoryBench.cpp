// SPDX-License-Identifier: MIT
// A refinement step's cost against what it must move, side by side in one
// run: the steady "sp3" + "sp3 Reverse" cycle at 500,000 points as the
// toolbar runs it (history and log included) against its memory bound, and
// the same cycle as quorv-script runs it, line by line, against the step
// called directly.
//
// The bound of a step is one memcpy of its input records (the backup) plus
// one memcpy of its output records, between arrays whose pages are resident:
// the least a step that keeps the polygon before it can move.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

#include "app/commands/CommandTable.h"
#include "app/commands/EditorSession.h"
#include "editor/LogView.h"
#include "refine/RefineStep.h"
#include "refine/SchemeTable.h"
#include "tests/support/ModelFixture.h"
#include "tests/support/NullHost.h"
#include "tools/ScriptRunner.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

constexpr int kPoints = 500'000;

// An open wavy ring of n whole-number points, as a point file gives them.
std::vector<CurvePoint> Ring(int n) {
    std::vector<CurvePoint> p(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = 6.283185307179586 * i / n;
        p[static_cast<std::size_t>(i)] = {
            static_cast<double>(static_cast<int>(5000 + 4000 * std::cos(t) + (i % 7))),
            static_cast<double>(static_cast<int>(5000 + 4000 * std::sin(t) + (i % 5))), false};
    }
    return p;
}

// The memcpy bound of the cycle's two steps: n in and 2n - 1 out, then
// 2n - 1 in and n out, on resident buffers.
double BoundSeconds(std::vector<CurvePoint>& a, std::vector<CurvePoint>& b, int n) {
    const std::size_t small = sizeof(CurvePoint) * static_cast<std::size_t>(n);
    const std::size_t large = sizeof(CurvePoint) * static_cast<std::size_t>(2 * n - 1);
    const Clock::time_point t0 = Clock::now();
    std::memcpy(b.data(), a.data(), small);
    std::memcpy(a.data(), b.data(), large);
    std::memcpy(b.data(), a.data(), large);
    std::memcpy(a.data(), b.data(), small);
    benchmark::ClobberMemory();
    return Seconds(t0, Clock::now());
}

// The cycle by command ids, history and log included, beside its bound.
void BM_CycleAgainstBound(benchmark::State& state) {
    NullHost host;
    CLogView log;
    EditorSession session(host, &log);
    SetPolygon(session.view.Model(), Ring(kPoints));
    std::vector<CurvePoint> a(2 * kPoints), b(2 * kPoints);
    // Warm: the arrays and the history's spares are resident from here on.
    for (int i = 0; i < 40; ++i)
        RunCommand(session, i % 2 == 0 ? ID_SCHEME_SP3 : ID_SCHEME_SP3_REVERSE);
    double cycle = 0, bound = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        RunCommand(session, ID_SCHEME_SP3);
        RunCommand(session, ID_SCHEME_SP3_REVERSE);
        benchmark::ClobberMemory();
        const double s = Seconds(t0, Clock::now());
        cycle += s;
        bound += BoundSeconds(a, b, kPoints);
        state.SetIterationTime(s);
    }
    if (session.view.Model().m_nPoints != kPoints)
        state.SkipWithError("the cycle did not give the polygon back");
    state.counters["bound_ms"] = 1e3 * bound / static_cast<double>(state.iterations());
    state.counters["ratio"] = cycle / bound;
}

// The cycle as quorv-script runs it, beside the same two steps called
// directly on a view of their own (no log, no parsing).
void BM_ScriptAgainstDirect(benchmark::State& state) {
    std::ostringstream out, err;
    ScriptRunner runner(out, err, nullptr);
    SetPolygon(runner.View().Model(), Ring(kPoints));
    NullHost host;
    CQuorvView direct(host);
    SetPolygon(direct.Model(), Ring(kPoints));
    for (int i = 0; i < 40; ++i) {
        runner.RunLine(i % 2 == 0 ? "command ID_SCHEME_SP3" : "command ID_SCHEME_SP3_REVERSE");
        i % 2 == 0 ? Refine(direct, nullptr, SCHEME_SP3) : Unrefine(direct, nullptr, SCHEME_SP3);
    }
    double script = 0, plain = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        runner.RunLine("command ID_SCHEME_SP3");
        runner.RunLine("command ID_SCHEME_SP3_REVERSE");
        benchmark::ClobberMemory();
        const Clock::time_point t1 = Clock::now();
        Refine(direct, nullptr, SCHEME_SP3);
        Unrefine(direct, nullptr, SCHEME_SP3);
        benchmark::ClobberMemory();
        const Clock::time_point t2 = Clock::now();
        script += Seconds(t0, t1);
        plain += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
        out.str({});
    }
    if (runner.View().Model().m_nPoints != kPoints || direct.Model().m_nPoints != kPoints)
        state.SkipWithError("the cycle did not give the polygon back");
    state.counters["direct_ms"] = 1e3 * plain / static_cast<double>(state.iterations());
    state.counters["ratio"] = script / plain;
}

BENCHMARK(BM_CycleAgainstBound)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ScriptAgainstDirect)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
