// SPDX-License-Identifier: MIT
// Undo and redo: seeded random sequences of edits, steps, loads, undos and
// redos, every state compared with the snapshots taken as they went; and the
// cases that matter one by one.
#include <bit>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "app/commands/CommandIds.h"
#include "editor/History.h"
#include "support/SamePolygon.h"
#include "support/ViewFixture.h"

namespace {

namespace fs = std::filesystem;

// good.txt and nocoord.txt begin with this line; bad.txt has other text in its place, so its load
// fails for a different reason than nocoord.txt's.
constexpr const char* kSignature = "[velkmarin.eilute.BUTINAI.turi.buti.faile]";

// The workspace as undo restores it: both polygons with their counts, bit for
// bit, or for a big polygon a hash of every bit.
struct Snapshot {
    int n = 0;
    int nPrev = 0;
    // The two polygons are filled only in a full snapshot and the hash only in the other kind. The
    // unused fields keep their defaults, so Same can compare all of them without knowing the kind.
    Poly points;
    Poly previous;
    std::uint64_t hash = 0;
    bool closed = false;
};

// Folds each point's bits into h in order, so swapping two points changes the sequence that is
// mixed. Working on bits rather than values tells 0.0 from -0.0. The multiplication wraps, which
// is well defined for unsigned integers. The caller's h is the start value, so the hash of one
// polygon can be carried into the next.
std::uint64_t HashPolygon(const CurvePoint* p, int n, std::uint64_t h) {
    auto mix = [&h](std::uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    for (int i = 0; i < n; ++i) {
        mix(std::bit_cast<std::uint64_t>(p[i].x));
        mix(std::bit_cast<std::uint64_t>(p[i].y));
        mix(p[i].bStatic ? 1u : 2u);
    }
    return h ^ static_cast<std::uint64_t>(n);
}

// With full set, both polygons are copied, so that a mismatch can be traced to a point. Otherwise
// the current polygon's hash becomes the start value for the previous polygon's, and one 64-bit
// number covers both. That keeps a snapshot of a million points tiny, and a run can hold one for
// every state.
Snapshot Take(const CQuorvView& v, bool full) {
    Snapshot s;
    s.n = v.Model().m_nPoints;
    s.nPrev = v.Model().m_nPrevPoints;
    s.closed = v.IsClosed();
    if (full) {
        s.points.assign(v.Model().m_points.get(), v.Model().m_points.get() + v.Model().m_nPoints);
        s.previous.assign(v.Model().m_prevPoints.get(),
                          v.Model().m_prevPoints.get() + v.Model().m_nPrevPoints);
    } else {
        s.hash = HashPolygon(
            v.Model().m_prevPoints.get(), v.Model().m_nPrevPoints,
            HashPolygon(v.Model().m_points.get(), v.Model().m_nPoints, 1469598103934665603ull));
    }
    return s;
}

// The counts come first because they are cheap and say most about a failure. Both snapshots must
// have been taken with the same full setting: a copied one has hash 0 and would not match a hashed
// one.
testing::AssertionResult Same(const Snapshot& got, const Snapshot& want) {
    if (got.n != want.n || got.nPrev != want.nPrev)
        return testing::AssertionFailure() << "counts " << got.n << "/" << got.nPrev << ", want "
                                           << want.n << "/" << want.nPrev;
    if (got.closed != want.closed)
        return testing::AssertionFailure() << "closed state differs";
    if (got.hash != want.hash)
        return testing::AssertionFailure() << "hash of the polygons differs";
    if (testing::AssertionResult r = SamePolygon(got.points, want.points); !r)
        return testing::AssertionFailure() << "current polygon: " << r.message();
    if (testing::AssertionResult r = SamePolygon(got.previous, want.previous); !r)
        return testing::AssertionFailure() << "previous polygon: " << r.message();
    return testing::AssertionSuccess();
}

// Point files in a folder of their own: one that loads, and three that fail.
class PointFiles {
  public:
    // The random number in the folder's name keeps test processes running at the same time out of
    // each other's files. good.txt ends with its first point again, so it holds four points that
    // form a closed polygon; the last line of nocoord.txt lacks the colon and second number.
    PointFiles() {
        std::random_device rd;
        m_dir = fs::temp_directory_path() / ("quorv-history-" + std::to_string(rd()));
        fs::create_directories(m_dir);
        Write("good.txt", std::string(kSignature) + "\r\n120:80\r\n300:90\r\n210:260\r\n120:80");
        Write("bad.txt", "not a point file\r\n1:2");
        Write("nocoord.txt", std::string(kSignature) + "\r\n5:6\r\n12");
    }
    ~PointFiles() {
        // With an error code remove_all reports a failure without throwing a filesystem error,
        // which must not leave a destructor.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::string Path(const char* name) const { return (m_dir / name).string(); }

  private:
    void Write(const char* name, const std::string& text) {
        // Binary mode writes each \r\n as it stands, where text mode on Windows would turn it into
        // \r\r\n. The stream is a temporary, so the file is flushed and closed when the statement
        // ends.
        std::ofstream(m_dir / name, std::ios::binary) << text;
    }
    fs::path m_dir;
};

// Runs random actions on the view and keeps one snapshot for every state the
// history can reach: snapshots[UndoCount()] is the workspace as it is now.
class Driver {
  public:
    Driver(EditorSession& session, RecordingHost& host, const PointFiles& files, bool full,
           std::uint32_t seed)
        : m_session(session), m_view(session.view), m_host(host), m_files(files), m_full(full),
          m_rng(seed) {
        // The starting state takes index 0, so the history must have no steps yet when a Driver is
        // built; otherwise UndoCount() would not point at the matching snapshot.
        m_snapshots.push_back(Take(m_view, full));
    }

    // One action and the checks after it; the description of what ran.
    testing::AssertionResult Step() {
        // h refers to the live history and shows the new state after the action, while undo, redo
        // and top keep what was there before it.
        const History& h = m_view.Model().GetHistory();
        const std::size_t undo = h.UndoCount(), redo = h.RedoCount();
        const EditStep* top = h.NextUndo();
        // On a big polygon undo comes more often, so that the run keeps
        // going back to the big states.
        const int r = Uniform(0, 99);
        // Of 100 draws, small polygons get 18 undos, 12 redos and 70 edits; the big one gets 35,
        // 12 and 53.
        const int undoShare = m_full ? 18 : 35;
        std::string what;
        if (r < undoShare) {
            what = "undo";
            RunCommand(m_session, ID_EDIT_UNDO);
        } else if (r < undoShare + 12) {
            what = "redo";
            RunCommand(m_session, ID_EDIT_REDO);
        } else {
            what = Edit();
        }
        const Snapshot now = Take(m_view, m_full);
        const std::size_t depth = h.UndoCount();
        if (h.Bytes() > History::kMaxBytes)
            return testing::AssertionFailure() << what << ": history over its bound";
        if (what == "undo" || what == "redo") {
            // An undo or redo must change the depth exactly when there was a step to take. With
            // undo at 0, for example, moved is false and the depth has to stay 0.
            const bool moved = what == "undo" ? undo > 0 : redo > 0;
            if (moved != (depth != undo))
                return testing::AssertionFailure() << what << " moved wrongly";
        } else if (h.NextUndo() != top || depth != undo || h.RedoCount() != redo) {
            // A new step: what could be redone is gone, and the oldest may
            // have been dropped.
            m_snapshots.resize(m_snapshots.size() - redo);
            m_snapshots.push_back(now);
            while (m_snapshots.size() > depth + 1)
                m_snapshots.pop_front();
            if (h.RedoCount() != 0)
                return testing::AssertionFailure() << what << ": redo left after a new step";
            return testing::AssertionSuccess();
        }
        // Reached after an undo, a redo or an edit that recorded nothing. None of these may change
        // the total of steps, only the place in it, so the snapshots still number the steps on
        // both sides plus the current state.
        if (m_snapshots.size() != depth + h.RedoCount() + 1)
            return testing::AssertionFailure() << what << ": history lost a step";
        // After an undo this is the snapshot one place lower, after a redo one higher. After an
        // edit that recorded no step it is the same one, so an unrecorded change to the polygons
        // is caught here.
        if (testing::AssertionResult same = Same(now, m_snapshots[depth]); !same)
            return testing::AssertionFailure() << what << ": " << same.message();
        return testing::AssertionSuccess();
    }

  private:
    // Both ends are included, and lo must not be above hi.
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

    // A pixel on or near an existing point, or anywhere.
    CPoint Near() {
        const int n = m_view.Model().m_nPoints;
        // Three picks in four land near a point, so that clicks and drags often hit one. The test
        // for n > 0 must come first: without points the index range would be 0 to -1.
        if (n > 0 && Uniform(0, 3) > 0) {
            const PixelPos p =
                ToPixel(m_view.Model().m_points[static_cast<std::size_t>(Uniform(0, n - 1))]);
            // Initialisers in braces are evaluated from left to right, so the x offset is drawn
            // before the y offset, and a seed keeps its sequence.
            return {p.x + Uniform(-8, 8), p.y + Uniform(-8, 8)};
        }
        return {Uniform(0, 499), Uniform(0, 399)};
    }

    // Of 100 draws 30 are right clicks, 15 left drags, 25 scheme steps, 8 removals, 4 clears, 10
    // loads and 8 grid toggles. An edit may well change nothing; Step finds out from the history
    // whether a step was recorded. The text returned must never be "undo" or "redo", which Step
    // treats differently.
    std::string Edit() {
        const int r = Uniform(0, 99);
        if (r < 30) {
            // One right click in ten switches the mode first, so a run mixes adding and deleting.
            if (Uniform(0, 9) == 0)
                RunCommand(m_session, ID_TOGGLE_RIGHT_MODE);
            m_view.OnRButtonUp(0, Near());
            return "right click";
        }
        if (r < 45) {
            if (Uniform(0, 9) == 0)
                RunCommand(m_session, ID_TOGGLE_LEFT_MODE);
            m_view.OnLButtonDown(0, Near());
            // Zero moves is a case of its own: the button goes down and comes up with no move
            // between.
            for (int moves = Uniform(0, 3); moves > 0; --moves)
                m_view.OnMouseMove(0, Near());
            m_view.OnLButtonUp(0, Near());
            return "drag or static";
        }
        if (r < 70) {
            static constexpr int kSteps[] = {ID_SCHEME_SP3,         ID_SCHEME_SP4,
                                             ID_SCHEME_BUTTERFLY,   ID_SCHEME_SP3_REVERSE,
                                             ID_SCHEME_SP4_REVERSE, ID_SCHEME_BUTTERFLY_REVERSE};
            // The upper bound is the last index of kSteps and has to change with the array, as the
            // 4 for kFiles below does.
            const int id = kSteps[Uniform(0, 5)];
            RunCommand(m_session, id);
            return "step " + std::to_string(id);
        }
        if (r < 78) {
            RunCommand(m_session, ID_POINTS_REMOVE_LAST);
            return "remove last";
        }
        if (r < 82) {
            RunCommand(m_session, ID_POINTS_CLEAR);
            return "clear";
        }
        if (r < 92) {
            static constexpr const char* kFiles[] = {"good.txt", "bad.txt", "nocoord.txt",
                                                     "missing.txt", nullptr};
            const char* file = kFiles[Uniform(0, 4)];
            // One answer is queued for the one load that follows. A null name becomes an empty
            // optional, which stands for a cancelled dialog; missing.txt is never written, so that
            // path leads to no file.
            m_host.answers.push_back(file ? std::optional(m_files.Path(file)) : std::nullopt);
            RunCommand(m_session, ID_POINTS_LOAD);
            return std::string("load ") + (file ? file : "cancelled");
        }
        // A toggle is no edit of the polygons. If it changed them without a step, the comparison
        // at the end of Step would fail.
        RunCommand(m_session, ID_TOGGLE_GRID);
        return "display toggle";
    }

    EditorSession& m_session;
    CQuorvView& m_view;
    RecordingHost& m_host;
    const PointFiles& m_files;
    bool m_full;
    std::mt19937 m_rng;
    // A deque, because states are added and cut at the back while the oldest are dropped from the
    // front.
    std::deque<Snapshot> m_snapshots;
};

// A view with its host and log, and the edits the cases are made of.
struct Session {
    // The log, the session and the view reference point at members of this same object, so a
    // Session must stay where it was built and not be copied. The order of the members matters
    // too: host and log come before the session that is given them, and view after the session it
    // refers to.
    explicit Session(const PointFiles& f) : files(f) { log.m_pCanvasView = &view; }
    RecordingHost host;
    CLogView log;
    EditorSession session{host, &log};
    CQuorvView& view = session.view;
    const PointFiles& files;
    // For a case whose wanted state passes by in the middle of a loop.
    Snapshot before;

    // The newest log entry, without its line break.
    std::string LastEntry() const {
        // New entries stand at the start of the log. An entry has line breaks of its own, so the
        // cut is made at the first one after its "polygon is" line; cutting at the first break
        // would leave the title alone. Where no such line is found the whole text is returned.
        const std::string text = log.m_strLog.str();
        return text.substr(0, text.find("\r\n", text.find("\tpolygon is")));
    }
    Snapshot Now() const { return Take(view, true); }
    void Click(int x, int y) { view.OnRButtonUp(0, {x, y}); }
    // The move to the midpoint makes it a real drag, with the button down between press and
    // release.
    void Drag(CPoint from, CPoint to) {
        view.OnLButtonDown(0, from);
        view.OnMouseMove(0, {(from.x + to.x) / 2, (from.y + to.y) / 2});
        view.OnLButtonUp(0, to);
    }
    void Load(const char* file) {
        host.answers.push_back(file ? std::optional(files.Path(file)) : std::nullopt);
        RunCommand(session, ID_POINTS_LOAD);
    }
};

class HistoryTest : public ViewFixture {
  protected:
    PointFiles files;
};

} // namespace

TEST_F(HistoryTest, RandomSequencesOnSmallPolygons) {
    // Twelve seeds of 1,500 actions each make 18,000. Every seed gets its own host, log and
    // session, so its Driver starts with an empty history. The assertion ends the test at the
    // first failure, since later actions would be compared with snapshots that no longer fit.
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        RecordingHost h;
        CLogView l;
        EditorSession s(h, &l);
        l.m_pCanvasView = &s.view;
        Driver driver(s, h, files, true, seed);
        for (int i = 0; i < 1500; ++i) {
            const testing::AssertionResult ok = driver.Step();
            ASSERT_TRUE(ok) << "seed " << seed << ", action " << i;
        }
    }
}

TEST_F(HistoryTest, RandomSequenceOnAMillionPoints) {
    FillPoints(kMaxPoints);
    Driver driver(session, host, files, false, 77);
    int big = 0;
    for (int i = 0; i < 120; ++i) {
        const testing::AssertionResult ok = driver.Step();
        ASSERT_TRUE(ok) << "action " << i;
        // Counts the actions that leave at least half of the full polygon. A Clear or a load can
        // shrink it to a few points, and a run that stayed there would pass while testing little
        // of the big states.
        big += view.Model().m_nPoints >= kMaxPoints / 2 ? 1 : 0;
    }
    // Most of the run works on the big polygon or its first halving.
    EXPECT_GT(big, 60);
}

namespace {
struct UndoCase {
    const char* what;
    // Brings the view to the state that the next undo must restore, and on
    // to the state before that undo; returns the first.
    std::function<Snapshot(Session&)> run;
    const char* undoEntry; // the undo's log entry
};
} // namespace

TEST_F(HistoryTest, UndoAndRedoOfTheCasesThatMatter) {
    const UndoCase cases[] = {
        {"undo past the oldest kept step",
         [](Session& t) {
             // 1,003 additions keep the newest 1,000.
             for (int i = 0; i < 1003; ++i) {
                 // Forty clicks to a row, 11 pixels apart, so no two fall on the same pixel: i =
                 // 45 goes to x = 20 + 5 * 11 = 75, y = 20 + 1 * 11 = 31.
                 t.Click(20 + (i % 40) * 11, 20 + (i / 40) * 11);
                 // Of 1,003 steps the first three are dropped, so the furthest that undo can go
                 // back is the state with three points.
                 if (i == 2)
                     t.before = t.Now();
             }
             EXPECT_EQ(t.view.Model().GetHistory().UndoCount(), History::kMaxSteps);
             // Stops one short, at 999 undos, and leaves the last one to the checks shared by all
             // cases.
             for (std::size_t i = 0; i + 1 < History::kMaxSteps; ++i)
                 RunCommand(t.session, ID_EDIT_UNDO);
             return t.before;
         },
         "--->Undo Add\r\n\tnew total points = 3\r\n\tpolygon is open"},
        {"redo after a new step",
         [](Session& t) {
             t.Click(100, 100);
             t.Click(200, 100);
             const Snapshot afterTwo = t.Now();
             t.Click(300, 300);
             // Takes back the third point, and the click at (50, 300) then starts a new branch.
             // The shared undo removes that click and must arrive at the two points again.
             RunCommand(t.session, ID_EDIT_UNDO);
             t.Click(50, 300);
             EXPECT_EQ(t.view.Model().GetHistory().RedoCount(), 0u);
             const int repaints = t.host.repaints;
             RunCommand(t.session, ID_EDIT_REDO); // nothing to redo
             EXPECT_EQ(t.host.repaints, repaints);
             return afterTwo;
         },
         "--->Undo Add\r\n\tnew total points = 2\r\n\tpolygon is open"},
        {"undo of a drag that snapped and closed the polygon",
         [](Session& t) {
             for (const auto& [x, y] : {std::pair{100, 100}, {200, 100}, {200, 200}, {150, 250}})
                 t.Click(x, y);
             const Snapshot open = t.Now();
             // The target lies 8 and 6 pixels from the first point, a distance of 10. The dragged
             // point snaps onto (100, 100) exactly, and with its ends equal the polygon is closed.
             t.Drag({150, 250}, {108, 106});
             EXPECT_TRUE(t.view.IsClosed());
             EXPECT_EQ(t.view.Model().m_points[3].x, 100.0);
             return open;
         },
         "--->Undo Drag\r\n\tnew total points = 4\r\n\tpolygon is open"},
        {"undo of a refused step takes back the step before it",
         [](Session& t) {
             for (const auto& [x, y] : {std::pair{100, 100}, {200, 100}, {200, 200}})
                 t.Click(x, y);
             const Snapshot beforeSp3 = t.Now();
             RunCommand(t.session, ID_SCHEME_SP3);
             RunCommand(t.session, ID_SCHEME_BUTTERFLY); // open: refused
             // The refused step must leave nothing in the history, or the next undo would take
             // back an empty step instead of sp3.
             EXPECT_EQ(t.view.Model().GetHistory().NextUndo()->Name(), "sp3");
             return beforeSp3;
         },
         "--->Undo sp3\r\n\tnew total points = 3\r\n\tpolygon is open"},
        {"a refused Butterfly that cleared flags is undone to the flags",
         [](Session& t) {
             for (const auto& [x, y] : {std::pair{100, 100}, {200, 100}, {200, 200}})
                 t.Click(x, y);
             RunCommand(t.session, ID_TOGGLE_LEFT_MODE);
             t.view.OnLButtonDown(0, {200, 100});
             const Snapshot flagged = t.Now();
             // The polygon is open, so the step is refused, but it has already cleared the static
             // flag of (200, 100). That is a change, so it is recorded under the step's name and
             // can be undone.
             RunCommand(t.session, ID_SCHEME_BUTTERFLY);
             EXPECT_FALSE(t.view.Model().m_points[1].bStatic);
             return flagged;
         },
         "--->Undo Butterfly\r\n\tnew total points = 3\r\n\tpolygon is open"},
        {"undo after a load that failed changes nothing of it",
         [](Session& t) {
             t.Click(100, 100);
             const Snapshot one = t.Now();
             t.Click(200, 100);
             // None of these loads has a flag to clear, so none records a step, and the undo takes
             // back the second click. The cast gives the list a single element type; a bare
             // nullptr would not let it be deduced.
             for (const char* file :
                  {"missing.txt", "bad.txt", "nocoord.txt", (const char*)nullptr})
                 t.Load(file);
             return one;
         },
         "--->Undo Add\r\n\tnew total points = 1\r\n\tpolygon is closed"},
        {"undo after a failed load that cleared flags gives them back",
         [](Session& t) {
             t.Click(100, 100);
             t.Click(200, 100);
             RunCommand(t.session, ID_TOGGLE_LEFT_MODE);
             t.view.OnLButtonDown(0, {100, 100});
             const Snapshot flagged = t.Now();
             // The load fails, yet clears the static flag set above. Unlike the failures in the
             // case before, it therefore leaves a Load step.
             t.Load("bad.txt");
             return flagged;
         },
         "--->Undo Load\r\n\tnew total points = 2\r\n\tpolygon is open"},
        {"undo of a load that replaced the polygon",
         [](Session& t) {
             t.Click(10, 10);
             RunCommand(t.session, ID_SCHEME_SP3);
             // Despite its name this is the state before the load: one point, with the previous
             // polygon that sp3 left.
             const Snapshot loaded = t.Now();
             t.Load("good.txt");
             EXPECT_EQ(t.view.Model().m_nPoints, 4);
             return loaded;
         },
         "--->Undo Load\r\n\tnew total points = 1\r\n\tpolygon is closed"},
        {"undo of a reverse step gives back its static points and previous polygon",
         [](Session& t) {
             for (const auto& [x, y] :
                  {std::pair{100, 100}, {200, 100}, {200, 200}, {100, 200}, {100, 100}})
                 t.Click(x, y);
             // The square has five points, the last equal to the first, and sp4 makes nine of
             // them. One is then made static, so the undo has a flag as well as both polygons to
             // give back.
             RunCommand(t.session, ID_SCHEME_SP4);
             RunCommand(t.session, ID_TOGGLE_LEFT_MODE);
             t.view.OnLButtonDown(
                 0, {ToPixel(t.view.Model().m_points[2]).x, ToPixel(t.view.Model().m_points[2]).y});
             EXPECT_TRUE(t.view.Model().m_points[2].bStatic);
             const Snapshot fine = t.Now();
             RunCommand(t.session, ID_SCHEME_SP4_REVERSE);
             return fine;
         },
         "--->Undo sp4 Reverse\r\n\tnew total points = 9\r\n\tpolygon is closed"},
        {"undo of Clear",
         [](Session& t) {
             for (const auto& [x, y] : {std::pair{100, 100}, {200, 100}, {200, 200}})
                 t.Click(x, y);
             RunCommand(t.session, ID_SCHEME_SP3);
             // sp3 has made four points of three and filled the previous polygon. Clear empties
             // both, so both must come back.
             const Snapshot full = t.Now();
             RunCommand(t.session, ID_POINTS_CLEAR);
             return full;
         },
         "--->Undo Clear\r\n\tnew total points = 4\r\n\tpolygon is open"},
        {"undo of Remove last after its place was written again",
         [](Session& t) {
             for (const auto& [x, y] : {std::pair{100, 100}, {200, 100}, {200, 200}})
                 t.Click(x, y);
             const Snapshot three = t.Now();
             RunCommand(t.session, ID_POINTS_REMOVE_LAST);
             // The new point takes the place in the array where (200, 200) stood. After it is
             // undone, the shared undo must still bring back (200, 200), which works only if the
             // step kept the point itself instead of relying on what the array holds.
             t.Click(400, 50);
             RunCommand(t.session, ID_EDIT_UNDO);
             return three;
         },
         "--->Undo Remove last\r\n\tnew total points = 3\r\n\tpolygon is open"},
    };
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.what);
        Session t(files);
        const Snapshot want = c.run(t);
        const Snapshot after = t.Now();
        // Some cases have undone steps already, 999 of them in the first, so the redo count is
        // checked against this start and not against 1.
        const std::size_t redo = t.view.Model().GetHistory().RedoCount();
        const int repaints = t.host.repaints;
        RunCommand(t.session, ID_EDIT_UNDO);
        EXPECT_TRUE(Same(t.Now(), want));
        EXPECT_EQ(t.host.repaints, repaints + 1);
        EXPECT_EQ(t.LastEntry(), c.undoEntry);
        EXPECT_EQ(t.view.Model().GetHistory().RedoCount(), redo + 1);
        // Only the first case gets here; in the others the earliest clicks can still be undone.
        if (t.view.Model().GetHistory().UndoCount() == 0) {
            // Past the oldest kept step nothing happens: no change, no
            // repaint, no entry.
            const std::string logText = t.log.m_strLog.str();
            RunCommand(t.session, ID_EDIT_UNDO);
            EXPECT_TRUE(Same(t.Now(), want));
            EXPECT_EQ(t.host.repaints, repaints + 1);
            EXPECT_EQ(t.log.m_strLog.str(), logText);
        }
        // Redo must lead back to the very state before the shared undo, flags and previous polygon
        // included. Only the first 8 characters of its entry are compared, as the rest differs
        // from case to case.
        RunCommand(t.session, ID_EDIT_REDO);
        EXPECT_TRUE(Same(t.Now(), after));
        EXPECT_EQ(t.LastEntry().substr(0, 8), "--->Redo");
    }
}
