// SPDX-License-Identifier: MIT
// One "sp4" step three ways, side by side in one run: the editor's own press
// (Refine on the view's workspace, backup and history included), the Python
// module's quorv.refine called on a numpy array (the copy in, the step, the
// new arrays out), and a numpy reimplementation of the scheme
// (sp4_numpy.py). Each iteration runs the three on the same polygon, in the
// same state of the caches. The counters `module_ratio` and `numpy_ratio`
// are the module's and numpy's total time over the editor's.
#include <benchmark/benchmark.h>
#include <pybind11/embed.h>
#include <pybind11/numpy.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "editor/CQuorvView.h"
#include "refine/RefineStep.h"
#include "refine/SchemeTable.h"
#include "tests/support/NullHost.h"

namespace py = pybind11;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// A closed polygon of n points on a wobbly circle, the last a copy of the
// first, none static.
std::vector<CurvePoint> ClosedPolygon(int n) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> wobble(-0.5, 0.5);
    std::vector<CurvePoint> p(static_cast<std::size_t>(n));
    for (int i = 0; i + 1 < n; ++i) {
        const double t = 6.283185307179586 * i / (n - 1);
        p[static_cast<std::size_t>(i)] = {400 + 300 * std::cos(t) + wobble(rng),
                                          300 + 250 * std::sin(t) + wobble(rng), false};
    }
    p.back() = p.front();
    return p;
}

NullHost g_host;

CQuorvView& SharedView() {
    static CQuorvView view(g_host);
    return view;
}

struct Python {
    py::scoped_interpreter interpreter;
    py::object refine;
    py::object reverse;
    py::object numpySp4;
    py::object arrayEqual;

    Python() {
        py::module_ sys = py::module_::import("sys");
        sys.attr("dont_write_bytecode") = true;
        sys.attr("path").attr("insert")(0, QUORV_PYTHON_MODULE_DIR);
        sys.attr("path").attr("insert")(0, QUORV_BENCH_PYTHON_DIR);
        refine = py::module_::import("quorv").attr("refine");
        reverse = py::module_::import("quorv").attr("reverse");
        numpySp4 = py::module_::import("sp4_numpy").attr("sp4");
        arrayEqual = py::module_::import("numpy").attr("array_equal");
    }
};

Python& SharedPython() {
    static Python python;
    return python;
}

py::array_t<double> ToArray(const std::vector<CurvePoint>& input) {
    const auto n = static_cast<py::ssize_t>(input.size());
    py::array_t<double> points({n, py::ssize_t{2}});
    double* xy = points.mutable_data();
    for (std::size_t i = 0; i < input.size(); ++i) {
        xy[2 * i] = input[i].x;
        xy[2 * i + 1] = input[i].y;
    }
    return points;
}

// Whether the module's array holds the view's polygon.
bool SameAsView(const py::array_t<double>& module, const CQuorvView& view) {
    if (module.shape(0) != view.Model().m_nPoints)
        return false;
    const double* m = module.data();
    for (int i = 0; i < view.Model().m_nPoints; ++i) {
        if (m[2 * i] != view.Model().m_points[static_cast<std::size_t>(i)].x ||
            m[2 * i + 1] != view.Model().m_points[static_cast<std::size_t>(i)].y)
            return false;
    }
    return true;
}

// args: n, the points of the polygon refined.
void BM_Sp4(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<CurvePoint> input = ClosedPolygon(n);
    CQuorvView& view = SharedView();
    Python& python = SharedPython();
    const py::array_t<double> points = ToArray(input);
    const py::str scheme("sp4");

    // The three give the same polygon.
    {
        py::array_t<double> viaModule = python.refine(points, scheme);
        py::object viaNumpy = python.numpySp4(points);
        if (!python.arrayEqual(viaModule, viaNumpy).cast<bool>())
            state.SkipWithError("the module and numpy disagree");
        std::memcpy(view.Model().m_points.get(), input.data(), sizeof(CurvePoint) * input.size());
        view.Model().m_nPoints = n;
        Refine(view, nullptr, SCHEME_SP4);
        if (!SameAsView(viaModule, view))
            state.SkipWithError("the module and the editor disagree");
    }

    double editorTotal = 0, moduleTotal = 0, numpyTotal = 0;
    for (auto _ : state) {
        std::memcpy(view.Model().m_points.get(), input.data(), sizeof(CurvePoint) * input.size());
        view.Model().m_nPoints = n;
        const auto e0 = Clock::now();
        Refine(view, nullptr, SCHEME_SP4);
        benchmark::ClobberMemory();
        const auto e1 = Clock::now();

        const auto m0 = Clock::now();
        py::object viaModule = python.refine(points, scheme);
        const auto m1 = Clock::now();

        const auto p0 = Clock::now();
        py::object viaNumpy = python.numpySp4(points);
        const auto p1 = Clock::now();

        editorTotal += Seconds(e0, e1);
        moduleTotal += Seconds(m0, m1);
        numpyTotal += Seconds(p0, p1);
        state.SetIterationTime(Seconds(m0, m1));
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["editor_us"] = 1e6 * editorTotal / iterations;
    state.counters["module_us"] = 1e6 * moduleTotal / iterations;
    state.counters["numpy_us"] = 1e6 * numpyTotal / iterations;
    state.counters["module_ratio"] = moduleTotal / editorTotal;
    state.counters["numpy_ratio"] = numpyTotal / editorTotal;
    state.counters["out"] = view.Model().m_nPoints;
}

// args: n, the points of the polygon coarsened: "sp4 Reverse" from Python
// beside the editor's press, at the size of a polygon "sp4" refined from
// 500,000 points (an odd count, which the reverse formulas cover).
void BM_Sp4Reverse(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<CurvePoint> input = ClosedPolygon(n);
    CQuorvView& view = SharedView();
    Python& python = SharedPython();
    const py::array_t<double> points = ToArray(input);
    const py::str scheme("sp4");

    {
        py::array_t<double> viaModule = python.reverse(points, scheme);
        std::memcpy(view.Model().m_points.get(), input.data(), sizeof(CurvePoint) * input.size());
        view.Model().m_nPoints = n;
        Unrefine(view, nullptr, SCHEME_SP4);
        if (!SameAsView(viaModule, view))
            state.SkipWithError("the module and the editor disagree");
    }

    double editorTotal = 0, moduleTotal = 0;
    for (auto _ : state) {
        std::memcpy(view.Model().m_points.get(), input.data(), sizeof(CurvePoint) * input.size());
        view.Model().m_nPoints = n;
        const auto e0 = Clock::now();
        Unrefine(view, nullptr, SCHEME_SP4);
        benchmark::ClobberMemory();
        const auto e1 = Clock::now();

        const auto m0 = Clock::now();
        py::object viaModule = python.reverse(points, scheme);
        const auto m1 = Clock::now();

        editorTotal += Seconds(e0, e1);
        moduleTotal += Seconds(m0, m1);
        state.SetIterationTime(Seconds(m0, m1));
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["editor_us"] = 1e6 * editorTotal / iterations;
    state.counters["module_us"] = 1e6 * moduleTotal / iterations;
    state.counters["module_ratio"] = moduleTotal / editorTotal;
    state.counters["out"] = view.Model().m_nPoints;
}

// 500,000 points is the most a step refines; "sp4" makes 999,999 of them.
BENCHMARK(BM_Sp4)->ArgName("n")->Arg(50'000)->Arg(500'000)->UseManualTime()->Unit(
    benchmark::kMicrosecond);
BENCHMARK(BM_Sp4Reverse)
    ->ArgName("n")
    ->Arg(999'999)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
