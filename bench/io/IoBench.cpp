// SPDX-License-Identifier: MIT
// Load and save of a 1,000,000-point file against the raw read and write of
// the same bytes, measured side by side in one run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "editor/CQuorvView.h"
#include "io/FileAccess.h"
#include "io/PointFile.h"
#include "io/PointFileCommands.h"

namespace {

class QuietHost final : public ViewHost {
  public:
    std::string path;
    void RedrawWindow() override {}
    void MessageBox(const std::string&, MessageIcon) override {}
    void SetDocumentTitle(const std::string&) override {}
    std::optional<std::string> AskOpenFileName() override { return path; }
    std::optional<std::string> AskSaveFileName() override { return path; }
};

// One shared set-up: a view with a million canvas-sized points, their point
// file on disk and its bytes in memory.
struct Setup {
    QuietHost host;
    CQuorvView view{host};
    std::string dir;
    std::string file;                                                 // the point file, as saved
    std::string bytes;                                                // its content
    std::unique_ptr<CurvePoint[]> points{new CurvePoint[kMaxPoints]}; // what a load reads

    Setup() {
        std::string pattern = std::filesystem::temp_directory_path() / "quorv-bench-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        dir = pattern;
        file = dir + "/points";
        std::mt19937 rng(1);
        for (int i = 0; i < kMaxPoints; ++i)
            view.Model().m_points[i] = {static_cast<double>(rng() % 2000),
                                        static_cast<double>(rng() % 1000), false};
        view.Model().m_nPoints = kMaxPoints;
        view.State().m_halfHeight = 500.0f;
        bytes = PointFileText(view.Model().m_points.get(), view.Model().m_nPoints);
        if (!SaveFileSafely(file, [&](ByteSink& s) {
                 return s.Write(bytes.data(), bytes.size());
             }).ok)
            std::abort();
    }
    ~Setup() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Setup& Shared() {
    static Setup s;
    return s;
}

void SetBytes(benchmark::State& state, std::size_t n) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

// Reads the whole point file with plain read calls; the bytes read.
std::size_t RawRead(const Setup& s, char* buf) {
    const int fd = ::open(s.file.c_str(), O_RDONLY);
    std::size_t got = 0;
    ssize_t n;
    while ((n = ::read(fd, buf + got, s.bytes.size() + 1 - got)) > 0)
        got += static_cast<std::size_t>(n);
    ::close(fd);
    return got;
}

// Writes the point file's bytes with one write call; false when it failed.
bool RawWrite(const Setup& s, const std::string& out) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const ssize_t n = ::write(fd, s.bytes.data(), s.bytes.size());
    ::close(fd);
    return n == static_cast<ssize_t>(s.bytes.size());
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void BM_RawRead(benchmark::State& state) {
    Setup& s = Shared();
    std::unique_ptr<char[]> buf(new char[s.bytes.size() + 1]);
    for (auto _ : state)
        benchmark::DoNotOptimize(RawRead(s, buf.get()));
    SetBytes(state, s.bytes.size());
}

void BM_LoadPointFile(benchmark::State& state) {
    Setup& s = Shared();
    for (auto _ : state) {
        const LoadResult r = LoadPointFile(s.file, s.points.get(), kMaxPoints);
        if (r.status != ParseStatus::Done || r.count != kMaxPoints)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(s.points.get());
    }
    SetBytes(state, s.bytes.size());
}

// The parser alone, on the file's bytes in memory.
void BM_ParsePointFile(benchmark::State& state) {
    Setup& s = Shared();
    for (auto _ : state) {
        const ParsedPoints r = ParsePointFile(s.bytes, s.points.get(), kMaxPoints);
        if (r.status != ParseStatus::Done || r.count != kMaxPoints)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(s.points.get());
    }
    SetBytes(state, s.bytes.size());
}

// The whole command: the file parsed into the scratch array, which then
// becomes the polygon.
void BM_OnPointsLoad(benchmark::State& state) {
    Setup& s = Shared();
    s.host.path = s.file;
    for (auto _ : state) {
        OnPointsLoad(s.view);
        if (s.view.Model().m_nPoints != kMaxPoints)
            state.SkipWithError("load failed");
    }
    SetBytes(state, s.bytes.size());
}

// Part of every load: the old polygon loses its static flags first.
void BM_ClearStaticFlags(benchmark::State& state) {
    Setup& s = Shared();
    s.view.Model().m_nPoints = kMaxPoints;
    for (auto _ : state) {
        s.view.Model().ClearStaticFlags();
        benchmark::DoNotOptimize(s.view.Model().m_points.get());
    }
}

void BM_RawWrite(benchmark::State& state) {
    Setup& s = Shared();
    const std::string out = s.dir + "/raw";
    for (auto _ : state)
        if (!RawWrite(s, out))
            state.SkipWithError("write failed");
    SetBytes(state, s.bytes.size());
}

// Formatting and the safe save: temporary file, writes, close, rename.
void BM_SavePointFile(benchmark::State& state) {
    Setup& s = Shared();
    const std::string out = s.dir + "/saved";
    const CurvePoint* pts = s.view.Model().m_points.get();
    for (auto _ : state) {
        if (!SaveFileSafely(out, [&](ByteSink& sink) {
                 return WritePointFile(pts, kMaxPoints, sink);
             }).ok)
            state.SkipWithError("save failed");
    }
    SetBytes(state, s.bytes.size());
}

// The whole command: the point file and the PostScript drawing.
void BM_OnPointsSave(benchmark::State& state) {
    Setup& s = Shared();
    s.host.path = s.dir + "/command";
    for (auto _ : state)
        OnPointsSave(s.view);
    SetBytes(state, s.bytes.size());
}

// The load command and the raw read taking turns in every iteration, so
// that both see the same state of the machine: `ratio` is load over read.
void BM_LoadOverRawRead(benchmark::State& state) {
    Setup& s = Shared();
    s.host.path = s.file;
    std::unique_ptr<char[]> buf(new char[s.bytes.size() + 1]);
    double raw = 0, load = 0;
    for (auto _ : state) {
        const auto r0 = Clock::now();
        benchmark::DoNotOptimize(RawRead(s, buf.get()));
        const auto r1 = Clock::now();
        OnPointsLoad(s.view);
        const auto l1 = Clock::now();
        if (s.view.Model().m_nPoints != kMaxPoints)
            state.SkipWithError("load failed");
        raw += Seconds(r0, r1);
        load += Seconds(r1, l1);
    }
    state.counters["ratio"] = load / raw;
}

// The point file's safe save and the raw write taking turns: `ratio` is
// save over write.
void BM_SaveOverRawWrite(benchmark::State& state) {
    Setup& s = Shared();
    const std::string rawOut = s.dir + "/raw";
    const std::string out = s.dir + "/saved";
    const CurvePoint* pts = s.view.Model().m_points.get();
    double raw = 0, save = 0;
    for (auto _ : state) {
        const auto w0 = Clock::now();
        const bool wrote = RawWrite(s, rawOut);
        const auto w1 = Clock::now();
        const bool saved = SaveFileSafely(out, [&](ByteSink& sink) {
                               return WritePointFile(pts, kMaxPoints, sink);
                           }).ok;
        const auto s1 = Clock::now();
        if (!wrote || !saved)
            state.SkipWithError("write failed");
        raw += Seconds(w0, w1);
        save += Seconds(w1, s1);
    }
    state.counters["ratio"] = save / raw;
}

BENCHMARK(BM_LoadOverRawRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOverRawWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPointFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParsePointFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnPointsLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearStaticFlags)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePointFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnPointsSave)->Unit(benchmark::kMillisecond);

} // namespace
