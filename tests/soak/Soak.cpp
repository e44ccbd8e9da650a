// SPDX-License-Identifier: MIT
// The soak's engine: one view with a recording host and a log, a seeded
// generator of events, and the invariants checked after each event.
#include "Soak.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "app/commands/EditorSession.h"
#include "editor/CQuorvView.h"
#include "editor/LogView.h"
#include "render/GlApi.h"
#include "render/Scene.h"
#include "support/RecordingHost.h"

namespace fs = std::filesystem;

namespace {

// Feeds one editor session a seeded stream of mouse messages, resizes and commands, and checks the
// outcome against a snapshot taken just before. SoakRun first sweeps the refinement steps over
// small polygons, then alternates between set-ups that write the model's arrays directly and a
// budget of random events on the result. An event marks the records past the counts with NaN,
// takes the snapshot, runs, and is then compared in model, log and host. Files that were saved are
// remembered with their expected points, so that later loads can be compared with them. The run
// ends at the requested event count or at the first failure, which is reported with the seed and
// the latest events.
constexpr const char* kSignature = "[velkmarin.eilute.BUTINAI.turi.buti.faile]";
constexpr std::size_t kMaxLogBytes = 4 * 1024; // the log is emptied beyond this
constexpr int kPoisonTail = 4;                 // stale records marked past each count
// How many of the latest events a failure report lists; older ones drop off the front.
constexpr std::size_t kTrail = 24;

// All fifteen canvas commands, whether or not this build handles them.
constexpr std::array kAllCommands = {
    ID_POINTS_SAVE,        ID_POINTS_LOAD,
    ID_POINTS_CLEAR,       ID_SCHEME_BUTTERFLY,
    ID_TOGGLE_MARKERS,     ID_TOGGLE_RIGHT_MODE,
    ID_POINTS_REMOVE_LAST, ID_TOGGLE_GRID,
    ID_TOGGLE_PREVIOUS,    ID_SCHEME_SP3_REVERSE,
    ID_SCHEME_SP3,         ID_SCHEME_SP4,
    ID_SCHEME_SP4_REVERSE, ID_SCHEME_BUTTERFLY_REVERSE,
    ID_TOGGLE_LEFT_MODE,
};

// CheckStep treats the two groups differently: a forward step may be refused with an error, a
// reverse step may not.
bool IsForward(int id) {
    return id == ID_SCHEME_SP3 || id == ID_SCHEME_SP4 || id == ID_SCHEME_BUTTERFLY;
}
bool IsReverse(int id) {
    return id == ID_SCHEME_SP3_REVERSE || id == ID_SCHEME_SP4_REVERSE ||
           id == ID_SCHEME_BUTTERFLY_REVERSE;
}
// CheckStep compares the log byte for byte with this text, line end included, so a change to the
// step's wording must be made here too.
const char* StepFirstLine(int id) {
    switch (id) {
    case ID_SCHEME_SP3:
        return "--->sp3\r\n";
    case ID_SCHEME_SP4:
        return "--->sp4\r\n";
    case ID_SCHEME_BUTTERFLY:
        return "--->Butterfly\r\n";
    case ID_SCHEME_SP3_REVERSE:
        return "--->sp3 Reverse\r\n";
    case ID_SCHEME_SP4_REVERSE:
        return "--->sp4 Reverse\r\n";
    case ID_SCHEME_BUTTERFLY_REVERSE:
        return "--->Butterfly Reverse\r\n";
    }
    return "";
}
std::string CommandName(int id) {
    for (const auto& c : AllCommands())
        if (c.id == id)
            return std::string(c.name);
    // A listed command may be absent from the table; its number then serves as the name.
    return std::to_string(id);
}

// A hash of the records' coordinates (bit for bit) and, optionally, flags.
std::uint64_t HashPoints(const CurvePoint* p, int n, bool withStatic) {
    // Works like FNV-1a but on whole 64-bit words, so the order of the records matters. Because
    // bits are compared, 0.0 and -0.0 give different hashes.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
        h ^= h >> 29;
    };
    for (int i = 0; i < n; ++i) {
        mix(std::bit_cast<std::uint64_t>(p[i].x));
        mix(std::bit_cast<std::uint64_t>(p[i].y));
        if (withStatic)
            mix(p[i].bStatic ? 1 : 2);
    }
    // With n = 0 the loop does nothing and the result is the start value, so an empty polygon may
    // have any pointer.
    return h ^ static_cast<std::uint64_t>(n);
}

int CountStatic(const CurvePoint* p, int n) {
    int s = 0;
    for (int i = 0; i < n; ++i)
        s += p[i].bStatic ? 1 : 0;
    return s;
}

bool IsWhole(double v) {
    // Infinity equals its own truncation, so the finite test is needed to reject it.
    return std::isfinite(v) && v == std::trunc(v);
}

int ClampToInt(long long v) {
    // The comparison is made in long long before narrowing: INT_MAX + 16 becomes INT_MAX instead
    // of wrapping to a negative number.
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
}

// Takes the scene's GL calls and notes any coordinate that is not a number:
// the scene drew a record it should not have read.
class CheckingGl : public GlApi {
  public:
    // Stays set once raised, so a bad coordinate drawn in the middle of an event is still seen by
    // CheckAlways after it.
    bool sawNaN = false;
    void Clear(unsigned) override {}
    void Color3f(float, float, float) override {}
    void Begin(unsigned) override {}
    void End() override {}
    void Vertex2f(float x, float y) override { Check(x), Check(y); }
    void Rectf(float x1, float y1, float x2, float y2) override {
        Check(x1), Check(y1), Check(x2), Check(y2);
    }
    void Flush() override {}
    void Viewport(int, int, int, int) override {}
    void LoadIdentity() override {}
    void Scissor(int, int, int, int) override {}
    void Enable(unsigned) override {}
    void Disable(unsigned) override {}

