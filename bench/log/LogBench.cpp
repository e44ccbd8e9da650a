// SPDX-License-Identifier: MIT
// One refinement step with a log of 100 entries against the same step with a
// log of 40,000, side by side in one run, on the same small polygon. The
// counter `ratio` is the long log's total time over the short one's; a step
// whose cost does not grow with the log gives about 1.
//
// RunnerStep: the step as quorv-script runs a `command` line (its log has no
// display); the two logs take turns in every iteration. PaneStep: the step
// with the window's log pane attached, which gets the new entry, and the
// pane's synchronous repaint; the two logs take turns in rounds of steps.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>

#include "editor/CQuorvView.h"
#include "editor/LogView.h"
#include "refine/RefineStep.h"
#include "refine/SchemeTable.h"
#include "tests/support/ModelFixture.h"
#include "tools/ScriptRunner.h"

#if defined(QUORV_BENCH_PANE)
#include <QApplication>

#include "platform/QtLogDisplay.h"
#include "tests/support/NullHost.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kShortLog = 100;
constexpr int kLongLog = 40'000;

// The text of a log of n - 1 entries of the size a step writes, so that the
// next step is the n-th.
std::string LogBefore(int n) {
    std::string text;
    for (int i = 1; i < n; ++i)
        text += "--->sp3\r\n\tnew total points = 4\r\n\tpolygon is open\r\n";
    return text;
}

void SetTriangle(CQuorvView& view) {
    SetPolygon(view.Model(), {{100, 100, false}, {300, 120, false}, {200, 250, false}});
}

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void Report(benchmark::State& state, double shortSeconds, double longSeconds,
            benchmark::IterationCount steps) {
    const double n = static_cast<double>(steps);
    state.counters["short_us"] = 1e6 * shortSeconds / n;
    state.counters["long_us"] = 1e6 * longSeconds / n;
    state.counters["ratio"] = longSeconds / shortSeconds;
}

// A step writes to the one log its view is handed, so the short and the long
// log take turns in it: their texts are swapped in and out, which costs
// nothing.
using LogTextType = decltype(CLogView::m_strLog);

void RunnerStep(benchmark::State& state) {
    std::ostringstream out, err;
    auto runner = std::make_unique<ScriptRunner>(out, err, nullptr);
    LogTextType shortLog = LogBefore(kShortLog);
    LogTextType longLog = LogBefore(kLongLog);
    // The first steps fault in the pages of the view's arrays.
    for (int i = 0; i < 50; ++i) {
        SetTriangle(runner->View());
        runner->RunLine("command ID_SCHEME_SP3");
    }
    double shortSeconds = 0, longSeconds = 0;
    bool shortFirst = false;
    for (auto _ : state) {
        // Which goes first changes each time: the second of two steps runs
        // in a different state of the caches than the first.
        shortFirst = !shortFirst;
        for (const bool isShort : {shortFirst, !shortFirst}) {
            LogTextType& text = isShort ? shortLog : longLog;
            std::swap(runner->Log().m_strLog, text);
            SetTriangle(runner->View());
            const auto t0 = Clock::now();
            const bool ran = runner->RunLine("command ID_SCHEME_SP3").ok;
            const auto t1 = Clock::now();
            benchmark::DoNotOptimize(ran);
            (isShort ? shortSeconds : longSeconds) += Seconds(t0, t1);
            std::swap(runner->Log().m_strLog, text);
        }
    }
    Report(state, shortSeconds, longSeconds, state.iterations());
}
BENCHMARK(RunnerStep)->Iterations(300)->Repetitions(3)->Unit(benchmark::kMicrosecond);

#if defined(QUORV_BENCH_PANE)
// The pane shows one log at a time, so the two logs take turns in rounds of
// kRoundSteps steps: between rounds the other text is swapped in and the
// pane filled with it once, untimed.
constexpr int kRoundSteps = 20;

void PaneStep(benchmark::State& state) {
    NullHost host;
    CLogView log;
    auto view = std::make_unique<CQuorvView>(host, &log);
    log.m_pCanvasView = view.get();
    QtLogDisplay pane;
    pane.resize(500, 75);
    pane.show();
    LogTextType shortLog = LogBefore(kShortLog);
    LogTextType longLog = LogBefore(kLongLog);
    double shortSeconds = 0, longSeconds = 0;
    bool shortFirst = false;
    for (auto _ : state) {
        shortFirst = !shortFirst;
        for (const bool isShort : {shortFirst, !shortFirst}) {
            LogTextType& text = isShort ? shortLog : longLog;
            std::swap(log.m_strLog, text);
            log.SetDisplay(&pane);
            QApplication::processEvents();
            for (int i = 0; i < kRoundSteps; ++i) {
                SetTriangle(*view);
                const auto t0 = Clock::now();
                Refine(*view, &log, SCHEME_SP3);
                pane.viewport()->repaint();
                const auto t1 = Clock::now();
                (isShort ? shortSeconds : longSeconds) += Seconds(t0, t1);
            }
            log.SetDisplay(nullptr);
            std::swap(log.m_strLog, text);
        }
    }
    Report(state, shortSeconds, longSeconds, state.iterations() * kRoundSteps);
}
BENCHMARK(PaneStep)->Iterations(15)->Repetitions(3)->Unit(benchmark::kMillisecond);
#endif

} // namespace

int main(int argc, char** argv) {
#if defined(QUORV_BENCH_PANE)
    // The pane needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
