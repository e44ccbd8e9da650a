// One refinement step with a log of 100 entries against the same step with a
// log of 40,000, side by side in one run: each iteration times a step of the
// short log and a step of the long one (in turns, which goes first), on the
// same small polygon. The counter `ratio` is the long log's total time over
// the short one's; a step whose cost does not grow with the log gives about
// 1 (two panes with the same log differ by some 10% in PaneStep, the one made
// second being slower, so read it against that).
//
// RunnerStep: the step as quorv-script runs a `command` line (its log has no
// display). PaneStep: the step with the window's log pane attached, which
// gets the new entry, and the pane painted (into an image, so that the two
// windows' flushes to the screen take no part).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>

#include "editor/CQuorvView.h"
#include "editor/LogView.h"
#include "tools/ScriptRunner.h"

#if defined(QUORV_BENCH_PANE)
#include <QApplication>
#include <QImage>
#include <QWidget>

#include "platform/QtLogDisplay.h"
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
    view.m_points[0] = {100, 100, false};
    view.m_points[1] = {300, 120, false};
    view.m_points[2] = {200, 250, false};
    view.m_nPoints = 3;
}

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void Report(benchmark::State& state, double shortSeconds, double longSeconds) {
    const double n = static_cast<double>(state.iterations());
    state.counters["short_us"] = 1e6 * shortSeconds / n;
    state.counters["long_us"] = 1e6 * longSeconds / n;
    state.counters["ratio"] = longSeconds / shortSeconds;
}

void RunnerStep(benchmark::State& state) {
    std::ostringstream out, err;
    auto shortRun = std::make_unique<ScriptRunner>(out, err, nullptr);
    auto longRun = std::make_unique<ScriptRunner>(out, err, nullptr);
    shortRun->Log().m_strLog = LogBefore(kShortLog);
    longRun->Log().m_strLog = LogBefore(kLongLog);
    double shortSeconds = 0, longSeconds = 0;
    bool first = false;
    for (auto _ : state) {
        // Which goes first changes each time: the second of two steps runs
        // in a different state of the caches than the first.
        first = !first;
        const std::pair<ScriptRunner*, double*> steps[] = {
            {first ? shortRun.get() : longRun.get(), first ? &shortSeconds : &longSeconds},
            {first ? longRun.get() : shortRun.get(), first ? &longSeconds : &shortSeconds}};
        for (auto [run, total] : steps) {

            SetTriangle(run->View());
            const auto t0 = Clock::now();
            const bool ran = run->RunLine("command ID_SCHEME_SP3").ok;
            const auto t1 = Clock::now();
            benchmark::DoNotOptimize(ran);
            *total += Seconds(t0, t1);
        }
    }
    Report(state, shortSeconds, longSeconds);
}
BENCHMARK(RunnerStep)->Iterations(300)->Repetitions(3)->Unit(benchmark::kMicrosecond);

#if defined(QUORV_BENCH_PANE)
struct NullHost : ViewHost {
    void RedrawWindow() override {}
    void MessageBox(const std::string&, MessageIcon) override {}
    void SetDocumentTitle(const std::string&) override {}
    std::optional<std::string> AskOpenFileName() override { return std::nullopt; }
    std::optional<std::string> AskSaveFileName() override { return std::nullopt; }
};

// A view with its log shown in a pane of the window's size, a window of its
// own that is shown without being activated, so that the two panes differ
// only in their logs.
struct PaneSetup {
    NullHost host;
    CLogView log;
    std::unique_ptr<CQuorvView> view = std::make_unique<CQuorvView>(host);
    QtLogDisplay pane;
    QImage image{500, 75, QImage::Format_ARGB32_Premultiplied};
    explicit PaneSetup(int entries) {
        pane.resize(500, 75);
        log.m_pCanvasView = view.get();
        log.m_strLog = LogBefore(entries);
        log.SetDisplay(&pane);
        pane.setAttribute(Qt::WA_ShowWithoutActivating);
        pane.show();
    }
};

void PaneStep(benchmark::State& state) {
    PaneSetup shortPane(kShortLog);
    PaneSetup longPane(kLongLog);
    QApplication::processEvents();
    double shortSeconds = 0, longSeconds = 0;
    bool first = false;
    for (auto _ : state) {
        first = !first;
        const std::pair<PaneSetup*, double*> steps[] = {
            {first ? &shortPane : &longPane, first ? &shortSeconds : &longSeconds},
            {first ? &longPane : &shortPane, first ? &longSeconds : &shortSeconds}};
        for (auto [setup, total] : steps) {
            SetTriangle(*setup->view);
            const auto t0 = Clock::now();
            setup->view->Refine(SCHEME_SP3);
            setup->pane.render(&setup->image);
            const auto t1 = Clock::now();
            *total += Seconds(t0, t1);
        }
    }
    Report(state, shortSeconds, longSeconds);
}
BENCHMARK(PaneStep)->Iterations(300)->Repetitions(3)->Unit(benchmark::kMicrosecond);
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
