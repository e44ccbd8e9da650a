// SPDX-License-Identifier: MIT
// Reverse steps: the worked examples, the small polygons, the polygons the
// formulas do not cover, and what a step writes besides the polygon.
#include <string>
#include <vector>

#include "refine/RefineSupport.h"

namespace {

using Poly = std::vector<CurvePoint>;
using ReverseTest = RefineFixture;

const char* const kFirst[] = {"--->sp3 Reverse\r\n", "--->sp4 Reverse\r\n",
                              "--->Butterfly Reverse\r\n"};

std::string Entry(int scheme, int count, bool closed) {
    return std::string(kFirst[scheme]) + "\tnew total points = " + std::to_string(count) + "\r\n" +
           (closed ? "\tpolygon is closed" : "\tpolygon is open") + "\r\n";
}

Poly Cleared(Poly p) {
    for (CurvePoint& q : p)
        q.bStatic = false;
    return p;
}

struct Case {
    const char* name;
    int scheme;
    Poly input;
    Poly result;
};

// Runs each case on a fresh workspace: the result, the backup with flags
// cleared, one log entry with the count and the closed state before the step,
// logged before the one repaint; and the same result from UnrefineRule.
class ReverseCases : public ReverseTest {
  protected:
    void Run(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            host = RecordingHost{};
            log.m_strLog.clear();
            display.repaintsAtShow.clear();
            SetPrevious({Pt(-1, -1)});
            SetPoints(c.input);
            Unrefine(view, view.Log(), c.scheme);
            EXPECT_TRUE(ref::SamePolygon(Points(), c.result));
            EXPECT_TRUE(ref::SamePolygon(Previous(),
                                         c.input.empty() ? Poly{Pt(-1, -1)} : Cleared(c.input)));
            EXPECT_EQ(log.m_strLog, Entry(c.scheme, int(c.result.size()), ref::Closed(c.input)));
            EXPECT_EQ(display.repaintsAtShow, std::vector<int>{0}); // logged, then repainted
            EXPECT_EQ(host.repaints, 1);
            EXPECT_TRUE(host.messages.empty());
            // The step run on buffers of its own.
            EXPECT_TRUE(ref::SamePolygon(ref::UnruleResult(c.scheme, c.input), c.result));
        }
    }
};

TEST_F(ReverseCases, WorkedExamples) {
    const Poly sp3Open = {Pt(25, 0), Pt(75, 0), Pt(100, 25), Pt(100, 75), Pt(75, 100), Pt(25, 100)};
    Poly sp3Closed = sp3Open;
    sp3Closed.insert(sp3Closed.end(), {Pt(0, 75), Pt(0, 25), Pt(25, 0)});
    const Poly square = {Pt(0, 0), Pt(100, 0), Pt(100, 100), Pt(0, 100)};
    Run({
        {"sp3 Reverse open", SCHEME_SP3, sp3Open, square},
        {"sp3 Reverse closed",
         SCHEME_SP3,
         sp3Closed,
         {Pt(0, 0), Pt(100, 0), Pt(100, 100), Pt(0, 100), Pt(0, 0)}},
        {"sp4 Reverse closed",
         SCHEME_SP4,
         {Pt(50, 0), Pt(87.5, 12.5), Pt(100, 50), Pt(87.5, 87.5), Pt(50, 100), Pt(12.5, 87.5),
          Pt(0, 50), Pt(12.5, 12.5), Pt(50, 0)},
         {Pt(0, 0), Pt(100, 0), Pt(100, 100), Pt(0, 100), Pt(0, 0)}},
        {"sp4 Reverse open",
         SCHEME_SP4,
         {Pt(50, 0), Pt(87.5, 12.5), Pt(100, 50), Pt(87.5, 87.5), Pt(50, 100)},
         square},
        {"Butterfly Reverse closed",
         SCHEME_BUTTERFLY,
         {Pt(0, 0), Pt(50, -12.5), Pt(100, 0), Pt(112.5, 50), Pt(100, 100), Pt(50, 112.5),
          Pt(0, 100), Pt(-12.5, 50), Pt(0, 0)},
         {Pt(0, 0), Pt(100, 0), Pt(100, 100), Pt(0, 100), Pt(0, 0)}},
    });
}

TEST_F(ReverseCases, SmallPolygonsWithinTheFormulas) {
    const CurvePoint a = Pt(10, 20), b = Pt(14, 28), c = Pt(1, 1);
    Run({
        {"sp3 Reverse two points", SCHEME_SP3, {a, b}, {Pt(8, 16), Pt(16, 32)}},
        {"sp3 Reverse three points ignore the third",
         SCHEME_SP3,
         {a, b, c},
         {Pt(8, 16), Pt(16, 32)}},
        {"sp3 Reverse eight points give five",
         SCHEME_SP3,
         {Pt(0, 0), Pt(2, 0), Pt(4, 0), Pt(6, 0), Pt(8, 0), Pt(10, 0), Pt(12, 0), Pt(14, 0)},
         {Pt(-1, 0), Pt(3, 0), Pt(7, 0), Pt(11, 0), Pt(15, 0)}},
        {"sp4 Reverse closed a b a", SCHEME_SP4, {a, b, a}, {Pt(2, 4), Pt(2, 4)}},
        // Closed with an even count: W[0] from P[n-3], P[n-2], P[0]; the
        // closing copy P[3] is not read.
        {"sp4 Reverse closed of four",
         SCHEME_SP4,
         {Pt(0, 0), Pt(8, 0), Pt(8, 8), Pt(0, 0)},
         {Pt(4, 20), Pt(-12, -16), Pt(4, 20)}},
        {"Butterfly Reverse one point", SCHEME_BUTTERFLY, {a}, {a}},
        {"Butterfly Reverse open five",
         SCHEME_BUTTERFLY,
         {a, b, c, Pt(2, 2), Pt(3, 3)},
         {a, c, Pt(3, 3)}},
        {"Butterfly Reverse three", SCHEME_BUTTERFLY, {a, b, a}, {a, a}},
    });
}

