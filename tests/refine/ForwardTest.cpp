// SPDX-License-Identifier: MIT
// Forward steps: the worked examples, the small and the large polygons, the
// refusals, and what a step writes besides the polygon.
#include <random>
#include <string>
#include <vector>

#include "refine/RefineSupport.h"

namespace {

using Poly = std::vector<CurvePoint>;

// Polygon A, open, and polygon B, the same closed; `statics` lists the
// positions marked static.
Poly PolyA(std::vector<int> statics = {}) {
    // The four corners are chosen so that quarters, halves, eighths and sixteenths of them are
    // exact in binary. The expected values can then be plain literals, such as 67.5 or 53.125.
    Poly p = {Pt(10, 20), Pt(50, 80), Pt(130, 40), Pt(90, 10)};
    for (int i : statics)
        p[i].bStatic = true;
    return p;
}
Poly PolyB(std::vector<int> statics = {}) {
    // Starts from the unmarked polygon and applies the flags after the closing point is added, so
    // position 4 is valid here. Marking 0 does not mark 4, although both lie at (10, 20); the
    // examples with the first, the last or both static depend on that.
    Poly p = PolyA();
    p.push_back(Pt(10, 20));
    for (int i : statics)
        p[i].bStatic = true;
    return p;
}

// The expected log text of one successful step, after its header line. The count is that of the
// result, while the open or closed line is passed in, because the examples take it from the input
// polygon.
std::string Entry(const char* first, int count, bool closed) {
    return std::string(first) + "\tnew total points = " + std::to_string(count) + "\r\n" +
           (closed ? "\tpolygon is closed" : "\tpolygon is open") + "\r\n";
}

// Indexed directly by scheme number, so the order must follow the values of SCHEME_SP3, SCHEME_SP4
// and SCHEME_BUTTERFLY.
const char* const kFirst[] = {"--->sp3\r\n", "--->sp4\r\n", "--->Butterfly\r\n"};

using ForwardTest = RefineFixture;

// One step with its expected outcome. The input is used several times for each example: by the
// check, by the view and by both reference calculations.
struct Example {
    const char* name;
    int scheme;
    Poly input;
    Poly result;
};

// "sp3" replaces each edge by the points at 1/4 and 3/4 of it: (10, 20)-(50, 80) gives (20, 35)
// and (40, 65). An open polygon of n points yields 2n-2, here 6. A static point is kept as an
// extra point between the cuts around it. A closed polygon gets its first result point repeated at
// the end, so B yields 8+1 = 9, and 8+2+1 = 11 with both ends static.
TEST_F(ForwardTest, WorkedExamples) {
    const auto S = [](double x, double y) { return Pt(x, y, true); };
    // "sp4" takes edge midpoints and, at each inner corner, 1/8, 6/8 and 1/8 of the previous, own
    // and next point: x at (50, 80) is (10 + 6*50 + 130)/8 = 55. A static inner corner replaces
    // that point, so the count stays; a static open end is added. "Butterfly" keeps the old points
    // and inserts one per edge from four neighbours: 9/16 of the edge's two ends minus 1/16 of the
    // points beyond, so the first x is (9*(10+50) - (90+130))/16 = 20.
    const Example examples[] = {
        {"sp3 A",
         SCHEME_SP3,
         PolyA(),
         {Pt(20, 35), Pt(40, 65), Pt(70, 70), Pt(110, 50), Pt(120, 32.5), Pt(100, 17.5)}},
        {"sp3 B",
         SCHEME_SP3,
         PolyB(),
         {Pt(20, 35), Pt(40, 65), Pt(70, 70), Pt(110, 50), Pt(120, 32.5), Pt(100, 17.5),
          Pt(70, 12.5), Pt(30, 17.5), Pt(20, 35)}},
        {"sp4 A",
         SCHEME_SP4,
         PolyA(),
         {Pt(30, 50), Pt(55, 67.5), Pt(90, 60), Pt(115, 41.25), Pt(110, 25)}},
        {"sp4 B",
         SCHEME_SP4,
         PolyB(),
         {Pt(30, 50), Pt(55, 67.5), Pt(90, 60), Pt(115, 41.25), Pt(110, 25), Pt(85, 15), Pt(50, 15),
          Pt(25, 26.25), Pt(30, 50)}},
        {"Butterfly B",
         SCHEME_BUTTERFLY,
         PolyB(),
         {Pt(10, 20), Pt(20, 53.125), Pt(50, 80), Pt(95, 65.625), Pt(130, 40), Pt(120, 21.875),
          Pt(90, 10), Pt(45, 9.375), Pt(10, 20)}},
        {"sp3 A, second static",
         SCHEME_SP3,
         PolyA({1}),
         {Pt(20, 35), Pt(40, 65), S(50, 80), Pt(70, 70), Pt(110, 50), Pt(120, 32.5),
          Pt(100, 17.5)}},
        {"sp4 A, second static",
         SCHEME_SP4,
         PolyA({1}),
         {Pt(30, 50), S(50, 80), Pt(90, 60), Pt(115, 41.25), Pt(110, 25)}},
        {"sp3 A, first three static",
         SCHEME_SP3,
         PolyA({0, 1, 2}),
         {S(10, 20), Pt(20, 35), Pt(40, 65), S(50, 80), Pt(70, 70), Pt(110, 50), S(130, 40),
          Pt(120, 32.5), Pt(100, 17.5)}},
        {"sp3 A, ends static",
         SCHEME_SP3,
         PolyA({0, 3}),
         {S(10, 20), Pt(20, 35), Pt(40, 65), Pt(70, 70), Pt(110, 50), Pt(120, 32.5), Pt(100, 17.5),
          S(90, 10)}},
        {"sp4 A, ends static",
         SCHEME_SP4,
         PolyA({0, 3}),
         {S(10, 20), Pt(30, 50), Pt(55, 67.5), Pt(90, 60), Pt(115, 41.25), Pt(110, 25), S(90, 10)}},
        {"sp3 B, first static",
         SCHEME_SP3,
         PolyB({0}),
         {S(10, 20), Pt(20, 35), Pt(40, 65), Pt(70, 70), Pt(110, 50), Pt(120, 32.5), Pt(100, 17.5),
          Pt(70, 12.5), Pt(30, 17.5), S(10, 20)}},
        {"sp4 B, first static",
         SCHEME_SP4,
         PolyB({0}),
         {S(10, 20), Pt(30, 50), Pt(55, 67.5), Pt(90, 60), Pt(115, 41.25), Pt(110, 25), Pt(85, 15),
          Pt(50, 15), Pt(25, 26.25), S(10, 20)}},
        {"sp3 B, first and last static",
         SCHEME_SP3,
         PolyB({0, 4}),
         {S(10, 20), Pt(20, 35), Pt(40, 65), Pt(70, 70), Pt(110, 50), Pt(120, 32.5), Pt(100, 17.5),
          Pt(70, 12.5), Pt(30, 17.5), S(10, 20), S(10, 20)}},
        {"sp4 B, first and last static",
         SCHEME_SP4,
         PolyB({0, 4}),
         {S(10, 20), Pt(30, 50), Pt(55, 67.5), Pt(90, 60), Pt(115, 41.25), Pt(110, 25), Pt(85, 15),
          Pt(50, 15), S(10, 20), S(10, 20)}},
        // Small polygons: empty, one point (closed), two points (open).
        {"sp3 empty", SCHEME_SP3, {}, {}},
        {"sp4 empty", SCHEME_SP4, {}, {}},
        {"sp3 one point", SCHEME_SP3, {Pt(3, 4)}, {Pt(3, 4)}},
        {"sp4 one point", SCHEME_SP4, {Pt(3, 4)}, {Pt(3, 4)}},
        {"Butterfly one point", SCHEME_BUTTERFLY, {Pt(3, 4)}, {Pt(3, 4)}},
        {"sp3 one static point", SCHEME_SP3, {S(3, 4)}, {S(3, 4), S(3, 4)}},
        {"sp4 one static point", SCHEME_SP4, {S(3, 4)}, {S(3, 4), S(3, 4)}},
        {"sp3 two points", SCHEME_SP3, {Pt(0, 0), Pt(8, 4)}, {Pt(2, 1), Pt(6, 3)}},
        {"sp4 two points", SCHEME_SP4, {Pt(0, 0), Pt(8, 4)}, {Pt(4, 2)}},
        {"sp4 two points, first static", SCHEME_SP4, {S(0, 0), Pt(8, 4)}, {S(0, 0), Pt(4, 2)}},
        {"sp4 two points, last static", SCHEME_SP4, {Pt(0, 0), S(8, 4)}, {Pt(4, 2), S(8, 4)}},
        {"Butterfly two equal points",
         SCHEME_BUTTERFLY,
         {Pt(3, 4), Pt(3, 4)},
         {Pt(3, 4), Pt(3, 4), Pt(3, 4)}},
        // A static last point of a closed polygon replaces the closing
        // corner's vertex point: 2n-1+f points, not one more.
        {"sp4 B, last static",
         SCHEME_SP4,
         PolyB({4}),
         {Pt(30, 50), Pt(55, 67.5), Pt(90, 60), Pt(115, 41.25), Pt(110, 25), Pt(85, 15), Pt(50, 15),
          S(10, 20), Pt(30, 50)}},
    };
    for (const Example& e : examples) {
        SCOPED_TRACE(e.name);
        // All examples share one fixture, so what the host, the log and the display recorded has
        // to be cleared, or the exact counts below would add up across examples.
        host = RecordingHost{};
        log.m_strLog.clear();
        display.repaintsAtShow.clear();
        // A marker that no input contains. It shows whether the step replaced the backup, and in
        // the empty examples that it stayed.
        SetPrevious({Pt(-1, -1)});
        SetPoints(e.input);
        EXPECT_EQ(CheckRefinePolygon(e.input.data(), int(e.input.size()), e.scheme),
                  RefineRefusal::None);
        Refine(view, view.Log(), e.scheme);
        EXPECT_TRUE(ref::SamePolygon(Points(), e.result));
        // A step backs up its input, except that an empty polygon leaves the earlier backup in
        // place, even though the step still repaints and logs.
        EXPECT_TRUE(ref::SamePolygon(Previous(), e.input.empty() ? Poly{Pt(-1, -1)} : e.input));
        EXPECT_EQ(log.m_strLog,
                  Entry(kFirst[e.scheme], int(e.result.size()), ref::Closed(e.input)));
        EXPECT_EQ(host.repaints, 1);
        EXPECT_EQ(display.repaintsAtShow, std::vector<int>{1}); // repainted, then logged
        EXPECT_TRUE(host.messages.empty());
        // The step run on buffers of its own, and the test's own reference.
        EXPECT_TRUE(ref::SamePolygon(ref::RuleResult(e.scheme, e.input), e.result));
        // Compares the literals with the reference too, since the large tests below have no
        // literals and rely on ref::Forward alone for their coordinates.
        EXPECT_TRUE(ref::SamePolygon(ref::Forward(e.scheme, e.input), e.result));
    }
}

TEST_F(ForwardTest, LogEntryOfOpenSp3) {
    // Spells the whole entry out once, so that the format is also pinned without the Entry helper.
    // Four open points give 2*4-2 = 6.
    SetPoints(PolyA());
    Refine(view, view.Log(), SCHEME_SP3);
    EXPECT_EQ(log.m_strLog, "--->sp3\r\n\tnew total points = 6\r\n\tpolygon is open\r\n");
}

// Refusals change nothing: no backup, no repaint, no log entry, flags kept.
TEST_F(ForwardTest, RefusalsChangeNothing) {
    const std::string capacity = "Max points in array reached!!! Can't continue with algorithm...";
    const std::string closedOnly =
        "Butterfly works only with CLOSED polygons!!! Can't continue with algorithm...";
    // The first result sizes to fail are traced like this: 500,000 open points with 3 static give
    // 999,998+3 = 1,000,001, and 333,334 closed points, all static, give 666,666+333,334 plus the
    // closing copy = 1,000,001. The open "Butterfly" of 500,001 points breaks both rules and
    // expects the capacity message, so that rule is tested first.
    struct Case {
        const char* name;
        int scheme;
        int n; // points: n distinct ones, or a given polygon when 0
        Poly poly;
        int statics; // first points marked static
        bool close;  // make the last point equal the first
        std::string message;
    } cases[] = {
        {"sp3 500001", SCHEME_SP3, 500'001, {}, 0, false, capacity},
        {"sp4 500001", SCHEME_SP4, 500'001, {}, 0, false, capacity},
        {"Butterfly 500001 closed", SCHEME_BUTTERFLY, 500'001, {}, 0, true, capacity},
        {"Butterfly 500001 open", SCHEME_BUTTERFLY, 500'001, {}, 0, false, capacity},
        {"Butterfly open", SCHEME_BUTTERFLY, 0, PolyA({1}), 0, false, closedOnly},
        {"Butterfly empty", SCHEME_BUTTERFLY, 0, {}, 0, false, closedOnly},
        // 2n-2 cut points plus s static ones must fit in m_points.
        {"sp3 open, result 1000001", SCHEME_SP3, 500'000, {}, 3, false, capacity},
        {"sp3 closed, result 1000001", SCHEME_SP3, 500'000, {}, 2, true, capacity},
        {"sp3 closed 333334 all static", SCHEME_SP3, 333'334, {}, 333'334, true, capacity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = RecordingHost{};
        log.m_strLog = "older";
        SetPrevious({Pt(-1, -1), Pt(-2, -2)});
        if (c.n > 0)
            FillPoints(c.n);
        else
            SetPoints(c.poly);
        // Flags are set before closing, because the closing step copies the whole record: a static
        // first point makes the last one static as well.
        for (int i = 0; i < c.statics; ++i)
            view.Model().m_points[i].bStatic = true;
        if (c.close)
            view.Model().m_points[c.n - 1] = view.Model().m_points[0];
        // Taken after marking and closing, so the comparison after the refusal covers the polygon
        // exactly as the step received it.
        const Poly before = Points();
        EXPECT_EQ(CheckRefinePolygon(view.Model().m_points.get(), view.Model().m_nPoints, c.scheme),
                  c.message == capacity ? RefineRefusal::Capacity : RefineRefusal::NotClosed);
        Refine(view, view.Log(), c.scheme);
        // Exactly one message after both calls: the check reports through its return value, and
        // Refine is what shows the text.
        EXPECT_EQ(host.messages, (std::vector<ShownMessage>{{c.message, MessageIcon::Error}}));
        EXPECT_TRUE(ref::SamePolygon(Points(), before));
        EXPECT_TRUE(ref::SamePolygon(Previous(), {Pt(-1, -1), Pt(-2, -2)}));
        EXPECT_EQ(log.m_strLog, "older");
        EXPECT_EQ(host.repaints, 0);
    }
}

// At the limits: 500,000 points are refined, and "sp3" may fill m_points to
// the last record.
TEST_F(ForwardTest, RefinesUpToTheCapacity) {
    // The counts follow from n = 500,000: "sp3" gives 2n-2 plus the static points, plus one when
    // closed; open "sp4" gives 2n-3, which is n-1 midpoints and n-2 corners; "Butterfly" gives
    // 2n-1.
    struct Case {
        const char* name;
        int scheme;
        int statics;
        bool close;
        int count;
    } cases[] = {
        {"sp3", SCHEME_SP3, 0, false, 999'998},
        {"sp3 two static", SCHEME_SP3, 2, false, 1'000'000},
        {"sp3 closed one static", SCHEME_SP3, 1, true, 1'000'000},
        {"sp4", SCHEME_SP4, 0, false, 999'997},
        {"Butterfly", SCHEME_BUTTERFLY, 0, true, 999'999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = RecordingHost{};
        FillPoints(500'000);
        for (int i = 0; i < c.statics; ++i)
            view.Model().m_points[i].bStatic = true;
        // Written with the flag off, so a static first point is counted once: 999,998+1 and the
        // closing copy make exactly 1,000,000. The coordinates have to match the first point that
        // FillPoints writes, or the polygon would be open.
        if (c.close)
            view.Model().m_points[499'999] = {1000.0, 1000.0, false};
        const Poly input = Points();
        Refine(view, view.Log(), c.scheme);
        ASSERT_TRUE(host.messages.empty());
        // Checked against a literal before the comparison, so the size does not rest on the
        // reference. A failure ends the test here and skips the remaining cases.
        ASSERT_EQ(view.Model().m_nPoints, c.count);
        EXPECT_EQ(view.Model().m_nPrevPoints, 500'000);
        EXPECT_TRUE(ref::SamePolygon(Points(), ref::Forward(c.scheme, input)));
        EXPECT_EQ(view.IsClosed(), c.close);
    }
}

// Above 333,333 points "sp3" has to count its static points to know whether
// the result fits; both sides of that threshold agree with the rules, with
// static points scattered anywhere, the first and the last included.
TEST_F(ForwardTest, Sp3NearTheCapacityWithScatteredStaticPoints) {
    // The fixed seed repeats the same sequence on each run, so a failing case can be reproduced.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> coord(-2000, 2000);
    // The largest "sp3" result for n points is closed and all static: 2n-2+n+1 = 3n-1. That is
    // 999,998 for 333,333 points, which fits whatever the flags are, and 1,000,001 for 333,334,
    // where the flags decide.
    const struct {
        int n;
        double share;
        bool close;
    } cases[] = {{333'333, 0.3, false},
                 {333'334, 0.3, false},
                 {400'000, 0.2, true},
                 {400'000, 0.0, false},
                 {499'999, 0.0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " closed " << c.close);
        std::bernoulli_distribution isStatic(c.share);
        Poly input(c.n);
        for (CurvePoint& p : input)
            p = {coord(rng), coord(rng), isStatic(rng)};
        // Random flags might miss the ends, which follow their own rules, so both are forced
        // static whenever the case has static points at all.
        input.front().bStatic = input.back().bStatic = c.share > 0;
        if (c.close)
            input.back() = input.front();
        SetPrevious({Pt(-1, -1)});
        SetPoints(input);
        Refine(view, view.Log(), SCHEME_SP3);
        ASSERT_TRUE(host.messages.empty());
        EXPECT_TRUE(ref::SamePolygon(Points(), ref::Forward(SCHEME_SP3, input)));
        EXPECT_TRUE(ref::SamePolygon(Previous(), input));
    }
}

// Nothing of an earlier step's scratch or flags shows through.
TEST_F(ForwardTest, ButterflyResultHasNoStaticPointWhateverTheArraysHeld) {
    // Marks more records than the nine the step will produce, in both arrays, so a flag that the
    // step failed to write would show up as static in the result.
    for (int i = 0; i < 40; ++i) {
        view.Model().m_work[i] = Pt(i, i, true);
        view.Model().m_points[i] = Pt(i, i, true);
    }
    SetPoints(PolyB());
    Refine(view, view.Log(), SCHEME_BUTTERFLY);
    ASSERT_EQ(view.Model().m_nPoints, 9);
    for (const CurvePoint& p : Points())
        EXPECT_FALSE(p.bStatic) << p;
}

// Tries the numbers just outside the valid range on both sides, 3 and -1. The input is closed and
// small, so the scheme number is the sole reason for the step to do nothing.
TEST_F(ForwardTest, UnknownSchemeDoesNothing) {
    SetPoints(PolyB());
    Refine(view, view.Log(), 3);
    Refine(view, view.Log(), -1);
    EXPECT_TRUE(ref::RuleResult(3, PolyB()).empty());
    EXPECT_TRUE(ref::SamePolygon(Points(), PolyB()));
    // No backup was set in this test, so a count of zero means that neither call made one.
    EXPECT_EQ(view.Model().m_nPrevPoints, 0);
    EXPECT_EQ(host.repaints, 0);
    EXPECT_TRUE(log.m_strLog.empty());
}

} // namespace