  private:
    void Check(float v) { sawNaN |= std::isnan(v); }
};

// A recording host whose repaint draws the scene, as the window's does, while
// the polygons are small enough to draw on every event.
class DrawingHost : public RecordingHost {
  public:
    // Null until SoakRun's constructor sets it; a repaint before that is recorded without drawing.
    EditorSession* session = nullptr;
    CheckingGl gl;
    void RedrawWindow() override {
        // The recorder runs first, so the repaint is noted whether or not the scene is drawn.
        // OneEvent uses the same total of 20,000 to decide whether a polygon is big.
        RecordingHost::RedrawWindow();
        if (session &&
            session->view.Model().m_nPoints + session->view.Model().m_nPrevPoints <= 20'000)
            DrawScene(gl, session->Scene());
    }
};

// What a saved file must load back as; absent for files too big to keep.
struct SavedFile {
    std::string path;
    // Holds the points as a load should give them, that is truncated to whole numbers and without
    // static flags.
    std::optional<std::vector<CurvePoint>> expected;
};

// Owns the host, the log and the session, and keeps references to the options and the result,
// which must both outlive it. The result is filled while the run goes on, not at its end.
class SoakRun {
  public:
    SoakRun(const SoakOptions& options, SoakResult& result)
        : m_opt(options), m_result(result), m_rng(options.seed) {
        // The body runs after the members are built, so the log and the host can be tied to the
        // session here. The half sizes stand for a canvas of 484 x 377 until the first resize.
        m_log.m_pCanvasView = &m_view;
        m_host.session = &m_session;
        m_view.State().m_halfWidth = 242.0f;
        m_view.State().m_halfHeight = 188.5f;
        MakeTempDir();
    }
    ~SoakRun() {
        // The error code keeps a failed removal from throwing out of the destructor, and an empty
        // name means that no folder was made.
        std::error_code ec;
        if (!m_tempDir.empty())
            fs::remove_all(m_tempDir, ec);
    }

    void Run() {
        char cwd[4096];
        // CheckAlways compares the current directory with this one after each handled event.
        m_cwd = getcwd(cwd, sizeof cwd) ? cwd : "";
        if (!m_opt.fixedSetup)
            Sweep();
        // Starting at 0 makes the first pass a set-up. The test reads the budget before lowering
        // it, so a budget of 5 gives five events (5, 4, 3, 2, 1) and the pass that reads 0 builds
        // the next polygon.
        long long budget = 0;
        while (m_result.events < m_opt.events && m_result.failures.empty()) {
            if (budget-- <= 0) {
                budget = SetUp();
                continue;
            }
            OneEvent();
        }
    }

    // Every refinement step on every count from 0 to 12, open and closed,
    // without, with some and with only static points.
    void Sweep() {
        // 13 counts, 2 shapes, 3 static shares and 6 steps make 468 commands, each of which counts
        // as an event.
        static constexpr int steps[] = {ID_SCHEME_SP3,         ID_SCHEME_SP4,
                                        ID_SCHEME_BUTTERFLY,   ID_SCHEME_SP3_REVERSE,
                                        ID_SCHEME_SP4_REVERSE, ID_SCHEME_BUTTERFLY_REVERSE};
        for (int n = 0; n <= 12; ++n)
            for (bool closed : {false, true})
                for (double share : {0.0, 0.5, 1.0})
                    for (int id : steps) {
                        // Checked in the innermost loop, so that a small event limit or a failure
                        // ends the sweep at once.
                        if (m_result.events >= m_opt.events || !m_result.failures.empty())
                            return;
                        // The step before has changed the points, the flags and the count, so the
                        // polygon is built anew for each command.
                        FillPolygon(m_view.Model().m_points.get(), n, closed, share, Chance(0.5));
                        m_view.Model().m_nPoints = n;
                        // The log and the messages are emptied here because the sweep calls
                        // CommandEvent directly and so bypasses the clean-up in OneEvent.
                        m_log.m_strLog.clear();
                        ++m_result.kinds["sweep"];
                        m_host.messages.clear();
                        CommandEvent(id);
                    }
    }

  private:
    // --- random helpers ----------------------------------------------------
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    // A share of 0.0 never gives true and 1.0 always does, which is how polygons without statics
    // or with nothing but statics are made.
    bool Chance(double p) { return std::bernoulli_distribution(p)(m_rng); }

    // Called before the event runs, so that the last trail entry in a failure report is the event
    // that caused it. Set-ups come through here too and therefore use up events.
    void Note(std::string text) {
        ++m_result.events;
        m_trail.push_back(std::move(text));
        if (m_trail.size() > kTrail)
            m_trail.pop_front();
    }
    void Fail(const std::string& what) {
        // Several checks may fail for one event; the first is kept, since the later ones may just
        // follow from it.
        if (!m_result.failures.empty())
            return;
        std::ostringstream os;
        os << "seed " << m_opt.seed << ", event " << m_result.events << " (" << m_trail.back()
           << "), " << m_view.Model().m_nPoints << " points: " << what;
        m_result.failures.push_back(os.str());
        m_result.trail.assign(m_trail.begin(), m_trail.end());
    }

    void MakeTempDir() {
        std::string base = m_opt.tempDir;
        if (base.empty()) {
            const char* t = std::getenv("TMPDIR");
            base = std::string(t && *t ? t : "/tmp") + "/quorv-soak-XXXXXX";
            // mkdtemp writes the final name over the six X's, so it needs a writable copy that
            // ends in a null.
            std::vector<char> buf(base.begin(), base.end());
            buf.push_back('\0');
            if (!mkdtemp(buf.data())) {
                Fail("cannot make a temporary folder");
                return;
            }
            m_tempDir = buf.data();
        } else {
            // Under a given folder the name depends on the seed alone, so runs with different
            // seeds keep apart.
            m_tempDir = base + "/quorv-soak-" + std::to_string(m_opt.seed);
        }
        std::error_code ec;
        // Creates the missing parents as well. The inner folder serves as a path that exists but
        // cannot be opened as a file.
        fs::create_directories(m_tempDir + "/folder", ec);
    }

