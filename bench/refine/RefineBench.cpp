// Refinement steps against the memory bound, side by side in one run.
//
// The bound of a step is one memcpy of the n input records (the backup) plus
// one memcpy of the output records: the least a step that keeps a backup and
// rewrites the polygon can move. Each iteration restores the input, times the
// bound, restores the input again and times the step, so both run on the same
// data in the same state of the caches. The counter `ratio` is the step's
// total time over the bound's.
//
// FirstStep_* time the first step of a newly created view, whose backup,
// scratch and output pages have never been touched (the arrays are mapped
// fresh for every view), against a warm step on the same view: `ratio` is
// first over warm. FirstStepNewProcess does the same in a forked child
// process per iteration.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <random>
#include <vector>

#include "editor/CQuorvView.h"

namespace {

struct NullHost : ViewHost {
    void RedrawWindow() override {}
    void MessageBox(const std::string&, MessageIcon) override {}
    void SetDocumentTitle(const std::string&) override {}
    std::optional<std::string> AskOpenFileName() override { return std::nullopt; }
    std::optional<std::string> AskSaveFileName() override { return std::nullopt; }
};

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
    std::vector<CurvePoint> p(n);
    for (int i = 0; i + 1 < n; ++i) {
        const double t = 6.283185307179586 * i / (n - 1);
        p[i] = {400 + 300 * std::cos(t) + wobble(rng), 300 + 250 * std::sin(t) + wobble(rng),
                isStatic(rng)};
    }
    p[n - 1] = p[0];
    return p;
}

void Load(CQuorvView& view, const std::vector<CurvePoint>& input) {
    std::memcpy(view.m_points.get(), input.data(), input.size() * sizeof(CurvePoint));
    view.m_nPoints = static_cast<int>(input.size());
}

void RunStep(CQuorvView& view, bool forward, int scheme) {
    forward ? view.Refine(scheme) : view.Unrefine(scheme);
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
    const auto input = ClosedPolygon(n, state.range(3) / 100.0);
    CQuorvView& view = SharedView();

    Load(view, input);
    RunStep(view, forward, scheme);
    const int out = view.m_nPoints;
    // Touch every page the bound and the step use once before timing.
    std::memset(view.m_work.get(), 0, sizeof(CurvePoint) * out);
    std::memset(view.m_prevPoints.get(), 0, sizeof(CurvePoint) * n);

    double boundTotal = 0, stepTotal = 0;
    for (auto _ : state) {
        Load(view, input);
        const auto b0 = Clock::now();
        std::memcpy(view.m_prevPoints.get(), view.m_points.get(), sizeof(CurvePoint) * n);
        std::memcpy(view.m_points.get(), view.m_work.get(), sizeof(CurvePoint) * out);
        const auto b1 = Clock::now();
        benchmark::ClobberMemory();
        Load(view, input);
        const auto s0 = Clock::now();
        RunStep(view, forward, scheme);
        benchmark::ClobberMemory();
        const auto s1 = Clock::now();
        if (view.m_nPoints != out)
            state.SkipWithError("the step gave a different count");
        boundTotal += Seconds(b0, b1);
        stepTotal += Seconds(s0, s1);
        state.SetIterationTime(Seconds(s0, s1));
    }
    state.counters["ratio"] = stepTotal / boundTotal;
    state.counters["bound_us"] = 1e6 * boundTotal / state.iterations();
    state.counters["out"] = out;
}

// The times of the first step of a new view and of a second, warm step on
// it, each on the same input.
struct FirstAndWarm {
    double first;
    double warm;
};
FirstAndWarm TimeFirstAndWarm(const std::vector<CurvePoint>& input, bool forward, int scheme) {
    auto view = std::make_unique<CQuorvView>(g_host);
    // In the editor the view, and with it the process's worker threads, are
    // made well before the first command; a new process here gives its new
    // workers the moment they take to start.
    ::usleep(2000);
    FirstAndWarm t{};
    for (double* time : {&t.first, &t.warm}) {
        Load(*view, input);
        const auto t0 = Clock::now();
        RunStep(*view, forward, scheme);
        benchmark::ClobberMemory();
        *time = Seconds(t0, Clock::now());
    }
    return t;
}

// The first step of a fresh view against a warm step of the same view.
void BM_FirstStep(benchmark::State& state) {
    const bool forward = state.range(1) != 0;
    const int scheme = static_cast<int>(state.range(2));
    const auto input = ClosedPolygon(static_cast<int>(state.range(0)), 0.0);
    double firstTotal = 0, warmTotal = 0;
    for (auto _ : state) {
        const FirstAndWarm t = TimeFirstAndWarm(input, forward, scheme);
        firstTotal += t.first;
        warmTotal += t.warm;
        state.SetIterationTime(t.first);
    }
    state.counters["ratio"] = firstTotal / warmTotal;
    state.counters["warm_us"] = 1e6 * warmTotal / state.iterations();
}

// The same in a new process: each iteration forks a child that makes its
// view, times its first and a warm step and hands both times back through a
// pipe, so that nothing of the step's memory has been touched before.
void BM_FirstStepNewProcess(benchmark::State& state) {
    const bool forward = state.range(1) != 0;
    const int scheme = static_cast<int>(state.range(2));
    const auto input = ClosedPolygon(static_cast<int>(state.range(0)), 0.0);
    double firstTotal = 0, warmTotal = 0;
    for (auto _ : state) {
        int fds[2];
        if (::pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            const FirstAndWarm t = TimeFirstAndWarm(input, forward, scheme);
            const bool ok = ::write(fds[1], &t, sizeof t) == static_cast<ssize_t>(sizeof t);
            ::_exit(ok ? 0 : 1);
        }
        ::close(fds[1]);
        FirstAndWarm t{};
        const bool got =
            child > 0 && ::read(fds[0], &t, sizeof t) == static_cast<ssize_t>(sizeof t);
        ::close(fds[0]);
        int status = 0;
        if (child > 0)
            ::waitpid(child, &status, 0);
        if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the child process failed");
            break;
        }
        firstTotal += t.first;
        warmTotal += t.warm;
        state.SetIterationTime(t.first);
    }
    if (warmTotal > 0) {
        state.counters["ratio"] = firstTotal / warmTotal;
        state.counters["warm_us"] = 1e6 * warmTotal / state.iterations();
    }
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

void FirstStepArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"n", "fwd", "scheme"});
    for (int scheme : {SCHEME_SP3, SCHEME_SP4, SCHEME_BUTTERFLY})
        b->Args({500'000, 1, scheme});
    for (int scheme : {SCHEME_SP3, SCHEME_SP4, SCHEME_BUTTERFLY})
        b->Args({500'001, 0, scheme});
}

BENCHMARK(BM_Step)->Apply(StepArgs)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstStep)
    ->Apply(FirstStepArgs)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20);
BENCHMARK(BM_FirstStepNewProcess)
    ->Apply(FirstStepArgs)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    // Map every large array afresh and give it back when freed, so that each
    // view of BM_FirstStep starts on untouched pages as a new process would.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
