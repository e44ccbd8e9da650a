// SPDX-License-Identifier: MIT
// Refinement steps against the memory bound, side by side in one run.
//
// The bound of a step is one memcpy of the n input records (the backup) plus
// one memcpy of the output records: the least a step that keeps a backup and
// rewrites the polygon can move. Each iteration restores the input, times the
// bound, restores the input again and times the step, so both start from the
// same data in the same state of the caches. The counter `ratio` is the
// step's total time over the bound's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <random>
#include <vector>

#include "editor/CQuorvView.h"
#include "refine/RefineStep.h"
#include "refine/SchemeTable.h"
#include "tests/support/NullHost.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// A closed polygon of n points (n-1 distinct ones on a wobbly circle and the
// closing copy), with about `staticShare` of them static.
std::vector<CurvePoint> ClosedPolygon(int n, double staticShare) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> wobble(-0.5, 0.5);
    std::bernoulli_distribution isStatic(staticShare);
    std::vector<CurvePoint> p(static_cast<std::size_t>(n));
    for (int i = 0; i + 1 < n; ++i) {
        const double t = 6.283185307179586 * i / (n - 1);
        p[static_cast<std::size_t>(i)] = {400 + 300 * std::cos(t) + wobble(rng),
                                          300 + 250 * std::sin(t) + wobble(rng), isStatic(rng)};
    }
    p.back() = p.front();
    return p;
}

std::size_t Bytes(int records) {
    return sizeof(CurvePoint) * static_cast<std::size_t>(records);
}

void Load(CQuorvView& view, const std::vector<CurvePoint>& input) {
    std::memcpy(view.Model().m_points.get(), input.data(), Bytes(static_cast<int>(input.size())));
    view.Model().m_nPoints = static_cast<int>(input.size());
}

void RunStep(CQuorvView& view, bool forward, int scheme) {
    forward ? Refine(view, nullptr, scheme) : Unrefine(view, nullptr, scheme);
}

NullHost g_host;

CQuorvView& SharedView() {
    static CQuorvView view(g_host);
    return view;
}

// args: n, forward (1) or reverse (0), scheme, static share in percent.
void BM_Step(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool forward = state.range(1) != 0;
    const int scheme = static_cast<int>(state.range(2));
    const auto input = ClosedPolygon(n, static_cast<double>(state.range(3)) / 100.0);
    CQuorvView& view = SharedView();

    Load(view, input);
    RunStep(view, forward, scheme);
    const int out = view.Model().m_nPoints;
    // The bound copies its output from a buffer of its own, which no step
    // writes; every page of the view's arrays that a step may use is
    // touched once before timing (a step may swap m_points and m_work).
    const std::vector<CurvePoint> output(static_cast<std::size_t>(out));
    for (CurvePoint* a : {view.Model().m_points.get(), view.Model().m_work.get()})
        std::memset(a, 0, Bytes(std::max(n, out)));
    std::memset(view.Model().m_prevPoints.get(), 0, Bytes(n));

    // A step may leave its result in the other array: every iteration starts
    // from the same arrangement, so that the bound always runs on the same
    // arrays.
    const CurvePoint* const points = view.Model().m_points.get();
    double boundTotal = 0, stepTotal = 0;
    for (auto _ : state) {
        if (view.Model().m_points.get() != points)
            view.Model().m_points.swap(view.Model().m_work);
        Load(view, input);
        const auto b0 = Clock::now();
        std::memcpy(view.Model().m_prevPoints.get(), view.Model().m_points.get(), Bytes(n));
        std::memcpy(view.Model().m_points.get(), output.data(), Bytes(out));
        const auto b1 = Clock::now();
        benchmark::ClobberMemory();
        Load(view, input);
        const auto s0 = Clock::now();
        RunStep(view, forward, scheme);
        benchmark::ClobberMemory();
        const auto s1 = Clock::now();
        if (view.Model().m_nPoints != out)
            state.SkipWithError("the step gave a different count");
        boundTotal += Seconds(b0, b1);
        stepTotal += Seconds(s0, s1);
        state.SetIterationTime(Seconds(s0, s1));
    }
    state.counters["ratio"] = stepTotal / boundTotal;
    state.counters["bound_us"] = 1e6 * boundTotal / static_cast<double>(state.iterations());
    state.counters["out"] = out;
}

void StepArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"n", "fwd", "scheme", "static%"});
    for (int n : {50'000, 500'000}) {
        for (int scheme : {SCHEME_SP3, SCHEME_SP4, SCHEME_BUTTERFLY})
            b->Args({n, 1, scheme, 0});
        // Reverse steps take an odd count, which all three reverse formulas
        // cover on a closed polygon.
        for (int scheme : {SCHEME_SP3, SCHEME_SP4, SCHEME_BUTTERFLY})
            b->Args({n + 1, 0, scheme, 0});
    }
    // With 10% static points "sp3" at 500,000 points would overflow the
    // point array and is refused; 450,000 is the nearest round size it takes.
    b->Args({50'000, 1, SCHEME_SP3, 10});
    b->Args({450'000, 1, SCHEME_SP3, 10});
    b->Args({50'000, 1, SCHEME_SP4, 10});
    b->Args({500'000, 1, SCHEME_SP4, 10});
}

BENCHMARK(BM_Step)->Apply(StepArgs)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