    // --- set-ups -----------------------------------------------------------
    SoakSetup PickSetup() {
        if (m_opt.fixedSetup)
            return m_opt.setup;
        // In thousandths: 120 empty, 480 tiny, 385 small, and 15 in all for the four large kinds,
        // which cost far more time per event.
        const int r = Uniform(0, 999);
        if (r < 120)
            return SoakSetup::Empty;
        if (r < 600)
            return SoakSetup::Tiny;
        if (r < 985)
            return SoakSetup::Small;
        if (r < 990)
            return SoakSetup::AddLimit;
        if (r < 995)
            return SoakSetup::RefineLimit;
        if (r < 998)
            return SoakSetup::Sp3Overflow;
        return SoakSetup::FullArrays;
    }

    void FillPolygon(CurvePoint* p, int n, bool closed, double staticShare, bool whole) {
        for (int i = 0; i < n; ++i) {
            double x = Uniform(-20, 500), y = Uniform(-20, 400);
            if (!whole && Chance(0.5)) {
                // Eighths are exact in binary. They add up to 0.875 to x and take up to 2.625 from
                // y, so that saving, which truncates, has fractions to drop.
                x += Uniform(0, 7) * 0.125;
                y -= Uniform(0, 7) * 0.375;
            }
            p[i] = {x, y, Chance(staticShare)};
        }
        if (closed && n >= 2)
            p[n - 1] = p[0];
    }
    // Cheap big polygons: a dense walk over the canvas.
    void FillBig(CurvePoint* p, int n, bool closed, double staticShare) {
        // Random numbers are drawn for the flags alone. Point 460 is (470, 10), point 461 starts
        // the next row at (10, 11), and the walk repeats after 461 x 353 = 162,733 points.
        std::bernoulli_distribution st(staticShare);
        for (int i = 0; i < n; ++i)
            p[i] = {static_cast<double>(10 + i % 461), static_cast<double>(10 + (i / 461) % 353),
                    st(m_rng)};
        if (closed && n >= 2)
            p[n - 1] = p[0];
    }

    // A new polygon (and previous polygon); the number of events to run on it.
    long long SetUp() {
        const SoakSetup s = PickSetup();
        // Indexed by the value of the set-up, so the names must keep the order of the enumerators.
        static const char* names[] = {"empty",        "tiny",         "small",      "add-limit",
                                      "refine-limit", "sp3-overflow", "full-arrays"};
        CurvePoint* p = m_view.Model().m_points.get();
        // Zero is listed twice, so two polygons in five are filled without static points.
        const double shares[] = {0.0, 0.0, 0.2, 0.5, 1.0};
        const double share = shares[Uniform(0, 4)];
        const bool closed = Chance(0.5);
        int n = 0;
        long long budget = 0;
        switch (s) {
        case SoakSetup::Empty:
            budget = Uniform(5, 60);
            break;
        case SoakSetup::Tiny:
            n = Uniform(1, 12);
            FillPolygon(p, n, closed, share, Chance(0.7));
            budget = Uniform(5, 80);
            break;
        case SoakSetup::Small:
            n = Uniform(13, 300);
            FillPolygon(p, n, closed, share, Chance(0.7));
            budget = Uniform(20, 300);
            break;
        case SoakSetup::AddLimit:
            // One below the limit, a right click in add mode still adds a point and the next is
            // refused; at the limit the first is refused already.
            n = kAddLimit - Uniform(0, 1);
            FillBig(p, n, closed, share);
            budget = Uniform(4, 12);
            break;
        case SoakSetup::RefineLimit:
            // The capacity is 1,000,000. A step to 2n - 1 points gives 999,999 from 500,000 and so
            // fits, but 1,000,001 from 500,001.
            n = 500'000 + Uniform(0, 1);
            FillBig(p, n, closed, share);
            budget = Uniform(3, 8);
            break;
        case SoakSetup::Sp3Overflow:
            // 2n - 2 + s above the capacity for most of these.
            n = Uniform(333'334, 500'000);
            FillBig(p, n, closed, Chance(0.5) ? 1.0 : 0.75);
            budget = Uniform(3, 8);
            break;
        case SoakSetup::FullArrays:
            // Leaves no record past either count, so PoisonStale has nothing to mark in the two
            // arrays and must stop at their ends.
            n = kMaxPoints;
            FillBig(p, n, closed, share);
            FillBig(m_view.Model().m_prevPoints.get(), kMaxPoints, false, 0.5);
            m_view.Model().m_nPrevPoints = kMaxPoints;
            budget = Uniform(3, 8);
            break;
        case SoakSetup::Count:
            break;
        }
        m_view.Model().m_nPoints = n;
        // Tells PickCommand that the size is intended, so that it does not favour the commands
        // that shrink the polygon.
        m_limitSetup = n > 20'000;
        // In the other cases the previous polygon of the last set-up stays, unless it has more
        // than 1000 points. Full arrays are left out because theirs was filled just above.
        if (s != SoakSetup::FullArrays && Chance(0.3)) {
            const int np = Uniform(0, 40);
            FillPolygon(m_view.Model().m_prevPoints.get(), np, Chance(0.5), 0.3, false);
            m_view.Model().m_nPrevPoints = np;
        } else if (m_view.Model().m_nPrevPoints > 1000 && s != SoakSetup::FullArrays) {
            m_view.Model().m_nPrevPoints = 0; // keep the per-event checks cheap
        }
        Note(std::string("set-up ") + names[static_cast<int>(s)] + " n=" + std::to_string(n) +
             (closed ? " closed" : " open"));
        ++m_result.kinds[std::string("set-up ") + names[static_cast<int>(s)]];
        return budget;
    }

