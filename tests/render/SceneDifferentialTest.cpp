// SPDX-License-Identifier: MIT
// Seeded random differential tests of the canvas's pictures on the real Mesa
// GL, pixel for pixel:
// - Backends: a random scene painted by the batched back-end, which leaves
//   out primitives that later ones cover, against the immediate one;
// - Retained: the retained frame after each of a random sequence of mouse
//   edits against a fresh full paint of the same view by the same kind of
//   back-end;
// - both again with the view zoomed and panned (and, in the edit sequences,
//   zoomed and panned between the edits);
// - far lines: a few long segments zoomed up to 4096 times about a point of
//   one of them, their ends far off the canvas, painted by every back-end
//   alike and lighting the pixels where the lines cross the canvas.
// Each scene comes from its seed alone. A difference names the seed, the
// scene, the first differing pixel and both colours; QUORV_DIFF_SEED=<seed>
// runs that one seed (pick the check with --gtest_filter), QUORV_DIFF_SOAK=1
// runs thousands. Seeds that once differed stay below as named cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <GL/gl.h>

#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "app/commands/EditorSession.h"
#include "editor/CQuorvView.h"
#include "render/BatchedGl.h"
#include "render/ImmediateGl.h"
#include "render/RetainedCanvas.h"
#include "render/Scene.h"
#include "render/offscreen/OffscreenGl.h"
#include "tests/render/RandomEdits.h"
#include "tests/render/Scenes.h"