// Polygons the formulas do not cover: each has a defined result that reads
// nothing outside the polygon (the sanitizer build checks the reads).
TEST_F(ReverseCases, PolygonsOutsideTheFormulas) {
    const CurvePoint a = Pt(10, 20), b = Pt(14, 28), c = Pt(1, 1);
    const Poly open5 = {Pt(50, 0), Pt(87.5, 12.5), Pt(100, 50), Pt(87.5, 87.5), Pt(50, 100)};
    Poly open6 = open5;
    open6.push_back(Pt(7, 7)); // ignored
    const Poly square = {Pt(0, 0), Pt(100, 0), Pt(100, 100), Pt(0, 100)};
    Run({
        {"sp3 Reverse empty", SCHEME_SP3, {}, {}},
        {"sp4 Reverse empty", SCHEME_SP4, {}, {}},
        {"Butterfly Reverse empty", SCHEME_BUTTERFLY, {}, {}},
        {"sp3 Reverse one point stays", SCHEME_SP3, {Pt(3, 4, true)}, {Pt(3, 4)}},
        {"sp4 Reverse one point stays", SCHEME_SP4, {Pt(3, 4, true)}, {Pt(3, 4)}},
        {"sp4 Reverse two points stay", SCHEME_SP4, {a, Pt(14, 28, true)}, {a, b}},
        {"sp4 Reverse closed two stay", SCHEME_SP4, {a, a}, {a, a}},
        {"sp4 Reverse open three stay", SCHEME_SP4, {a, b, c}, {a, b, c}},
        {"sp4 Reverse open four stay", SCHEME_SP4, {a, b, c, Pt(2, 2)}, {a, b, c, Pt(2, 2)}},
        {"sp4 Reverse open six ignore the last", SCHEME_SP4, open6, square},
        {"Butterfly Reverse two", SCHEME_BUTTERFLY, {a, b}, {a}},
        {"Butterfly Reverse open six",
         SCHEME_BUTTERFLY,
         {a, b, c, Pt(2, 2), Pt(3, 3), Pt(4, 4)},
         {a, c, Pt(3, 3)}},
    });
}

// Static flags take no part: all are cleared, in the result and in the
// backup, and the schemes read positions only.
TEST_F(ReverseCases, StaticFlagsAreClearedAndIgnored) {
    Run({
        {"sp3 Reverse",
         SCHEME_SP3,
         {Pt(25, 0, true), Pt(75, 0), Pt(100, 25, true), Pt(100, 75)},
         {Pt(0, 0), Pt(100, 0), Pt(100, 100)}},
        {"Butterfly Reverse",
         SCHEME_BUTTERFLY,
         {Pt(1, 1, true), Pt(2, 2, true), Pt(3, 3, true)},
         {Pt(1, 1), Pt(3, 3)}},
        {"sp4 Reverse",
         SCHEME_SP4,
         {Pt(50, 0, true), Pt(87.5, 12.5, true), Pt(100, 50, true), Pt(87.5, 87.5, true),
          Pt(50, 100, true)},
         {Pt(0, 0), Pt(100, 0), Pt(100, 100), Pt(0, 100)}},
    });
}

// The reverse steps agree with a plain reading of their formulas, bit for
// bit, on fractional coordinates of every size, wherever those formulas
// apply.
TEST_F(ReverseTest, MatchesTheFormulasOnFractionalCoordinates) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-3000, 3000);
    std::uniform_int_distribution<int> flag(0, 3);
    for (int round = 0; round < 300; ++round) {
        const int scheme = round % 3;
        const bool closed = round % 2 == 0;
        int n = 2 + round % 41;
        if (scheme == SCHEME_SP4 && !closed)
            n = std::max(5, n | 1);
        if (scheme == SCHEME_SP4 && closed)
            n = std::max(3, n);
        if (scheme == SCHEME_BUTTERFLY)
            n |= 1;
        Poly p;
        for (int i = 0; i < n; ++i)
            p.push_back({coord(rng), coord(rng), flag(rng) == 0});
        if (closed)
            p.back() = p.front();
        SCOPED_TRACE(testing::Message() << "scheme " << scheme << " n " << n);
        const Poly want = ref::Reverse(scheme, p);
        ASSERT_TRUE(ref::SamePolygon(ref::UnruleResult(scheme, p), want));
        SetPoints(p);
        Unrefine(view, view.Log(), scheme);
        ASSERT_TRUE(ref::SamePolygon(Points(), want));
        ASSERT_TRUE(ref::SamePolygon(Previous(), Cleared(p)));
    }
}

} // namespace