    // --- events --------------------------------------------------------------
    CPoint PickPosition() {
        const int n = m_view.Model().m_nPoints;
        const CurvePoint* p = m_view.Model().m_points.get();
        // With two points or more: 40 % near a point, 15 % near the middle of a segment, 10 % near
        // the first point, where a polygon closes, 30 % on or around the canvas and 5 % at
        // extremes. An empty polygon falls through to the last two.
        const int r = Uniform(0, 99);
        auto near = [&](double x, double y, int spread) {
            // Widened to long long because a point may sit at the end of the int range after an
            // extreme click; adding the spread in int could overflow.
            const long long bx = TruncToInt(x), by = TruncToInt(y);
            return CPoint{ClampToInt(bx + Uniform(-spread, spread)),
                          ClampToInt(by + Uniform(-spread, spread))};
        };
        if (n > 0 && r < 40) {
            const int i = Uniform(0, n - 1);
            return near(p[i].x, p[i].y, 16);
        }
        if (n > 1 && r < 55) {
            const int i = Uniform(0, n - 2);
            return near((p[i].x + p[i + 1].x) / 2, (p[i].y + p[i + 1].y) / 2, 12);
        }
        if (n > 0 && r < 65)
            return near(p[0].x, p[0].y, 14);
        if (r < 95)
            return {Uniform(-50, 600), Uniform(-50, 500)};
        // The ends of the int range and of the signed 16-bit range, together with the values
        // around zero.
        static constexpr int extremes[] = {INT_MIN, INT_MIN + 1, -32768, -1, 0, 32767, INT_MAX};
        return {extremes[Uniform(0, 6)], extremes[Uniform(0, 6)]};
    }

    int PickCommand() {
        // Polygons grown big by random steps are mostly coarsened again, so
        // that the steps on the biggest polygons stay a small share.
        if (m_view.Model().m_nPoints > 20'000 && !m_limitSetup && Chance(0.7)) {
            // Clearing is among the choices, so a polygon that the reverse steps shrink slowly is
            // also dropped outright now and then.
            static constexpr int reverses[] = {ID_SCHEME_SP3_REVERSE, ID_SCHEME_SP4_REVERSE,
                                               ID_SCHEME_BUTTERFLY_REVERSE, ID_POINTS_CLEAR};
            return reverses[Uniform(0, 3)];
        }
        // Refinement steps twice as often as the rest.
        const int r = Uniform(0, static_cast<int>(kAllCommands.size()) + 5);
        if (r < static_cast<int>(kAllCommands.size()))
            return kAllCommands[r];
        static constexpr int steps[] = {ID_SCHEME_SP3,         ID_SCHEME_SP4,
                                        ID_SCHEME_BUTTERFLY,   ID_SCHEME_SP3_REVERSE,
                                        ID_SCHEME_SP4_REVERSE, ID_SCHEME_BUTTERFLY_REVERSE};
        return steps[r - static_cast<int>(kAllCommands.size())];
    }

    // Marks the records just past each count, and the scratch a step may
    // read, so that a read of stale data shows as a NaN coordinate.
    void PoisonStale(bool scratch) {
        // NaN passes through arithmetic, so a point computed from a marked record is NaN as well
        // and CheckAlways finds it.
        const CurvePoint poison{std::nan(""), std::nan(""), true};
        for (int i = m_view.Model().m_nPoints;
             i < std::min(kMaxPoints, m_view.Model().m_nPoints + kPoisonTail); ++i)
            m_view.Model().m_points[i] = poison;
        for (int i = m_view.Model().m_nPrevPoints;
             i < std::min(kMaxPoints, m_view.Model().m_nPrevPoints + kPoisonTail); ++i)
            m_view.Model().m_prevPoints[i] = poison;
        if (scratch) {
            // The scratch is marked in two halves, the second starting at kMaxPoints. With 12
            // points, 32 records are marked in each.
            const int span = std::min(kMaxPoints, 2 * m_view.Model().m_nPoints + 8);
            CurvePoint* w = m_view.Model().m_work.get();
            for (int i = 0; i < span; ++i)
                w[i] = w[kMaxPoints + i] = poison;
        }
    }

    void OneEvent() {
        // Only this event's requests are kept, so that a long run stays small.
        m_host.messages.clear();
        m_host.titles.clear();
        m_host.dialogs.clear();
        // Measured before the event, so the choice whether to hash is the same in the snapshot and
        // in the checks after it.
        m_bigPolygon = m_view.Model().m_nPoints + m_view.Model().m_nPrevPoints > 20'000;
        // 2 % resizes, 48 % mouse messages and 50 % commands. The values 2 to 49 go on to
        // MouseEvent, where the remainder by 4 gives each kind of message 12 of them.
        const int r = Uniform(0, 99);
        if (r < 2)
            ResizeEvent();
        else if (r < 50)
            MouseEvent(r);
        else
            CommandEvent(PickCommand());
        // Done between events; inside one, the comparison of the log with the snapshot would
        // break.
        if (m_log.m_strLog.size() > kMaxLogBytes)
            m_log.m_strLog.clear();
    }

    // State before an event, for the checks after it.
    struct Before {
        int n, np, repaints;
        std::size_t messages;
        // Filled when hashes were asked for and zero otherwise, so a check may use them only under
        // the same condition. The second one leaves out the static flags, for steps that clear
        // them.
        std::uint64_t points, pointsNoStatic, prev;
        bool closed, dragging;
        std::string log;
        int statics;
    };
    // The hashes take a pass over the records, so callers leave them out for big polygons, except
    // on refinement steps and file commands, whose checks need them.
    Before Snapshot(bool hashes) {
        Before b{};
        b.n = m_view.Model().m_nPoints;
        b.np = m_view.Model().m_nPrevPoints;
        b.repaints = m_host.repaints;
        b.messages = m_host.messages.size();
        if (hashes) {
            b.points = HashPoints(m_view.Model().m_points.get(), b.n, true);
            b.pointsNoStatic = HashPoints(m_view.Model().m_points.get(), b.n, false);
            b.prev = HashPoints(m_view.Model().m_prevPoints.get(), b.np, true);
            b.statics = CountStatic(m_view.Model().m_points.get(), b.n);
        }
        b.closed = m_view.IsClosed();
        b.dragging = m_view.State().m_bDragging;
        // A full copy, because a completed step must leave the old text unchanged behind its new
        // entry.
        b.log = m_log.m_strLog;
        return b;
    }