namespace {

// ---------------------------------------------------------------------------
// The back-end choice and the retained frame. Every call of this file that
// picks a back-end or works a retained frame goes through MakeBatched,
// MakeImmediate and RetainedSurface, so that following a change of those
// interfaces touches nothing below them.
// ---------------------------------------------------------------------------

// The canvas's batched back-end, culling covered primitives (`cull`) or not.
std::unique_ptr<GlApi> MakeBatched(bool cull) {
    auto gl = std::make_unique<BatchedGl>();
    gl->SetCulling(cull ? CullMode::On : CullMode::Off);
    return gl;
}

std::unique_ptr<GlApi> MakeImmediate() {
    return std::make_unique<ImmediateGl>();
}

// The retained frame of one view: Draw paints the next frame into the bound
// framebuffer of dw x dh device pixels (partial after a mouse edit, while
// the frame is kept) and says whether it was partial.
using RetainedSurface = RetainedCanvas;

// ---------------------------------------------------------------------------

bool Soak() {
    const char* s = std::getenv("QUORV_DIFF_SOAK");
    return s != nullptr && *s != '\0' && *s != '0';
}

#ifdef QUORV_DIFF_LIGHT
constexpr bool kLight = true;
#else
constexpr bool kLight = false;
#endif

// The seeds a run takes: the normal suite's, the soak's (QUORV_DIFF_SOAK,
// following on from them), and fewer in a sanitizer build
// (QUORV_DIFF_LIGHT, set by CMake there).
struct SeedRange {
    std::uint32_t first, count;
};

// The seed QUORV_DIFF_SEED names, if any.
std::optional<std::uint32_t> OneSeed() {
    const char* s = std::getenv("QUORV_DIFF_SEED");
    if (s == nullptr || *s == '\0')
        return std::nullopt;
    char* end = nullptr;
    const unsigned long v = std::strtoul(s, &end, 10);
    if (*end != '\0')
        return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

std::string TestName() {
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    return t ? std::string(t->test_suite_name()) + "." + t->name() : std::string("?");
}

// A paint that never ends would leave only CTest's timeout, which names no
// scene: while a HangWatch lives, a thread waits for it, and when it has
// lived far longer than any scene needs (QUORV_DIFF_HANG_SECONDS; 120 by
// default, 900 in a sanitizer build) names what it watches and ends the
// process as failed.
class HangWatch {
  public:
    explicit HangWatch(std::string what) {
        State& st = Shared();
        const std::lock_guard<std::mutex> lock(st.m);
        st.what = std::move(what);
        st.since = std::chrono::steady_clock::now();
        st.watching = true;
        if (!st.started) {
            std::thread(Watch).detach();
            st.started = true;
        }
    }
    ~HangWatch() {
        State& st = Shared();
        const std::lock_guard<std::mutex> lock(st.m);
        st.watching = false;
    }
    // What the live watch names from now on.
    static void Now(std::string what) {
        State& st = Shared();
        const std::lock_guard<std::mutex> lock(st.m);
        st.what = std::move(what);
    }
    HangWatch(const HangWatch&) = delete;
    HangWatch& operator=(const HangWatch&) = delete;

  private:
    struct State {
        std::mutex m;
        std::condition_variable cv;
        std::string what;
        std::chrono::steady_clock::time_point since;
        bool watching = false;
        bool started = false;
    };
    // Never freed: the thread waits on it until the process ends.
    static State& Shared() {
        static State* st = new State;
        return *st;
    }
    static void Watch() {
        const char* env = std::getenv("QUORV_DIFF_HANG_SECONDS");
        const long limit = env != nullptr && std::atol(env) > 0 ? std::atol(env)
                           : kLight                             ? 900
                                                                : 120;
        State& st = Shared();
        std::unique_lock<std::mutex> lock(st.m);
        for (;;) {
            st.cv.wait_for(lock, std::chrono::seconds(1));
            if (st.watching &&
                std::chrono::steady_clock::now() - st.since > std::chrono::seconds(limit)) {
                std::fprintf(stderr, "\n%s did not finish within %ld s\n", st.what.c_str(), limit);
                std::fflush(stderr);
                std::_Exit(1);
            }
        }
    }
};

// Two contexts: one keeps the retained frame, the other paints afresh (and
// both back-ends of the first check, one after the other).
struct Contexts {
    std::unique_ptr<OffscreenGl> retained, fresh;
    std::string error;
};

Contexts& Gl() {
    static Contexts c = [] {
        // Four raster threads at most: with one per core, LeakSanitizer's
        // scan of the threads' dynamic TLS at exit crashes in the sanitizer
        // runtime on this system (Mesa's libraries are loaded at run time).
        setenv("LP_NUM_THREADS", "4", 0);
        Contexts made;
        Outcome a = OffscreenGl::Create(made.retained);
        Outcome b = a.ok ? OffscreenGl::Create(made.fresh) : a;
        if (!a.ok || !b.ok)
            made.error = a.ok ? b.reason : a.reason;
        return made;
    }();
    return c;
}

// Backends and FarBackends are check A, on scenes within the canvas and
// on walks with points far off it; Retained is check B; the zoomed checks
// are A and B under a random zoom and pan; DenseBackends is check A on
// walks with steps far below a pixel and on dense circles, mostly without
// markers, where tens of dots and segments share each pixel; WholeBackends
// is check A on the points users give (clicks and point files): dense walks
// of whole-number points, refined into halves, quarters and eighths;
// FarLineBackends is check A with the unculled batched paint too and the
// crossing pixels checked, and FarLineRetained check B, on long segments
// under deep zoom (MakeFarLineScene).
enum class Check {
    Backends,
    FarBackends,
    Retained,
    ZoomedBackends,
    ZoomedRetained,
    DenseBackends,
    WholeBackends,
    FarLineBackends,
    FarLineRetained
};

bool IsRetained(Check c) {
    return c == Check::Retained || c == Check::ZoomedRetained || c == Check::FarLineRetained;
}

SeedRange Seeds(Check check) {
    const std::uint32_t divisor = kLight ? 10 : 1;
    const bool soak = Soak();
    switch (check) {
    case Check::Backends:
        return soak ? SeedRange{1001, 4000 / divisor} : SeedRange{1, 300 / divisor};
    case Check::FarBackends:
        return soak ? SeedRange{1001, 100 / divisor} : SeedRange{1, kLight ? 3 : 12};
    case Check::ZoomedBackends:
        return soak ? SeedRange{1001, 2000 / divisor} : SeedRange{1, 400 / divisor};
    case Check::ZoomedRetained:
        return soak ? SeedRange{1001, 200 / divisor} : SeedRange{1, 20 / divisor};
    case Check::DenseBackends:
        return soak ? SeedRange{1001, 1000 / divisor} : SeedRange{1, 100 / divisor};
    case Check::WholeBackends:
        return soak ? SeedRange{1001, 3000 / divisor} : SeedRange{1, 300 / divisor};
    case Check::FarLineBackends:
        return soak ? SeedRange{1001, 1500 / divisor} : SeedRange{1, 80 / divisor};
    case Check::FarLineRetained:
        return soak ? SeedRange{1001, 200 / divisor} : SeedRange{1, 20 / divisor};
    case Check::Retained:
        break;
    }
    return soak ? SeedRange{1001, 400 / divisor} : SeedRange{1, 30 / divisor};
}

enum class Kind { Walk, Circle, Points, Far, WholeWalk, FarLines };

// Everything a seed decides.
struct Scene {
    std::uint32_t seed = 0;
    Check check = Check::Backends;
    Kind kind = Kind::Walk;
    int n = 0;       // points generated, before the refinement steps
    double step = 0; // walk: largest step in each axis
    // Whole walk: the box its points stay in (canvas pixels).
    int walkW = 0, walkH = 0;
    double radius = 0; // circle
    double cx = 0, cy = 0;
    double staticShare = 0;
    FarReach reach = FarReach::IntLimits;
    bool closed = false;       // the first point repeated at the end
    std::vector<int> commands; // refinement steps, as command ids
    int w = 0, h = 0;          // canvas pixels
    double scale = 1.0;        // device pixels to a canvas pixel
    bool grid = true, markers = true, previous = true, comb = false;
    int combLonger = 0, combDenser = 0; // the comb's doublings of scale and density
    int previewScheme = kPreviewNone, previewLevels = kDefaultPreviewLevels;
    bool batched = true; // Retained: the back-end of both frames
    int edits = 0;       // Retained: actions in the sequence
    // Zoomed checks: the zoom, and the point of the polygon (by its share of
    // the count) put at the share (ax, ay) of the canvas; the pan follows.
    bool zoomed = false;
    double zoom = 1.0;
    double anchor = 0, ax = 0, ay = 0;
    bool wholePan = true; // the pan rounded to whole pixels
    // Far lines: the points' spread about the canvas's middle (canvas
    // pixels), whether they are whole numbers, and where along which
    // segment of the polygon (by its share of the count) the anchor lies.
    double spread = 0;
    bool wholeEnds = false;
    double along = 0.5;

    int DeviceWidth() const { return static_cast<int>(std::lround(w * scale)); }
    int DeviceHeight() const { return static_cast<int>(std::lround(h * scale)); }
};

// A size between lo and hi, spread evenly on a log scale.
int LogUniform(std::mt19937& rng, double lo, double hi) {
    std::uniform_real_distribution<double> u(std::log(lo), std::log(hi));
    return static_cast<int>(std::lround(std::exp(u(rng))));
}

Scene MakeWholeScene(std::uint32_t seed);
Scene MakeFarLineScene(std::uint32_t seed, Check check);

Scene MakeScene(std::uint32_t seed, Check check) {
    if (check == Check::WholeBackends)
        return MakeWholeScene(seed);
    if (check == Check::FarLineBackends || check == Check::FarLineRetained)
        return MakeFarLineScene(seed, check);
    std::seed_seq seq{seed, static_cast<std::uint32_t>(check), 0x51D1FFu};
    std::mt19937 rng(seq);
    std::uniform_int_distribution<int> pct(0, 99);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    Scene s;
    s.seed = seed;
    s.check = check;
    const bool retained = IsRetained(check);
    // Points after the refinement steps: mostly small and medium, a few
    // large, up to the capacity.
    const int size = pct(rng);
    int target = 0;
    if (size < (retained ? 70 : 55))
        target = LogUniform(rng, 100, 2000);
    else if (size < (retained ? 98 : 97))
        target = LogUniform(rng, 2000, retained ? 20'000 : 50'000);
    else
        target = LogUniform(rng, 50'000, kMaxPoints);
    // Small canvases often, where the points crowd the pixels and most
    // primitives are covered by later ones.
    const bool crowded = pct(rng) < 45;
    s.w = LogUniform(rng, 16, crowded ? 120 : 600);
    s.h = LogUniform(rng, 12, crowded ? 100 : 500);
    const double scales[] = {1.0, 1.0, 1.25, 1.5, 2.0};
    s.scale = scales[std::uniform_int_distribution<int>(0, 4)(rng)];
    const int kind = pct(rng);
    s.kind = check == Check::FarBackends ? Kind::Far
             : kind < 48                 ? Kind::Walk
             : kind < 74                 ? Kind::Circle
                                         : Kind::Points;
    s.step = 1.0 + 29.0 * u(rng);
    s.radius = std::max(2.0, (0.1 + 0.4 * u(rng)) * std::min(s.w, s.h));
    s.cx = s.w * (0.3 + 0.4 * u(rng));
    s.cy = s.h * (0.3 + 0.4 * u(rng));
    s.staticShare = pct(rng) < 20 ? 0.0 : 0.3 * u(rng);
    s.reach = pct(rng) < 50 ? FarReach::IntLimits : FarReach::Huge;
    s.closed = pct(rng) < (s.kind == Kind::Circle ? 60 : 30);
    // Up to three steps, forward mostly; the points generated are as many
    // as make about `target` after the forward ones.
    const int steps = std::uniform_int_distribution<int>(0, 3)(rng);
    int forward = 0;
    for (int k = 0; k < steps; ++k) {
        const int r = pct(rng);
        const int id = r < 35   ? ID_SCHEME_SP3
                       : r < 70 ? ID_SCHEME_SP4
                       : r < 85 ? ID_SCHEME_BUTTERFLY
                       : r < 93 ? ID_SCHEME_SP3_REVERSE
                                : ID_SCHEME_SP4_REVERSE;
        forward += id == ID_SCHEME_SP3 || id == ID_SCHEME_SP4 || id == ID_SCHEME_BUTTERFLY;
        s.commands.push_back(id);
    }
    s.n = std::max(4, target >> forward);
    s.grid = pct(rng) < 50;
    s.markers = pct(rng) < 75;
    s.previous = pct(rng) < 75;
    if (pct(rng) < 25) {
        s.previewScheme = std::uniform_int_distribution<int>(SCHEME_SP3, SCHEME_BUTTERFLY)(rng);
        // Levels that keep the preview within the capacity, at least one.
        int most = 1;
        while (most < kMaxPreviewLevels &&
               (static_cast<long long>(target) << (most + 1)) <= kMaxPoints)
            ++most;
        s.previewLevels = std::uniform_int_distribution<int>(1, most)(rng);
    }
    s.comb = pct(rng) < 25;
    s.batched = pct(rng) < 80;
    s.edits = target > 20'000 ? 6 : 40;
    // The comb's options from a stream of their own, so that the rest of
    // every seed's scene stays as it was: the default half the time.
    std::seed_seq combSeq{seed, static_cast<std::uint32_t>(check), 0xC0FBu};
    std::mt19937 combRng(combSeq);
    if (s.comb && pct(combRng) >= 50) {
        s.combLonger = std::uniform_int_distribution<int>(-3, 3)(combRng);
        s.combDenser = std::uniform_int_distribution<int>(-4, 4)(combRng);
    }
    if (check == Check::ZoomedBackends || check == Check::ZoomedRetained) {
        // Drawn after everything else, so that the scene is the one the
        // same draws give unzoomed.
        s.zoomed = true;
        const int z = pct(rng);
        if (z < 50) // a power of two, mostly magnifying
            s.zoom = std::ldexp(1.0, std::uniform_int_distribution<int>(-4, 12)(rng));
        else if (z < 85) // any zoom in the range
            s.zoom = std::exp(std::uniform_real_distribution<double>(std::log(kMinZoom),
                                                                     std::log(kMaxZoom))(rng));
        else // 100 % with a pan
            s.zoom = 1.0;
        s.anchor = u(rng);
        s.ax = u(rng);
        s.ay = u(rng);
        s.wholePan = pct(rng) < 50;
    }
    if (check == Check::DenseBackends) {
        s.kind = pct(rng) < 60 ? Kind::Walk : Kind::Circle;
        s.step =
            std::exp(std::uniform_real_distribution<double>(std::log(0.002), std::log(0.8))(rng));
        s.markers = pct(rng) < 15;
    }
    return s;
}

// A scene of whole-number points: a dense walk of whole steps of 2 to 8
// pixels, one to three sp3 or sp4 steps (coordinates of halves, quarters
// and eighths), the canvas sizes of a window, every layer, and zooms that
// map whole points onto halves and whole pixels.
Scene MakeWholeScene(std::uint32_t seed) {
    std::seed_seq seq{seed, static_cast<std::uint32_t>(Check::WholeBackends), 0x3B01Eu};
    std::mt19937 rng(seq);
    std::uniform_int_distribution<int> pct(0, 99);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    Scene s;
    s.seed = seed;
    s.check = Check::WholeBackends;
    s.kind = Kind::WholeWalk;
    if (pct(rng) < 70) {
        s.w = std::uniform_int_distribution<int>(400, 640)(rng);
        s.h = std::uniform_int_distribution<int>(300, 480)(rng);
    } else {
        s.w = LogUniform(rng, 24, 900);
        s.h = LogUniform(rng, 16, 700);
    }
    const double scales[] = {1.0, 1.0, 1.0, 1.25, 1.5, 2.0};
    s.scale = scales[std::uniform_int_distribution<int>(0, 5)(rng)];
    s.step = std::uniform_int_distribution<int>(2, 8)(rng);
    const int steps = std::uniform_int_distribution<int>(1, 3)(rng);
    for (int k = 0; k < steps; ++k)
        s.commands.push_back(pct(rng) < 50 ? ID_SCHEME_SP3 : ID_SCHEME_SP4);
    // Points after the steps: mostly the dense 20,000 .. 60,000.
    const int target = pct(rng) < 80 ? std::uniform_int_distribution<int>(20'000, 60'000)(rng)
                                     : LogUniform(rng, 500, 20'000);
    s.n = std::max(4, target >> steps);
    s.staticShare = pct(rng) < 30 ? 0.0 : 0.2 * u(rng);
    s.closed = pct(rng) < 30;
    s.grid = pct(rng) < 50;
    s.markers = pct(rng) < 70;
    s.previous = pct(rng) < 75;
    if (pct(rng) < 25) {
        s.previewScheme = std::uniform_int_distribution<int>(SCHEME_SP3, SCHEME_BUTTERFLY)(rng);
        s.previewLevels = std::uniform_int_distribution<int>(1, 3)(rng);
    }
    s.comb = pct(rng) < 25;
    const int z = pct(rng);
    const double zooms[] = {0.5, 2.0, 0.25, 4.0};
    s.zoom = z < 55 ? 1.0 : zooms[std::uniform_int_distribution<int>(0, 3)(rng)];
    s.zoomed = s.zoom != 1.0 || z < 60;
    // The walk fills what the zoom shows of the canvas, or a little more.
    s.walkW = std::max(2, static_cast<int>(std::lround(s.w / s.zoom * (0.6 + 0.6 * u(rng)))));
    s.walkH = std::max(2, static_cast<int>(std::lround(s.h / s.zoom * (0.6 + 0.6 * u(rng)))));
    s.anchor = u(rng);
    s.ax = u(rng);
    s.ay = u(rng);
    s.wholePan = true;
    return s;
}

// A scene of a few long segments (3 to 40 points, spread over up to 50,000
// canvas pixels, whole numbers or not), at most one refinement step, every
// layer at times, and a zoom of 2 to 4096 (a power of two or any) about a
// point of one segment put anywhere on the canvas, the pan whole or not:
// most ends lie far beyond the canvas, millions of screen pixels off at the
// deepest zooms, and the anchor's segment crosses the canvas.
Scene MakeFarLineScene(std::uint32_t seed, Check check) {
    std::seed_seq seq{seed, static_cast<std::uint32_t>(check), 0xFA51Eu};
    std::mt19937 rng(seq);
    std::uniform_int_distribution<int> pct(0, 99);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    Scene s;
    s.seed = seed;
    s.check = check;
    s.kind = Kind::FarLines;
    s.w = LogUniform(rng, 24, 640);
    s.h = LogUniform(rng, 16, 480);
    const double scales[] = {1.0, 1.0, 1.25, 1.5, 2.0};
    s.scale = scales[std::uniform_int_distribution<int>(0, 4)(rng)];
    s.n = std::uniform_int_distribution<int>(3, 40)(rng);
    s.spread = LogUniform(rng, 50, 50'000);
    s.wholeEnds = pct(rng) < 50;
    s.staticShare = pct(rng) < 50 ? 0.0 : 0.3 * u(rng);
    s.closed = pct(rng) < 30;
    if (pct(rng) < 30)
        s.commands.push_back(pct(rng) < 50 ? ID_SCHEME_SP3 : ID_SCHEME_SP4);
    s.grid = pct(rng) < 30;
    s.markers = pct(rng) < 60;
    s.previous = pct(rng) < 60;
    if (pct(rng) < 25) {
        s.previewScheme = std::uniform_int_distribution<int>(SCHEME_SP3, SCHEME_BUTTERFLY)(rng);
        s.previewLevels = std::uniform_int_distribution<int>(1, 3)(rng);
    }
    s.comb = pct(rng) < 25;
    s.batched = pct(rng) < 70;
    s.edits = 20;
    s.zoomed = true;
    const int z = pct(rng);
    s.zoom = z < 30   ? kMaxZoom
             : z < 65 ? std::ldexp(1.0, std::uniform_int_distribution<int>(1, 12)(rng))
                      : std::exp(std::uniform_real_distribution<double>(std::log(2.0),
                                                                        std::log(kMaxZoom))(rng));
    s.anchor = u(rng);
    s.along = u(rng);
    s.ax = u(rng);
    s.ay = u(rng);
    s.wholePan = pct(rng) < 50;
    return s;
}

// n points spread about the middle of a w x h canvas: each coordinate
// uniform within `spread` of it, rounded to a whole number with `whole`;
// about `staticShare` of them static.
void FillFarLines(CurvePoint* out, int n, int w, int h, std::uint32_t seed, double spread,
                  bool whole, double staticShare) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-spread, spread);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i < n; ++i) {
        double x = w / 2.0 + d(rng), y = h / 2.0 + d(rng);
        if (whole) {
            x = std::round(x);
            y = std::round(y);
        }
        out[i] = {x, y, u(rng) < staticShare};
    }
}

std::string CommandName(int id) {
    for (const ::CommandName& c : AllCommands())
        if (c.id == id)
            return std::string(c.name);
    return std::to_string(id);
}

std::string Fixed(double v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

const char* SchemeName(int scheme) {
    switch (scheme) {
    case SCHEME_SP3:
        return "sp3";
    case SCHEME_SP4:
        return "sp4";
    case SCHEME_BUTTERFLY:
        return "Butterfly";
    default:
        return "none";
    }
}

// The scene as built: what the seed chose and the point counts the
// refinement steps left.
std::string Describe(const Scene& s, const CQuorvView& view) {
    std::ostringstream os;
    const char* checks[] = {"backends",        "far backends",      "retained",
                            "zoomed backends", "zoomed retained",   "dense backends",
                            "whole backends",  "far line backends", "far line retained"};
    os << checks[static_cast<int>(s.check)] << " seed " << s.seed << ": ";
    switch (s.kind) {
    case Kind::Walk:
        os << "walk of " << s.n << " points, steps up to " << Fixed(s.step, 2) << " px";
        break;
    case Kind::Circle:
        os << "circle of " << s.n << " points, radius " << Fixed(s.radius, 2) << " at ("
           << Fixed(s.cx, 2) << ", " << Fixed(s.cy, 2) << ")";
        break;
    case Kind::Points:
        os << "random points, " << s.n;
        break;
    case Kind::Far:
        os << "walk of " << s.n << " points, a fifth near "
           << (s.reach == FarReach::IntLimits ? "+-2147483647" : "+-1e15");
        break;
    case Kind::WholeWalk:
        os << "whole walk of " << s.n << " points, steps up to " << s.step << " px in " << s.walkW
           << "x" << s.walkH;
        break;
    case Kind::FarLines:
        os << (s.wholeEnds ? "whole" : "real") << " far lines, " << s.n << " points within "
           << s.spread << " px, anchor at " << Fixed(s.along, 3) << " along the segment at "
           << Fixed(s.anchor, 3) << " of the polygon";
        break;
    }
    os << ", " << Fixed(100 * s.staticShare, 1) << "% static" << (s.closed ? ", closed" : "");
    for (const int id : s.commands)
        os << ", " << CommandName(id);
    os << " -> " << view.Model().m_nPoints << " points, previous " << view.Model().m_nPrevPoints
       << "; canvas " << s.w << "x" << s.h << " at scale " << s.scale << "; grid "
       << (s.grid ? "on" : "off") << ", markers " << (s.markers ? "on" : "off") << ", previous "
       << (s.previous ? "shown" : "hidden") << ", preview " << SchemeName(s.previewScheme);
    if (s.previewScheme != kPreviewNone)
        os << " x" << s.previewLevels;
    os << ", comb " << (s.comb ? "on" : "off");
    if (s.combLonger != 0 || s.combDenser != 0)
        os << " (longer " << s.combLonger << ", denser " << s.combDenser << ")";
    if (s.zoomed) {
        const ViewMap& m = view.Map();
        os << "; zoom " << Fixed(m.zoom, 6) << ", pan " << Fixed(m.panX, 3) << ", "
           << Fixed(m.panY, 3);
    }
    if (IsRetained(s.check))
        os << "; " << (s.batched ? "batched" : "immediate") << ", " << s.edits << " edits";
    return os.str();
}

// n whole-number points of a walk inside a w x h box, whole steps of up to
// `step` pixels in each axis (reflected at the box's edges), about
// `staticShare` of them static.
void FillWholeWalk(CurvePoint* out, int n, int w, int h, std::uint32_t seed, int step,
                   double staticShare) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(-step, step);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const auto reflect = [](int v, int size) {
        if (v < 0)
            v = -v;
        if (v > size)
            v = 2 * size - v;
        return std::clamp(v, 0, size);
    };
    int x = w / 2, y = h / 2;
    for (int i = 0; i < n; ++i) {
        x = reflect(x + d(rng), w);
        y = reflect(y + d(rng), h);
        out[i] = {static_cast<double>(x), static_cast<double>(y), u(rng) < staticShare};
    }
}

// Fills the view with the scene: points, refinement steps through the
// view's commands, and the views shown.
void Build(const Scene& s, EditorSession& session) {
    CQuorvView& view = session.view;
    CurvePoint* pts = view.Model().m_points.get();
    const std::uint32_t fill = s.seed * 7919u + 13u;
    switch (s.kind) {
    case Kind::Walk:
        FillRandomWalk(pts, s.n, s.w, s.h, fill, s.step, s.staticShare);
        break;
    case Kind::Circle:
        FillDenseCircle(pts, s.n, s.cx, s.cy, s.radius);
        MarkStatic(pts, s.n, s.staticShare, fill);
        break;
    case Kind::Points:
        FillRandomPoints(pts, s.n, s.w, s.h, fill, s.staticShare);
        break;
    case Kind::Far:
        FillFarPoints(pts, s.n, s.w, s.h, fill, s.reach);
        break;
    case Kind::WholeWalk:
        FillWholeWalk(pts, s.n, s.walkW, s.walkH, fill, static_cast<int>(s.step), s.staticShare);
        break;
    case Kind::FarLines:
        FillFarLines(pts, s.n, s.w, s.h, fill, s.spread, s.wholeEnds, s.staticShare);
        break;
    }
    view.Model().m_nPoints = s.n;
    if (s.closed) {
        pts[s.n] = pts[0];
        ++view.Model().m_nPoints;
    }
    view.Model().m_nPrevPoints = 0;
    for (const int id : s.commands)
        RunCommand(session, id);
    view.State().m_bShowGrid = s.grid;
    view.State().m_bShowMarkers = s.markers;
    view.State().m_bShowPrevious = s.previous;
    if (s.previewScheme != kPreviewNone)
        SetPreview(view, session.sides, s.previewScheme, s.previewLevels);
    SetComb(view, session.sides, s.comb);
    for (int k = 0; k < s.combLonger; ++k)
        OnCombLonger(view, session.sides);
    for (int k = 0; k > s.combLonger; --k)
        OnCombShorter(view, session.sides);
    for (int k = 0; k < s.combDenser; ++k)
        OnCombDenser(view, session.sides);
    for (int k = 0; k > s.combDenser; --k)
        OnCombSparser(view, session.sides);
    if (s.kind == Kind::FarLines && view.Model().m_nPoints >= 2) {
        // The anchor, a point of a segment of the polygon as refined, at
        // its place on the canvas.
        const int i = 1 + std::min(view.Model().m_nPoints - 2,
                                   static_cast<int>(s.anchor * (view.Model().m_nPoints - 1)));
        const CurvePoint a = view.Model().m_points[static_cast<std::size_t>(i - 1)];
        const CurvePoint b = view.Model().m_points[static_cast<std::size_t>(i)];
        const double cx = a.x + s.along * (b.x - a.x), cy = a.y + s.along * (b.y - a.y);
        double px = s.ax * s.w - cx * s.zoom, py = s.ay * s.h - cy * s.zoom;
        if (s.wholePan) {
            px = std::round(px);
            py = std::round(py);
        }
        view.SetViewMap({s.zoom, px, py});
    } else if (s.zoomed && s.kind == Kind::WholeWalk) {
        // The walk's box about the middle of the canvas, moved by a whole
        // pan of up to a sixth of the canvas.
        const double px = std::round((s.w - s.walkW * s.zoom) / 2 + (s.ax - 0.5) * s.w / 3);
        const double py = std::round((s.h - s.walkH * s.zoom) / 2 + (s.ay - 0.5) * s.h / 3);
        view.SetViewMap({s.zoom, px, py});
    } else if (s.zoomed && view.Model().m_nPoints > 0) {
        // The anchor point at its place on the canvas.
        const int i = std::min(view.Model().m_nPoints - 1,
                               static_cast<int>(s.anchor * view.Model().m_nPoints));
        const CurvePoint c = view.Model().m_points[static_cast<std::size_t>(i)];
        double px = s.ax * s.w - c.x * s.zoom, py = s.ay * s.h - c.y * s.zoom;
        if (s.wholePan) {
            px = std::round(px);
            py = std::round(py);
        }
        view.SetViewMap({s.zoom, px, py});
    }
}

// The host of the views: repaints draw a retained frame into the retained
// context while `surface` is set, and nothing otherwise; boxes and dialogs
// go unanswered.
class DiffHost : public ViewHost {
  public:
    RetainedSurface* surface = nullptr;
    GlApi* gl = nullptr;
    int dw = 0, dh = 0;
    bool lastPartial = false;

    void RedrawWindow() override {
        if (surface == nullptr)
            return;
        OffscreenGl& c = *Gl().retained;
        if (!c.Bind(dw, dh)) {
            ADD_FAILURE() << "cannot bind the retained frame's framebuffer";
            return;
        }
        lastPartial = surface->Draw(*gl, dw, dh);
        c.Release();
    }
    void MessageBox(const std::string&, MessageIcon) override {}
    void SetDocumentTitle(const std::string&) override {}
    std::optional<std::string> AskOpenFileName() override { return std::nullopt; }
    std::optional<std::string> AskSaveFileName() override { return std::nullopt; }
};

std::string Hex(Rgba c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

// Pixels that differ between two pictures of one size, and the first of
// them (top row first).
struct Difference {
    long long pixels = 0;
    int x = -1, y = -1;
    Rgba a{}, b{};
};

Difference Compare(const RgbaImage& a, const RgbaImage& b) {
    Difference d;
    if (a.width != b.width || a.height != b.height) {
        d.pixels = -1;
        return d;
    }
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (!(a.At(x, y) == b.At(x, y)) && d.pixels++ == 0) {
                d.x = x;
                d.y = y;
                d.a = a.At(x, y);
                d.b = b.At(x, y);
            }
    return d;
}

// "3 pixels differ, first at device (x, y), canvas (cx, cy): <a> #.., <b> #.."
std::string Show(const Difference& d, const Scene& s, const char* aName, const char* bName) {
    if (d.pixels < 0)
        return "the pictures differ in size";
    std::ostringstream os;
    os << d.pixels << (d.pixels == 1 ? " pixel differs" : " pixels differ") << ", first at device ("
       << d.x << ", " << d.y << "), canvas (" << Fixed(d.x / s.scale, 2) << ", "
       << Fixed(d.y / s.scale, 2) << "): " << aName << " " << Hex(d.a) << ", " << bName << " "
       << Hex(d.b);
    return os.str();
}

bool Lit(const RgbaImage& img) {
    for (std::size_t k = 0; k < img.pixels.size(); k += 4)
        if ((img.pixels[k] | img.pixels[k + 1] | img.pixels[k + 2]) != 0)
            return true;
    return false;
}

// A resize and a paint, as the canvas does on a scaled screen: the scene
// mapped in canvas pixels, the viewport in device pixels.
RgbaImage Paint(OffscreenGl& context, GlApi& gl, EditorSession& session, const Scene& s) {
    CQuorvView& view = session.view;
    const int dw = s.DeviceWidth(), dh = s.DeviceHeight();
    if (!context.Bind(dw, dh)) {
        ADD_FAILURE() << "cannot bind a framebuffer of " << dw << " x " << dh;
        return {};
    }
    OnSize(gl, view, s.w, s.h);
    gl.Viewport(0, 0, dw, dh);
    OnDraw(gl, session.Scene());
    RgbaImage image = context.Read();
    context.Release();
    return image;
}

// What one seed's check found: empty `failure` when the pictures agreed.
struct SeedResult {
    std::string failure;
    bool lit = false;            // the reference picture shows more than the background
    long long partialFrames = 0; // Retained
    long long frames = 0;        // Retained: frames compared
};

// Under an exact map (a power-of-two zoom and a whole pan, so that every
// mapped value is what the map's own arithmetic gives) with the grid, the
// preview and the comb off, the zoomed picture must be the picture at 100 %
// of the polygons mapped beforehand: the mapping and the off-canvas cut
// against the unzoomed path. Empty when they agree or the scene is not such.
std::optional<std::string> ExactZoomDiffers(OffscreenGl& context, const EditorSession& session,
                                            const Scene& s, const RgbaImage& zoomed) {
    const CQuorvView& view = session.view;
    const ViewMap& m = view.Map();
    int exponent = 0;
    if (!s.zoomed || m.IsIdentity() || std::frexp(m.zoom, &exponent) != 0.5 ||
        m.panX != std::round(m.panX) || m.panY != std::round(m.panY) || view.State().m_bShowGrid ||
        session.sides.m_nPreviewScheme != kPreviewNone || session.sides.m_bShowComb)
        return std::nullopt;
    DiffHost host;
    EditorSession mappedSession(host);
    CQuorvView& mapped = mappedSession.view;
    for (int i = 0; i < view.Model().m_nPoints; ++i)
        mapped.Model().m_points[static_cast<std::size_t>(i)] = m.ToScreen(view.Model().m_points[i]);
    for (int i = 0; i < view.Model().m_nPrevPoints; ++i)
        mapped.Model().m_prevPoints[static_cast<std::size_t>(i)] =
            m.ToScreen(view.Model().m_prevPoints[i]);
    mapped.Model().m_nPoints = view.Model().m_nPoints;
    mapped.Model().m_nPrevPoints = view.Model().m_nPrevPoints;
    mapped.State().m_bShowGrid = false;
    mapped.State().m_bShowMarkers = view.State().m_bShowMarkers;
    mapped.State().m_bShowPrevious = view.State().m_bShowPrevious;
    const auto immediate = MakeImmediate();
    const Difference d = Compare(Paint(context, *immediate, mappedSession, s), zoomed);
    if (d.pixels == 0)
        return std::nullopt;
    return Show(d, s, "mapped at 100 %", "zoomed");
}

// The words of a check A test's name that --gtest_filter picks it by.
std::string FilterOf(Check check) {
    return check == Check::Backends          ? "RandomScenes"
           : check == Check::FarBackends     ? "FarScenes"
           : check == Check::DenseBackends   ? "DenseScenes"
           : check == Check::WholeBackends   ? "WholeNumberScenes"
           : check == Check::FarLineBackends ? "FarLineScenes"
                                             : "ZoomedScenes";
}

// Check A: the batched back-end with its culling against the immediate one.
SeedResult RunBackends(std::uint32_t seed, Check check) {
    SeedResult out;
    const Scene s = MakeScene(seed, check);
    DiffHost host;
    EditorSession session(host);
    CQuorvView& view = session.view;
    Build(s, session);
    OffscreenGl& context = *Gl().fresh;
    const auto immediate = MakeImmediate();
    const auto batched = MakeBatched(true);
    const std::string scene = Describe(s, view);
    HangWatch::Now(scene + ", the immediate paint");
    const RgbaImage a = Paint(context, *immediate, session, s);
    HangWatch::Now(scene + ", the batched paint");
    const RgbaImage b = Paint(context, *batched, session, s);
    out.lit = Lit(a);
    if (const std::optional<std::string> exact = ExactZoomDiffers(context, session, s, a)) {
        out.failure = scene + "\n  " + *exact +
                      "\n  replay: QUORV_DIFF_SEED=" + std::to_string(seed) +
                      " render_diff_tests --gtest_filter='*" + FilterOf(check) + "*'";
        return out;
    }
    const Difference d = Compare(a, b);
    if (d.pixels == 0)
        return out;
    // Whether batching alone keeps the picture, to tell the culling's
    // faults from the batching's.
    const auto unculled = MakeBatched(false);
    HangWatch::Now(scene + ", the unculled batched paint");
    const Difference u = Compare(a, Paint(context, *unculled, session, s));
    out.failure =
        scene + "\n  " + Show(d, s, "immediate", "batched") + "\n  batched without culling: " +
        (u.pixels == 0 ? std::string("same as immediate") : Show(u, s, "immediate", "unculled")) +
        "\n  replay: QUORV_DIFF_SEED=" + std::to_string(seed) +
        " render_diff_tests --gtest_filter='*" + FilterOf(check) + "*'";
    return out;
}

// The colours the current polygon's layer paints with: its segments and,
// drawn over them, its markers or dots.
bool CurrentLayerColour(Rgba c) {
    const auto is = [c](int r, int g, int b) { return c.r == r && c.g == g && c.b == b; };
    return is(128, 255, 128) || is(255, 255, 26) || is(26, 26, 255) || is(255, 26, 26) ||
           is(255, 255, 255);
}

// Twice the largest move of a vertex snapped to the running GL's sub-pixel
// grid (GL_SUBPIXEL_BITS, at least the 4 that GL promises): 1/256 pixel on
// llvmpipe, where a line was seen to pass as little as 0.0014 pixel from a
// pixel edge on the side other than its exact position's.
double TieWidth() {
    static const double width = [] {
        OffscreenGl& context = *Gl().fresh;
        GLint bits = 4;
        if (context.Bind(8, 8)) {
            glGetIntegerv(GL_SUBPIXEL_BITS, &bits);
            context.Release();
        }
        return std::ldexp(1.0, -std::max<int>(bits, 4));
    }();
    return width;
}

// Where the current polygon's segments cross the picture, worked out in
// double from the segments themselves (in screen pixels; the cut to the
// guard band moves no pixel of the line): along each line's major axis, in
// every device column (row) whose centre lies more than two pixels inside
// the picture and from the line's ends, the pixel whose centre the line
// passes within half a pixel is what GL's diamond-exit rule lights. Found in
// one of the current layer's colours there, or, where the line passes
// within `tie` of a pixel edge, in one of the two pixels beside the edge:
// there the side is the rasteriser's to decide, by its snapping of the
// vertices to its sub-pixel grid (TieWidth) and their float rounding (about
// 1e-4 pixel). `checked` counts the pixels looked at.
std::optional<std::string> CrossingUnlit(const CQuorvView& view, const Scene& s,
                                         const RgbaImage& img, double tie, long long& checked) {
    const ViewMap& m = view.Map();
    const double sx = static_cast<double>(s.DeviceWidth()) / s.w;
    const double sy = static_cast<double>(s.DeviceHeight()) / s.h;
    for (int i = 1; i < view.Model().m_nPoints; ++i) {
        const CurvePoint a = m.ToScreen(view.Model().m_points[static_cast<std::size_t>(i - 1)]);
        const CurvePoint b = m.ToScreen(view.Model().m_points[static_cast<std::size_t>(i)]);
        // Device pixels, top row first, with the back-ends' shift.
        const double ax = a.x * sx + kVertexShift, ay = a.y * sy + kVertexShift;
        const double bx = b.x * sx + kVertexShift, by = b.y * sy + kVertexShift;
        const bool xMajor = std::abs(bx - ax) >= std::abs(by - ay);
        const double ua = xMajor ? ax : ay, ub = xMajor ? bx : by;
        const double va = xMajor ? ay : ax, vb = xMajor ? by : bx;
        if (!(std::abs(ub - ua) > 4.0))
            continue;
        const int uSize = xMajor ? img.width : img.height, vSize = xMajor ? img.height : img.width;
        const double lo = std::max(std::min(ua, ub) + 2.0, 2.0);
        const double hi = std::min(std::max(ua, ub) - 2.0, uSize - 2.0);
        for (long long k = static_cast<long long>(std::ceil(lo - 0.5));
             static_cast<double>(k) + 0.5 <= hi; ++k) {
            const double v = va + (vb - va) * ((static_cast<double>(k) + 0.5 - ua) / (ub - ua));
            if (!(v >= 2.0 && v <= vSize - 2.0))
                continue;
            const long long j = static_cast<long long>(std::floor(v));
            const double f = v - static_cast<double>(j);
            const auto lit = [&](long long jj) {
                const int x = static_cast<int>(xMajor ? k : jj),
                          y = static_cast<int>(xMajor ? jj : k);
                return CurrentLayerColour(img.At(x, y));
            };
            ++checked;
            if (lit(j) || (f < tie && lit(j - 1)) || (f > 1.0 - tie && lit(j + 1)))
                continue;
            std::ostringstream os;
            os << "segment " << i << " (" << Fixed(a.x, 3) << ", " << Fixed(a.y, 3) << ") - ("
               << Fixed(b.x, 3) << ", " << Fixed(b.y, 3) << ") screen pixels crosses device "
               << (xMajor ? "column " : "row ") << k << " at " << Fixed(v, 4) << ", but pixel ("
               << (xMajor ? k : j) << ", " << (xMajor ? j : k) << ") is "
               << Hex(img.At(static_cast<int>(xMajor ? k : j), static_cast<int>(xMajor ? j : k)));
            return os.str();
        }
    }
    return std::nullopt;
}

// Check A on far lines: the immediate paint against the batched one with and
// without its culling, and the immediate paint's crossing pixels.
SeedResult RunFarLines(std::uint32_t seed) {
    SeedResult out;
    const Scene s = MakeScene(seed, Check::FarLineBackends);
    DiffHost host;
    EditorSession session(host);
    CQuorvView& view = session.view;
    Build(s, session);
    OffscreenGl& context = *Gl().fresh;
    const std::string scene = Describe(s, view);
    const std::string replay = "\n  replay: QUORV_DIFF_SEED=" + std::to_string(seed) +
                               " render_diff_tests --gtest_filter='*FarLineScenes*'";
    HangWatch::Now(scene + ", the immediate paint");
    const auto immediate = MakeImmediate();
    const RgbaImage a = Paint(context, *immediate, session, s);
    long long checked = 0;
    if (const std::optional<std::string> unlit = CrossingUnlit(view, s, a, TieWidth(), checked)) {
        out.failure = scene + "\n  immediate: " + *unlit + replay;
        return out;
    }
    // Seeds whose lines cross the picture somewhere count as showing
    // something.
    out.lit = checked > 0;
    for (const bool cull : {true, false}) {
        HangWatch::Now(scene + (cull ? ", the batched paint" : ", the unculled batched paint"));
        const auto batched = MakeBatched(cull);
        const Difference d = Compare(a, Paint(context, *batched, session, s));
        if (d.pixels != 0) {
            out.failure = scene + "\n  " +
                          Show(d, s, "immediate", cull ? "batched" : "unculled batched") + replay;
            return out;
        }
    }
    return out;
}

// Check B: the retained frame after each of a random sequence of actions
// against a fresh full paint of the view by the same kind of back-end.
SeedResult RunRetained(std::uint32_t seed, Check check) {
    SeedResult out;
    const Scene s = MakeScene(seed, check);
    DiffHost host;
    EditorSession session(host);
    CQuorvView& view = session.view;
    Build(s, session);
    const std::string scene = Describe(s, view);
    HangWatch::Now(scene);
    const auto gl = s.batched ? MakeBatched(true) : MakeImmediate();
    const auto freshGl = s.batched ? MakeBatched(true) : MakeImmediate();
    RetainedSurface surface(view, session.sides);
    const int dw = s.DeviceWidth(), dh = s.DeviceHeight();
    host.gl = gl.get();
    host.dw = dw;
    host.dh = dh;
    // The first frame, at the canvas's size.
    OffscreenGl& retained = *Gl().retained;
    if (!retained.Bind(dw, dh)) {
        out.failure = scene + ": cannot bind the retained frame's framebuffer";
        return out;
    }
    OnSize(*gl, view, s.w, s.h);
    gl->Viewport(0, 0, dw, dh);
    retained.Release();
    host.surface = &surface;
    host.RedrawWindow();

    std::mt19937 rng(seed * 2654435761u + 1u);
    std::uniform_int_distribution<int> pct(0, 99);
    std::string trail;
    for (int step = 0; step < s.edits; ++step) {
        std::string what;
        if (pct(rng) < 3) {
            // The window system lost the frame (an expose, say).
            surface.FrameLost();
            host.RedrawWindow();
            what = "frame lost";
        } else if (s.zoomed && pct(rng) < 5) {
            // A zoom step about a pixel of the canvas, or a pan.
            const double x = std::uniform_int_distribution<int>(0, s.w - 1)(rng);
            const double y = std::uniform_int_distribution<int>(0, s.h - 1)(rng);
            if (pct(rng) < 50) {
                view.ZoomBy(pct(rng) < 50 ? kZoomStep : 1.0 / kZoomStep, x, y);
                what = "zoom about " + Fixed(x, 0) + ", " + Fixed(y, 0);
            } else {
                view.SetViewMap(Panned(view.Map(), x - s.w / 2, y - s.h / 2));
                what = "pan " + Fixed(x - s.w / 2, 0) + ", " + Fixed(y - s.h / 2, 0);
            }
        } else {
            what = RandomEdit(session, s.w, s.h, rng, true, true, s.closed);
        }
        trail += (trail.empty() ? "" : "; ") + what;
        if (!retained.Bind(dw, dh)) {
            out.failure = scene + ": cannot bind the retained frame's framebuffer";
            return out;
        }
        const RgbaImage kept = retained.Read();
        retained.Release();
        OffscreenGl& fresh = *Gl().fresh;
        if (!fresh.Bind(dw, dh)) {
            out.failure = scene + ": cannot bind the fresh paint's framebuffer";
            return out;
        }
        freshGl->LoadIdentity();
        freshGl->Viewport(0, 0, dw, dh);
        OnDraw(*freshGl, session.Scene());
        const RgbaImage painted = fresh.Read();
        fresh.Release();
        ++out.frames;
        out.lit = out.lit || Lit(painted);
        const Difference d = Compare(painted, kept);
        if (d.pixels != 0) {
            // Which of the two the immediate back-end agrees with, to tell a
            // fault of the retained frame from one of the fresh batched paint.
            std::string judge = "immediate paint: same as the fresh one";
            if (s.batched) {
                const auto immediate = MakeImmediate();
                if (!fresh.Bind(dw, dh)) {
                    out.failure = scene + ": cannot bind the fresh paint's framebuffer";
                    return out;
                }
                immediate->LoadIdentity();
                immediate->Viewport(0, 0, dw, dh);
                OnDraw(*immediate, session.Scene());
                const RgbaImage reference = fresh.Read();
                fresh.Release();
                const bool likeFresh = Compare(reference, painted).pixels == 0;
                const bool likeKept = Compare(reference, kept).pixels == 0;
                judge = likeFresh  ? "immediate paint: same as the fresh batched one"
                        : likeKept ? "immediate paint: same as the retained frame"
                                   : "immediate paint: differs from both";
            }
            out.failure = scene + "\n  after step " + std::to_string(step) + " (" + what + ", " +
                          (host.lastPartial ? "partial" : "full") + " frame, " +
                          std::to_string(view.Model().m_nPoints) +
                          " points): " + Show(d, s, "fresh", "retained") + "\n  " + judge +
                          "\n  actions: " + trail +
                          "\n  replay: QUORV_DIFF_SEED=" + std::to_string(seed) +
                          " render_diff_tests --gtest_filter='*" +
                          (s.check == Check::FarLineRetained ? "OnFarLines"
                           : s.zoomed                        ? "UnderZoom"
                                                             : "RandomEditSequences") +
                          "*'";
            break;
        }
    }
    out.partialFrames = surface.PartialFrames();
    return out;
}

SeedResult RunCheck(Check check, std::uint32_t seed) {
    if (check == Check::FarLineBackends)
        return RunFarLines(seed);
    return IsRetained(check) ? RunRetained(seed, check) : RunBackends(seed, check);
}

// Runs the seeds of one check (or QUORV_DIFF_SEED's alone) and reports
// every difference, then the failing seeds in one line.
void RunSeeds(Check check) {
    ASSERT_NE(Gl().retained, nullptr) << Gl().error;
    auto [first, count] = Seeds(check);
    const std::optional<std::uint32_t> one = OneSeed();
    if (one) {
        first = *one;
        count = 1;
    }
    std::vector<std::uint32_t> failing;
    long long lit = 0, partial = 0, frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (std::uint32_t seed = first; seed < first + count; ++seed) {
        const HangWatch watch("seed " + std::to_string(seed) + " of " + TestName());
        const SeedResult o = RunCheck(check, seed);
        lit += o.lit;
        partial += o.partialFrames;
        frames += o.frames;
        if (!o.failure.empty()) {
            ADD_FAILURE() << o.failure;
            failing.push_back(seed);
        }
    }
    std::printf("%u seeds from %u in %.1f s\n", count, first,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!failing.empty()) {
        std::ostringstream os;
        for (const std::uint32_t seed : failing)
            os << " " << seed;
        ADD_FAILURE() << failing.size() << " of " << count << " seeds differ:" << os.str();
    }
    // The scenes must show something, and the edits must mostly have been
    // drawn as partial frames, or the checks tested little.
    if (!one) {
        EXPECT_GT(lit, count * 9 / 10) << "scenes that drew more than the background";
        if (IsRetained(check)) {
            EXPECT_GT(partial, frames / 3) << partial << " partial of " << frames << " frames";
        }
    } else if (IsRetained(check)) {
        std::printf("seed %u: %lld partial of %lld frames\n", first, partial, frames);
    }
}

TEST(SceneDifferential, BatchedMatchesImmediateOnRandomScenes) {
    RunSeeds(Check::Backends);
}

TEST(SceneDifferential, RetainedMatchesFreshPaintOnRandomEditSequences) {
    RunSeeds(Check::Retained);
}

// Walks with points near the int limits and near +-1e15.
TEST(SceneDifferential, BatchedMatchesImmediateOnFarScenes) {
    RunSeeds(Check::FarBackends);
}

TEST(SceneDifferential, BatchedMatchesImmediateOnDenseScenes) {
    RunSeeds(Check::DenseBackends);
}

// Whole-number points, as clicks and point files give them, refined by sp3
// and sp4: coordinates on pixel edges and centres, where the culling's
// rules are at their limits.
TEST(SceneDifferential, BatchedMatchesImmediateOnWholeNumberScenes) {
    RunSeeds(Check::WholeBackends);
}

TEST(SceneDifferential, BatchedMatchesImmediateOnZoomedScenes) {
    RunSeeds(Check::ZoomedBackends);
}

TEST(SceneDifferential, FarLineScenesLightTheirCrossingPixelsAlikeInEveryBackEnd) {
    RunSeeds(Check::FarLineBackends);
}

TEST(SceneDifferential, RetainedMatchesFreshPaintOnFarLines) {
    RunSeeds(Check::FarLineRetained);
}

TEST(SceneDifferential, RetainedMatchesFreshPaintUnderZoom) {
    RunSeeds(Check::ZoomedRetained);
}

// Seeds that differed once, with the scene each built then: the scene is
// checked too, so that a change to the generators cannot turn a case into
// another scene unnoticed.
struct Regression {
    const char* name;
    Check check;
    std::uint32_t seed;
    const char* scene;
};

std::string RegressionName(const ::testing::TestParamInfo<Regression>& p) {
    return p.param.name;
}

class SceneRegression : public ::testing::TestWithParam<Regression> {};

TEST_P(SceneRegression, SameAsBefore) {
    ASSERT_NE(Gl().retained, nullptr) << Gl().error;
    const Regression& r = GetParam();
    const HangWatch watch(r.name);
    {
        const Scene s = MakeScene(r.seed, r.check);
        DiffHost host;
        EditorSession session(host);
        CQuorvView& view = session.view;
        Build(s, session);
        ASSERT_EQ(Describe(s, view), r.scene) << "the seed builds another scene";
    }
    const SeedResult o = RunCheck(r.check, r.seed);
    EXPECT_TRUE(o.failure.empty()) << o.failure;
}

// The batched paints of these scenes did not finish (the immediate ones take
// well under a second): segments to points near the int limits or 1e15.
const Regression kRegressions[] = {
    {"FarIntLimitsMarkersOn", Check::FarBackends, 2,
     "far backends seed 2: walk of 5480 points, a fifth near +-2147483647, 17.7% static, closed, "
     "ID_SCHEME_SP3 -> 11493 points, previous 5481; canvas 261x171 at scale 1; grid on, markers "
     "on, previous hidden, preview none, comb off"},
    {"FarIntLimitsMarkersOff", Check::FarBackends, 5,
     "far backends seed 5: walk of 184 points, a fifth near +-2147483647, 22.2% static, "
     "ID_SCHEME_SP4, ID_SCHEME_SP4_REVERSE, ID_SCHEME_SP3 -> 366 points, previous 184; canvas "
     "57x23 at scale 1.25; grid on, markers off, previous shown, preview none, comb off"},
    {"FarHugeComb", Check::FarBackends, 8,
     "far backends seed 8: walk of 750 points, a fifth near +-1e15, 0.0% static, ID_SCHEME_SP3 -> "
     "1572 points, previous 750; canvas 92x17 at scale 2; grid off, markers on, previous shown, "
     "preview none, comb on (longer -1, denser -2)"},
    {"FarIntLimitsSmallClosed", Check::FarBackends, 9,
     "far backends seed 9: walk of 56 points, a fifth near +-2147483647, 1.9% static, closed, "
     "ID_SCHEME_SP3 -> 119 points, previous 57; canvas 55x14 at scale 2; grid off, markers on, "
     "previous shown, preview none, comb off"},
    // After a drag or an add, the partial frame showed a segment's pale green
    // where a fresh paint (immediate and batched alike) shows a marker's red.
    {"RetainedWalkDrag", Check::Retained, 1050,
     "retained seed 1050: walk of 2259 points, steps up to 18.02 px, 0.4% static -> 2259 points, "
     "previous 0; canvas 131x67 at scale 1; grid off, markers on, previous shown, preview none, "
     "comb off; batched, 40 edits"},
    {"RetainedCircleScaled", Check::Retained, 1115,
     "retained seed 1115: circle of 340 points, radius 19.24 at (62.20, 21.06), 21.1% static, "
     "ID_SCHEME_SP4 -> 678 points, previous 340; canvas 164x54 at scale 1.25; grid off, markers "
     "on, previous shown, preview none, comb off; batched, 40 edits"},
    {"RetainedWalkPreviewAdd", Check::Retained, 1116,
     "retained seed 1116: walk of 1545 points, steps up to 2.99 px, 22.2% static, "
     "ID_SCHEME_SP3_REVERSE -> 773 points, previous 1545; canvas 198x103 at scale 2; grid off, "
     "markers on, previous shown, preview sp4 x4, comb off; batched, 40 edits"},
    {"RetainedRefinedWalk", Check::Retained, 1137,
     "retained seed 1137: walk of 267 points, steps up to 2.68 px, 6.8% static, "
     "ID_SCHEME_BUTTERFLY, ID_SCHEME_SP3, ID_SCHEME_SP3 -> 1062 points, previous 532; canvas "
     "29x55 at scale 1.5; grid on, markers on, previous shown, preview none, comb off; batched, "
     "40 edits"},
    {"RetainedSeed1169", Check::Retained, 1169,
     "retained seed 1169: walk of 1024 points, steps up to 19.57 px, 23.0% static, ID_SCHEME_SP3, "
     "ID_SCHEME_SP3_REVERSE, ID_SCHEME_BUTTERFLY -> 1139 points, previous 2276; canvas 363x38 at "
     "scale 1; grid on, markers on, previous shown, preview none, comb on; batched, 40 edits"},
    {"RetainedSeed1173", Check::Retained, 1173,
     "retained seed 1173: circle of 343 points, radius 20.99 at (107.79, 28.58), 14.7% static, "
     "ID_SCHEME_SP3, ID_SCHEME_SP4 -> 1485 points, previous 744; canvas 205x53 at scale 1; grid "
     "off, markers on, previous shown, preview none, comb off; batched, 40 edits"},
    {"RetainedSeed1253", Check::Retained, 1253,
     "retained seed 1253: walk of 5057 points, steps up to 14.85 px, 6.3% static, ID_SCHEME_SP4 -> "
     "10111 points, previous 5057; canvas 110x25 at scale 1; grid off, markers on, previous shown, "
     "preview none, comb on (longer 0, denser -2); batched, 40 edits"},
    {"RetainedSeed1256", Check::Retained, 1256,
     "retained seed 1256: walk of 19741 points, steps up to 5.44 px, 0.0% static -> 19741 points, "
     "previous 0; canvas 44x13 at scale 1; grid off, markers on, previous shown, preview none, "
     "comb off; batched, 40 edits"},
    {"RetainedSeed1312", Check::Retained, 1312,
     "retained seed 1312: walk of 1980 points, steps up to 6.19 px, 12.5% static, closed, "
     "ID_SCHEME_BUTTERFLY, ID_SCHEME_SP3 -> 7921 points, previous 3961; canvas 110x54 at scale "
     "1.5; grid off, markers on, previous shown, preview sp3 x2, comb on (longer 1, denser 0); "
     "batched, 40 edits"},
    {"RetainedSeed1344", Check::Retained, 1344,
     "retained seed 1344: circle of 2182 points, radius 30.89 at (50.65, 27.45), 0.0% static, "
     "ID_SCHEME_SP3 -> 4362 points, previous 2182; canvas 114x63 at scale 1; grid on, markers on, "
     "previous shown, preview Butterfly x5, comb off; batched, 40 edits"},
    {"RetainedSeed1357", Check::Retained, 1357,
     "retained seed 1357: walk of 2192 points, steps up to 7.28 px, 0.0% static, closed -> 2193 "
     "points, previous 0; canvas 22x171 at scale 1.25; grid off, markers on, previous shown, "
     "preview none, comb off; batched, 40 edits"},
    {"RetainedSeed1372", Check::Retained, 1372,
     "retained seed 1372: walk of 348 points, steps up to 15.46 px, 0.0% static, ID_SCHEME_SP3, "
     "ID_SCHEME_SP4 -> 1385 points, previous 694; canvas 249x201 at scale 1; grid off, markers on, "
     "previous shown, preview none, comb off; batched, 40 edits"},
    {"RetainedSeed1391", Check::Retained, 1391,
     "retained seed 1391: walk of 1223 points, steps up to 13.10 px, 8.9% static, ID_SCHEME_SP4, "
     "ID_SCHEME_SP3 -> 5002 points, previous 2444; canvas 596x455 at scale 1.5; grid on, markers "
     "on, previous shown, preview none, comb off; batched, 40 edits"},
    // Whole-number walks refined by sp3 and sp4: the culling left out a
    // segment (or a previous polygon's or a preview's) under a pixel that a
    // line near 45 degrees later lit on llvmpipe outside what its rules
    // allowed (taken along the other axis, or a side neighbour of a line
    // inside one pixel).
    {"WholeWalkDiagonalInOnePixel", Check::WholeBackends, 102,
     "whole backends seed 102: whole walk of 9777 points, steps up to 4 px in 545x343, 12.5% "
     "static, ID_SCHEME_SP4, ID_SCHEME_SP3 -> 40323 points, previous 19551; canvas 528x335 at "
     "scale 1; grid off, markers off, previous shown, preview none, comb off; zoom 1.000000, pan "
     "-41.000, -25.000"},
    {"WholeWalkPreviewRunInOnePixel", Check::WholeBackends, 34,
     "whole backends seed 34: whole walk of 5025 points, steps up to 3 px in 376x309, 0.0% "
     "static, ID_SCHEME_SP3, ID_SCHEME_SP3 -> 20094 points, previous 10048; canvas 432x337 at "
     "scale 1; grid off, markers off, previous shown, preview sp3 x2, comb off; zoom 1.000000, pan "
     "20.000, -28.000"},
    {"WholeWalkMarkersScaled", Check::WholeBackends, 49,
     "whole backends seed 49: whole walk of 27563 points, steps up to 3 px in 589x563, 2.2% "
     "static, ID_SCHEME_SP3 -> 55682 points, previous 27563; canvas 564x478 at scale 1.5; grid on, "
     "markers on, previous shown, preview none, comb off; zoom 1.000000, pan -4.000, -84.000"},
    {"WholeWalkPreviousScaled", Check::WholeBackends, 127,
     "whole backends seed 127: whole walk of 10871 points, steps up to 6 px in 405x358, 14.8% "
     "static, ID_SCHEME_SP3, ID_SCHEME_SP3 -> 48245 points, previous 23329; canvas 460x444 at "
     "scale 1.25; grid on, markers off, previous shown, preview none, comb off; zoom 1.000000, pan "
     "26.000, 36.000"},
};

INSTANTIATE_TEST_SUITE_P(Seeds, SceneRegression, ::testing::ValuesIn(kRegressions), RegressionName);

// Points near the int limits and near +-1e15, with their refinements,
// previews and combs, painted by each back-end and as retained frames
// through a few edits: every paint must finish and give a picture.
TEST(SceneDifferential, FarCoordinatesPaintToTheEnd) {
    ASSERT_NE(Gl().retained, nullptr) << Gl().error;
    struct Case {
        FarReach reach;
        int n;
        bool markers;
        std::vector<int> commands;
        int previewScheme;
        bool comb;
    };
    const Case cases[] = {
        {FarReach::IntLimits, 2000, true, {}, kPreviewNone, false},
        {FarReach::IntLimits, 50'000, false, {ID_SCHEME_SP4}, SCHEME_SP3, true},
        {FarReach::Huge, 2000, true, {ID_SCHEME_SP3, ID_SCHEME_SP4_REVERSE}, SCHEME_SP4, true},
        {FarReach::Huge, 300'000, true, {}, kPreviewNone, false},
    };
    std::uint32_t seed = 90;
    for (const Case& c : cases) {
        Scene s;
        s.seed = ++seed;
        s.kind = Kind::Far;
        s.reach = c.reach;
        s.n = c.n;
        s.commands = c.commands;
        s.w = 200;
        s.h = 150;
        s.scale = 1.5;
        s.markers = c.markers;
        s.previewScheme = c.previewScheme;
        s.previewLevels = 2;
        s.comb = c.comb;
        s.grid = true; // something certain on the picture
        const HangWatch watch("far scene " + std::to_string(s.seed));
        DiffHost host;
        EditorSession session(host);
        CQuorvView& view = session.view;
        Build(s, session);
        const std::string scene = Describe(s, view);
        for (const bool batched : {false, true}) {
            const auto gl = batched ? MakeBatched(true) : MakeImmediate();
            const RgbaImage img = Paint(*Gl().fresh, *gl, session, s);
            EXPECT_EQ(img.width, s.DeviceWidth()) << scene;
            EXPECT_EQ(img.height, s.DeviceHeight()) << scene;
            EXPECT_TRUE(Lit(img)) << scene;
        }
        // Retained frames through edits on and around the far points.
        const auto gl = MakeBatched(true);
        RetainedSurface surface(view, session.sides);
        host.gl = gl.get();
        host.dw = s.DeviceWidth();
        host.dh = s.DeviceHeight();
        ASSERT_TRUE(Gl().retained->Bind(host.dw, host.dh));
        OnSize(*gl, view, s.w, s.h);
        gl->Viewport(0, 0, host.dw, host.dh);
        Gl().retained->Release();
        host.surface = &surface;
        host.RedrawWindow();
        std::mt19937 rng(seed);
        for (int step = 0; step < 8; ++step)
            RandomEdit(session, s.w, s.h, rng, false, false);
        ASSERT_TRUE(Gl().retained->Bind(host.dw, host.dh));
        const RgbaImage kept = Gl().retained->Read();
        Gl().retained->Release();
        EXPECT_TRUE(Lit(kept)) << scene;
    }
}

} // namespace