    // Invariants that hold after every event.
    void CheckAlways(const Before& b) {
        // The ranges are tested first, since the loops below and the later checks index the arrays
        // by these counts.
        const int n = m_view.Model().m_nPoints, np = m_view.Model().m_nPrevPoints;
        if (n < 0 || n > kMaxPoints)
            return Fail("point count out of range: " + std::to_string(n));
        if (np < 0 || np > kMaxPoints)
            return Fail("previous count out of range: " + std::to_string(np));
        // The index has to be in range only while a drag is going on; otherwise its value is
        // ignored.
        if (m_view.State().m_bDragging &&
            (m_view.State().m_nDragIndex < 0 || m_view.State().m_nDragIndex >= kMaxPoints))
            return Fail("drag index out of range: " + std::to_string(m_view.State().m_nDragIndex));
        const CurvePoint* p = m_view.Model().m_points.get();
        for (int i = 0; i < n; ++i)
            if (std::isnan(p[i].x) || std::isnan(p[i].y))
                return Fail("point " + std::to_string(i) + " is built from stale data");
        const CurvePoint* q = m_view.Model().m_prevPoints.get();
        for (int i = 0; i < np; ++i)
            if (std::isnan(q[i].x) || std::isnan(q[i].y))
                return Fail("previous point " + std::to_string(i) + " is built from stale data");
        if (m_host.messages.size() > b.messages + 1)
            return Fail("more than one message box for one event");
        if (m_host.gl.sawNaN)
            return Fail("the scene drew a record past a count");
        // A file command could move the process to another folder, which would change what
        // relative paths mean.
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd) || m_cwd != cwd)
            return Fail("the current directory changed");
    }
    // Used after resizes, mouse messages, refused steps and the other handled commands; only a
    // completed step may add to the log.
    void CheckLogUnchanged(const Before& b) {
        if (m_log.m_strLog != b.log)
            Fail("the log changed without a completed step");
    }
    void CheckPreviousUnchanged(const Before& b) {
        // The count is compared first, so a changed count is reported without hashing a range that
        // no longer fits.
        if (m_view.Model().m_nPrevPoints != b.np ||
            HashPoints(m_view.Model().m_prevPoints.get(), b.np, true) != b.prev)
            Fail("the previous polygon changed");
    }
    bool NewMessage(const Before& b, const char* text = nullptr) const {
        // A message is new if the list has grown since the snapshot. Without a text any message
        // counts; with one, the newest must match it exactly.
        if (m_host.messages.size() <= b.messages)
            return false;
        return !text || m_host.messages.back().text == text;
    }

    // The canvas resized, as the window does; the PostScript export reads
    // the new half height.
    void ResizeEvent() {
        // Zero is allowed for both sides, and one resize in ten forces a height of 0.
        const int w = Uniform(0, 2000), h = Chance(0.1) ? 0 : Uniform(1, 1600);
        Note("resize " + std::to_string(w) + " " + std::to_string(h));
        ++m_result.kinds["resize"];
        PoisonStale(false);
        const Before b = Snapshot(!m_bigPolygon);
        OnSize(m_host.gl, m_view, w, h);
        CheckAlways(b);
        CheckLogUnchanged(b);
        if (m_view.Model().m_nPoints != b.n || m_host.repaints != b.repaints)
            Fail("a resize changed the polygon or repainted");
        // Half of an int this small is exact in float (377 gives 188.5), so a plain comparison
        // will do.
        if (m_view.State().m_halfHeight != static_cast<float>(h * 0.5))
            Fail("a resize did not set the half height");
    }

    void MouseEvent(int r) {
        const CPoint pt = PickPosition();
        const int kind = r % 4;
        static const char* names[] = {"rclick", "lpress", "lmove", "lrelease"};
        Note(std::string(names[kind]) + " " + std::to_string(pt.x) + " " + std::to_string(pt.y));
        ++m_result.kinds[names[kind]];
        const bool hashes = !m_bigPolygon;
        // Marked before the snapshot and the event, so that whatever the handler reads past a
        // count is already NaN.
        PoisonStale(false);
        const Before b = Snapshot(hashes);
        // Read before the event, because the checks must judge the click by the mode it was made
        // in.
        const bool adds = m_view.State().m_bRightAdds;
        switch (kind) {
        case 0:
            m_view.OnRButtonUp(0, pt);
            break;
        case 1:
            m_view.OnLButtonDown(0, pt);
            break;
        case 2:
            m_view.OnMouseMove(0, pt);
            break;
        case 3:
            m_view.OnLButtonUp(0, pt);
            break;
        }
        CheckAlways(b);
        CheckLogUnchanged(b);
        if (hashes)
            CheckPreviousUnchanged(b);
        const int n = m_view.Model().m_nPoints;
        if (kind == 0 && adds) {
            // At the limit the click must show this exact message and leave both the count and the
            // repaint count as they were.
            if (b.n >= kAddLimit) {
                if (!NewMessage(b, "Max points in array reached!!! Can't add new point...") ||
                    n != b.n || m_host.repaints != b.repaints)
                    Fail("adding at the limit was not refused cleanly");
            } else if (n != b.n + 1 || m_host.repaints != b.repaints + 1) {
                Fail("a right click in add mode did not add one point");
            }
        } else if (kind == 0) {
            // A click that hits no point may leave the count alone, but it must still repaint
            // exactly once.
            if ((n != b.n && n != b.n - 1) || m_host.repaints != b.repaints + 1)
                Fail("a right click in delete mode did not delete at most one point");
        } else if (n != b.n) {
            Fail("the left button changed the point count");
        }
        // The left button may cause one repaint or none, as a move without a drag need not redraw.
        if (kind != 0 && m_host.repaints > b.repaints + 1)
            Fail("more than one repaint for one mouse message");
    }

    void CommandEvent(int id) {
        const bool step = IsForward(id) || IsReverse(id);
        const bool file = id == ID_POINTS_SAVE || id == ID_POINTS_LOAD;
        std::string answer = "(none)";
        // The answer is queued before the command runs, because the dialog takes it while
        // RunCommand is at work.
        if (file)
            answer = QueueAnswer(id);
        Note("command " + CommandName(id) + (file ? " answer " + answer : ""));
        const bool hashes = step || file || !m_bigPolygon;
        // The scratch is marked for refinement steps alone, since that writes about four records
        // for each point.
        PoisonStale(step);
        const Before b = Snapshot(hashes);
        const bool handled = RunCommand(m_session, id);
        // A command that opened no dialog leaves its answer behind; without this, a later file
        // command would get it.
        m_host.answers.clear();
        // The command still counts as an event, but nothing is compared after it.
        if (!handled) {
            ++m_result.kinds["unhandled command"];
            return;
        }
        ++m_result.kinds[CommandName(id)];
        CheckAlways(b);
        // CheckStep and CheckFile loop up to the counts, so they must not run once a count may be
        // out of range.
        if (!m_result.failures.empty())
            return;
        if (step)
            CheckStep(id, b);
        else if (file)
            CheckFile(id, b);
        else {
            CheckLogUnchanged(b);
            if (id == ID_POINTS_CLEAR) {
                if (m_view.Model().m_nPoints != 0 || m_view.Model().m_nPrevPoints != 0)
                    Fail("clear left points");
            } else if (hashes) {
                // The toggles and the removal of the last point must leave the previous polygon
                // alone. This is skipped when no hash was taken.
                CheckPreviousUnchanged(b);
            }
        }
    }

    void CheckStep(int id, const Before& b) {
        const int n = m_view.Model().m_nPoints;
        const CurvePoint* p = m_view.Model().m_points.get();
        const bool refused = NewMessage(b);
        // A completed step shows no message, so any new one means that the step was refused.
        if (refused) {
            if (IsReverse(id))
                return Fail("a reverse step was refused: " + m_host.messages.back().text);
            if (m_host.messages.back().icon != MessageIcon::Error)
                return Fail("a step showed a message that is not an error");
            CheckLogUnchanged(b);
            CheckPreviousUnchanged(b);
            // Butterfly clears the static flags before it can be refused. Its points are therefore
            // compared without flags, the flags must be gone, and a repaint is accepted.
            const bool butterfly = id == ID_SCHEME_BUTTERFLY;
            if (n != b.n ||
                HashPoints(p, n, !butterfly) != (butterfly ? b.pointsNoStatic : b.points))
                return Fail("a refused step changed the polygon");
            if (butterfly && CountStatic(p, n) != 0)
                return Fail("a refused Butterfly left static points");
            if (!butterfly && m_host.repaints != b.repaints)
                return Fail("a refused step repainted");
            return;
        }
        // A completed step: one entry in front of the old log.
        const std::string& log = m_log.m_strLog;
        // For an open polygon refined to 9 points by sp3 the entry is "--->sp3", "new total points
        // = 9" and "polygon is open", the last two indented by a tab and each ended by CR LF.
        char line[64];
        std::snprintf(line, sizeof line, "\tnew total points = %d\r\n", n);
        const std::string entry = std::string(StepFirstLine(id)) + line +
                                  (b.closed ? "\tpolygon is closed" : "\tpolygon is open") + "\r\n";
        // The newest entry comes first. The sizes are compared before the texts, so the second
        // comparison starts inside the log.
        if (log.size() != entry.size() + b.log.size() || log.compare(0, entry.size(), entry) != 0 ||
            log.compare(entry.size(), std::string::npos, b.log) != 0)
            return Fail("the log did not grow by exactly the step's entry; it starts with \"" +
                        log.substr(0, std::min<std::size_t>(log.size(), 80)) + "\"");
        if (m_host.repaints != b.repaints + 1)
            return Fail("a completed step did not repaint once");
        // Butterfly and the reverse steps clear the static flags before the backup.
        const bool flagsCleared = IsReverse(id) || id == ID_SCHEME_BUTTERFLY;
        // A step on a non-empty polygon backs it up; on an empty one it must leave the earlier
        // previous polygon in place.
        if (b.n > 0) {
            if (m_view.Model().m_nPrevPoints != b.n ||
                HashPoints(m_view.Model().m_prevPoints.get(), b.n, !flagsCleared) !=
                    (flagsCleared ? b.pointsNoStatic : b.points))
                return Fail("the previous polygon is not the polygon before the step");
        } else {
            CheckPreviousUnchanged(b);
        }
        if (IsReverse(id)) {
            if (CountStatic(p, n) != 0)
                return Fail("a point is static after a reverse step");
            // An equal count is accepted, as a very short polygon may have nothing left to remove.
            if (n > b.n)
                return Fail("a reverse step lengthened the polygon from " + std::to_string(b.n));
            return;
        }
        // The first and last points must match exactly, since a difference in the last bit would
        // already leave the polygon open.
        if (b.closed && !(n >= 1 && p[0].x == p[n - 1].x && p[0].y == p[n - 1].y))
            return Fail("a closed polygon is not closed after a forward step");
        const int expected = ForwardCount(id, b);
        if (expected >= 0 && n != expected)
            return Fail("forward step gave " + std::to_string(n) + " points, expected " +
                        std::to_string(expected) + " from " + std::to_string(b.n));
        if (id == ID_SCHEME_BUTTERFLY && CountStatic(p, n) != 0)
            return Fail("Butterfly left a static point");
    }

    // The count of a completed forward step; -1 when no formula applies.
    int ForwardCount(int id, const Before& b) const {
        const int n = b.n;
        // Valid as input only because CheckStep has already compared the backup with the snapshot.
        const CurvePoint* prev = m_view.Model().m_prevPoints.get(); // the input, backed up
        // Returns before the first and last records are read, which do not exist in an empty
        // polygon.
        if (n == 0)
            return 0;
        const int f = prev[0].bStatic ? 1 : 0;
        const int l = prev[n - 1].bStatic ? 1 : 0;
        switch (id) {
        case ID_SCHEME_SP3:
            // Static points add one each: 5 points of which 2 are static give 11 when closed and
            // 10 when open. In a closed polygon the closing copy is counted as well.
            return b.closed ? 2 * n - 1 + b.statics : 2 * n - 2 + b.statics;
        case ID_SCHEME_SP4:
            // Only the ends matter here: 5 closed points give 9, or 10 if the first is static; 5
            // open points give 7, plus one for each static end. A single open point has no
            // formula.
            return b.closed ? 2 * n - 1 + f : (n >= 2 ? 2 * n - 3 + f + l : -1);
        case ID_SCHEME_BUTTERFLY:
            // Five points become nine, whether open or closed, as the static flags play no part.
            return 2 * n - 1;
        }
        return -1;
    }

    // --- files -----------------------------------------------------------------
    std::string NewPath(const char* stem) {
        // The numbers wrap after 64, so a long run reuses files instead of filling the disk. The
        // stems differ, so a random or damaged file never replaces a saved one.
        return m_tempDir + "/" + stem + std::to_string(m_fileCounter++ % 64) + ".txt";
    }
    static void WriteFile(const std::string& path, const std::string& bytes) {
        // Binary mode keeps CR LF and stray bytes as they are on every platform.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream os;
        os << in.rdbuf();
        return os.str();
    }

    // Queues the answer of the file dialog the command may open; returns it
    // as text. Damaged files are made here, from files the soak saved.
    std::string QueueAnswer(int id) {
        // Both expectations are dropped first, so that a cancelled dialog is not judged by an
        // earlier command's file.
        m_pendingLoad.reset();
        m_pendingSave.reset();
        const int r = Uniform(0, 99);
        if (r < 8)
            return "(nothing queued)";
        if (r < 14) {
            m_host.answers.push_back(std::nullopt);
            return "cancel";
        }
        std::string path;
        if (id == ID_POINTS_SAVE) {
            // Of the draws that reach this point, 14 to 19 name a missing folder, 20 to 23 a
            // folder, 24 to 39 overwrite a saved file if there is one, and the rest take a new
            // name.
            if (r < 20)
                path = m_tempDir + "/no-such-folder/f.txt";
            else if (r < 24)
                path = m_tempDir + "/folder"; // a folder, not a file
            else if (r < 40 && !m_saved.empty())
                path = m_saved[Uniform(0, static_cast<int>(m_saved.size()) - 1)].path;
            else
                path = NewPath("saved");
            // Set for the impossible paths too; CheckFile records the file only if the save
            // reports success.
            m_pendingSave = path;
        } else {
            // The same draw is passed on, so the thresholds in DamagedOrSaved start at 14.
            path = DamagedOrSaved(r);
        }
        m_host.answers.push_back(path);
        return path;
    }

    std::string DamagedOrSaved(int r) {
        if (r < 18)
            return m_tempDir + "/missing.txt";
        if (r < 21)
            return m_tempDir + "/folder";
        // Until something has been saved there is nothing to damage, so the higher draws also end
        // up here.
        if (m_saved.empty() || r < 26) {
            const std::string path = NewPath("random");
            std::string bytes(static_cast<std::size_t>(Uniform(0, 300)), '\0');
            for (char& c : bytes)
                c = static_cast<char>(Uniform(0, 255));
            // Half of the random files start with the signature, so that the loader gets past that
            // check and meets the random bytes as point lines.
            if (Chance(0.5))
                bytes = std::string(kSignature) + "\r\n" + bytes;
            WriteFile(path, bytes);
            return path;
        }
        if (r < 28)
            return BigFile();
        const SavedFile& src = m_saved[Uniform(0, static_cast<int>(m_saved.size()) - 1)];
        if (r < 50) {
            // Empty for a polygon too big to keep; the load then gets the general checks but no
            // comparison.
            m_pendingLoad = src.expected;
            return src.path;
        }
        std::string bytes = ReadFile(src.path);
        const std::string path = NewPath("damaged");
        // Just two of the eight kinds set an expectation. For the others either outcome is
        // accepted, provided that the general checks hold.
        const int d = Uniform(0, 7);
        switch (d) {
        case 0: // cut short anywhere
            bytes.resize(static_cast<std::size_t>(Uniform(0, static_cast<int>(bytes.size()))));
            break;
        case 1: // one byte changed
            if (!bytes.empty())
                bytes[Uniform(0, static_cast<int>(bytes.size()) - 1)] =
                    static_cast<char>(Uniform(0, 255));
            break;
        case 2: { // bare LF line ends: loads the same
            std::string lf;
            for (char c : bytes)
                if (c != '\r')
                    lf += c;
            bytes = lf;
            m_pendingLoad = src.expected;
            break;
        }
        case 3: // a line without a colon
            // The place just after the signature's line end. The minimum covers a file that stops
            // right after the signature, as one without points may.
            bytes.insert(std::min(bytes.size(), std::string(kSignature).size() + 2),
                         "no coordinates\r\n");
            break;
        case 4: // numbers beyond int
            // The last line lies exactly one past either end of the int range, the line before it
            // far beyond.
            bytes += "\r\n99999999999999:-99999999999999\r\n-2147483649:2147483648";
            break;
        case 5: // a very long line
            bytes +=
                "\r\n" + std::string(static_cast<std::size_t>(Uniform(1, 1 << 20)), '7') + ":1";
            break;
        case 6: // signature with trailing blank
            bytes.insert(std::string(kSignature).size(), " ");
            break;
        case 7: // an empty line, then more points that must be ignored
            // The empty line ends the list of points, so 5:5 and 6:6 must not appear in the loaded
            // polygon.
            bytes += "\r\n\r\n5:5\r\n6:6";
            m_pendingLoad = src.expected;
            break;
        }
        WriteFile(path, bytes);
        return path;
    }

    // One file of 1,000,001 point lines, made once.
    std::string BigFile() {
        const std::string path = m_tempDir + "/big.txt";
        if (!m_bigFileMade) {
            std::ofstream out(path, std::ios::binary);
            out << kSignature;
            // The loop includes kMaxPoints and so writes one line more than the arrays can hold.
            for (int i = 0; i <= kMaxPoints; ++i)
                out << "\r\n" << (i % 500) << ':' << (i / 500 % 400);
            m_bigFileMade = true;
        }
        return path;
    }

    void CheckFile(int id, const Before& b) {
        // Neither saving nor loading may touch the log or the previous polygon, even when the
        // dialog is cancelled or the file is refused.
        CheckLogUnchanged(b);
        CheckPreviousUnchanged(b);
        const int n = m_view.Model().m_nPoints;
        const CurvePoint* p = m_view.Model().m_points.get();
        if (id == ID_POINTS_SAVE) {
            if (n != b.n || HashPoints(p, n, true) != b.points)
                return Fail("saving changed the polygon");
            if (m_host.repaints != b.repaints)
                return Fail("saving repainted");
            // An information message marks a successful save; an error or no message at all does
            // not.
            const bool ok =
                NewMessage(b) && m_host.messages.back().icon == MessageIcon::Information;
            if (NewMessage(b))
                ++m_result.kinds["save: " + m_host.messages.back().text.substr(0, 20)];
            if (ok && m_pendingSave) {
                const std::string bytes = ReadFile(*m_pendingSave);
                if (bytes.compare(0, std::string(kSignature).size(), kSignature) != 0)
                    return Fail("a saved file does not start with the signature");
                SavedFile saved{*m_pendingSave, std::nullopt};
                // Bigger polygons are still remembered as files to load or damage, but without
                // points to compare, which keeps memory small.
                if (n <= 2000) {
                    std::vector<CurvePoint> pts(static_cast<std::size_t>(n));
                    for (int i = 0; i < n; ++i)
                        pts[i] = {static_cast<double>(TruncToInt(p[i].x)),
                                  static_cast<double>(TruncToInt(p[i].y)), false};
                    saved.expected = std::move(pts);
                }
                // A path can be saved again, and the older points would then be wrong; one entry
                // for each path remains.
                std::erase_if(m_saved, [&](const SavedFile& f) { return f.path == saved.path; });
                m_saved.push_back(std::move(saved));
            } else if (m_pendingSave) {
                // After a failed save the file may be gone or half written, so it can no longer
                // serve as a known one.
                std::erase_if(m_saved,
                              [&](const SavedFile& f) { return f.path == *m_pendingSave; });
            }
            m_pendingSave.reset();
            return;
        }
        if (NewMessage(b))
            ++m_result.kinds["load: " + m_host.messages.back().text.substr(0, 30)];
        if (m_pendingLoad)
            ++m_result.kinds["load: of a known file"];
        // Loading: no point is static afterwards, whatever happened.
        if (CountStatic(p, n) != 0)
            return Fail("a point is static after a load");
        // Whole coordinates and a matching polygon are demanded only of a load that reports
        // success.
        if (NewMessage(b, "loaded successfully")) {
            for (int i = 0; i < n; ++i)
                if (!IsWhole(p[i].x) || !IsWhole(p[i].y))
                    return Fail("a loaded point is not a whole number");
            if (m_pendingLoad) {
                const auto& want = *m_pendingLoad;
                // The sizes are compared first, so the loop cannot run past the expected points.
                bool same = n == static_cast<int>(want.size());
                for (int i = 0; same && i < n; ++i)
                    same = p[i].x == want[i].x && p[i].y == want[i].y;
                if (!same)
                    return Fail("a saved polygon did not load back as saved");
            }
        } else if (m_pendingLoad) {
            return Fail("a file the soak saved did not load: " +
                        (NewMessage(b) ? m_host.messages.back().text : std::string("no message")));
        }
    }

    const SoakOptions& m_opt;
    SoakResult& m_result;
    // The random choices of the run come from this one generator, so the same seed and options
    // repeat the same events.
    std::mt19937_64 m_rng;
    DrawingHost m_host;
    CLogView m_log;
    // Declared after the host and the log because it is built from both, and before the reference
    // to its view.
    EditorSession m_session{m_host, &m_log};
    CQuorvView& m_view = m_session.view;
    std::deque<std::string> m_trail;
    std::string m_tempDir;
    std::string m_cwd;
    bool m_bigPolygon = false;
    // Kept from one set-up to the next, unlike the flag above, which is worked out again for each
    // random event.
    bool m_limitSetup = false;
    bool m_bigFileMade = false;
    int m_fileCounter = 0;
    std::vector<SavedFile> m_saved;
    // The path of the save under way; empty when the dialog is cancelled or has no answer.
    std::optional<std::string> m_pendingSave;
    // What the load under way must give; empty when the outcome is open.
    std::optional<std::vector<CurvePoint>> m_pendingLoad;
};

} // namespace

SoakResult RunSoak(const SoakOptions& options) {
    SoakResult result;
    // Created after the result it refers to, so it is destroyed first, and its destructor removes
    // the temporary folder.
    auto run = std::make_unique<SoakRun>(options, result);
    run->Run();
    return result;
}
