// SPDX-License-Identifier: MIT
// The scheme families: their members that are "Butterfly", "sp3" and "sp4"
// give those schemes' bits; counts, parameters, masks and the analysis of
// each family against the known answers.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "refine/FamilyStep.h"
#include "refine/RefineSupport.h"
#include "refine/SchemeAnalysis.h"
#include "refine/SchemeFamilies.h"
#include "render/Preview.h"

namespace {

using ref::kGuard;
using ref::RandomPolygon;
using ref::RuleResult;

SchemeParameters FourPointW(double w) {
    SchemeParameters s;
    s.w = w;
    return s;
}
SchemeParameters Degree(int d) {
    SchemeParameters s;
    s.degree = d;
    return s;
}
SchemeParameters Mask(std::vector<double> a) {
    SchemeParameters s;
    s.mask = std::move(a);
    return s;
}

// RefineFamily into a buffer of FamilyBufferCount records and a guard.
Poly FamilyResult(Family family, const SchemeParameters& s, const Poly& p) {
    const int n = static_cast<int>(p.size());
    const int count = FamilyRefinedCount(p.data(), n, family, s);
    const int room = FamilyBufferCount(p.data(), n, family, s);
    EXPECT_GE(room, count);
    Poly out(static_cast<std::size_t>(room) + 1, kGuard);
    EXPECT_EQ(RefineFamily(p.data(), n, family, s, out.data()), count);
    EXPECT_TRUE(SameBits(out.back(), kGuard)) << "written past the buffer";
    out.resize(static_cast<std::size_t>(count));
    return out;
}

// Whole-number polygons (clicks and point files) and fractional ones.
Poly VariedPolygon(std::mt19937& rng, int n, bool closed, bool whole) {
    Poly p = RandomPolygon(rng, n, closed);
    if (!whole) {
        std::uniform_real_distribution<double> f(-0.5, 0.5);
        for (CurvePoint& q : p)
            q = {q.x / 7 + f(rng), q.y / 3 + f(rng), false};
        if (closed && n >= 1)
            p.back() = p.front();
    }
    return p;
}

TEST(FamilyTest, MembersGiveThePartSchemesBitForBit) {
    std::mt19937 rng(36);
    for (int trial = 0; trial < 4000; ++trial) {
        const int n = static_cast<int>(rng() % 40);
        const bool whole = trial % 2 == 0;
        const Poly closed = VariedPolygon(rng, n, true, whole);
        const Poly open = VariedPolygon(rng, n, false, whole);
        EXPECT_TRUE(SamePolygon(FamilyResult(Family::FourPoint, FourPointW(1.0 / 16), closed),
                                RuleResult(SCHEME_BUTTERFLY, closed)))
            << "n " << n;
        for (const Poly* p : {&closed, &open}) {
            EXPECT_TRUE(SamePolygon(FamilyResult(Family::LaneRiesenfeld, Degree(2), *p),
                                    RuleResult(SCHEME_SP3, *p)))
                << "n " << n;
            EXPECT_TRUE(SamePolygon(FamilyResult(Family::LaneRiesenfeld, Degree(3), *p),
                                    RuleResult(SCHEME_SP4, *p)))
                << "n " << n;
        }
    }
}

// Degree 2 and 3 keep static points where "sp3" and "sp4" do, with their
// flags; the four-point scheme sets none.
TEST(FamilyTest, StaticPointsAsThePartSchemesKeepThem) {
    std::mt19937 rng(3602);
    for (int trial = 0; trial < 1000; ++trial) {
        const int n = 1 + static_cast<int>(rng() % 20);
        Poly p = RandomPolygon(rng, n, trial % 2 == 0);
        for (CurvePoint& q : p)
            q.bStatic = rng() % 3 == 0;
        EXPECT_TRUE(SamePolygon(FamilyResult(Family::LaneRiesenfeld, Degree(2), p),
                                RuleResult(SCHEME_SP3, p)));
        EXPECT_TRUE(SamePolygon(FamilyResult(Family::LaneRiesenfeld, Degree(3), p),
                                RuleResult(SCHEME_SP4, p)));
        for (int d : {1, 4, 7})
            for (const CurvePoint& q : FamilyResult(Family::LaneRiesenfeld, Degree(d), p))
                EXPECT_FALSE(q.bStatic) << "degree " << d;
        if (p.size() > 1 && ref::Closed(p)) {
            for (const CurvePoint& q : FamilyResult(Family::FourPoint, FourPointW(0.1), p))
                EXPECT_FALSE(q.bStatic);
        }
    }
    EXPECT_EQ(FamilyStatics(Family::LaneRiesenfeld, Degree(3)), StaticPoints::Kept);
    EXPECT_TRUE(ClearsStaticsWithMessage(Family::LaneRiesenfeld, Degree(5)));
    EXPECT_FALSE(ClearsStaticsWithMessage(Family::FourPoint, FourPointW(0.1)));
}

// Counts across the families and small polygons, with the guard behind the
// output; open Lane-Riesenfeld polygons lose one record per averaging pass.
TEST(FamilyTest, CountsAndEndPoints) {
    const Poly open = {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10), Pt(-5, 3)};
    Poly closed = open;
    closed.push_back(open[0]);
    struct Case {
        Family family;
        SchemeParameters s;
        const Poly* p;
        int count;
    } cases[] = {
        {Family::LaneRiesenfeld, Degree(1), &open, 9},
        {Family::LaneRiesenfeld, Degree(5), &open, 5},
        {Family::LaneRiesenfeld, Degree(9), &open, 1},
        {Family::LaneRiesenfeld, Degree(9), &closed, 11},
        {Family::FourPoint, FourPointW(0.3), &closed, 11},
        {Family::FourPoint, FourPointW(0.3), &open, 0},
        {Family::Mask, Mask({0.5, 1, 0.5}), &open, 9},
        {Family::Mask, Mask({0.5, 1, 0.5}), &closed, 11},
    };
    for (const Case& c : cases) {
        const Poly got = FamilyResult(c.family, c.s, *c.p);
        EXPECT_EQ(static_cast<int>(got.size()), c.count) << MemberName(c.family, c.s);
        if (c.p == &closed && !got.empty()) {
            EXPECT_TRUE(SameBits(got.front(), got.back())) << MemberName(c.family, c.s);
        }
    }
    // Linear refinement keeps both ends; the midpoint mask gives its points.
    const Poly linear = FamilyResult(Family::LaneRiesenfeld, Degree(1), open);
    EXPECT_TRUE(SameBits(linear.front(), open.front()) && SameBits(linear.back(), open.back()));
    EXPECT_TRUE(SamePolygon(FamilyResult(Family::Mask, Mask({0.5, 1, 0.5}), open), linear));
}

// A mask written out is the scheme it is the mask of: on open polygons the
// Lane-Riesenfeld masks give the same points (to rounding) and count.
TEST(FamilyTest, MaskOfAMemberRefinesAsTheMember) {
    std::mt19937 rng(3603);
    for (int d = kMinDegree; d <= kMaxDegree; ++d) {
        const Poly p = RandomPolygon(rng, 12, false);
        const Poly member = FamilyResult(Family::LaneRiesenfeld, Degree(d), p);
        const Poly masked =
            FamilyResult(Family::Mask, Mask(MaskOf(Family::LaneRiesenfeld, Degree(d)).a), p);
        ASSERT_EQ(member.size(), masked.size()) << "degree " << d;
        for (std::size_t i = 0; i < member.size(); ++i) {
            EXPECT_NEAR(member[i].x, masked[i].x, 1e-9) << "degree " << d << " record " << i;
            EXPECT_NEAR(member[i].y, masked[i].y, 1e-9) << "degree " << d << " record " << i;
        }
    }
}

TEST(FamilyTest, ParameterProblems) {
    struct Case {
        Family family;
        SchemeParameters s;
        bool valid;
    } cases[] = {
        {Family::LaneRiesenfeld, Degree(0), false},
        {Family::LaneRiesenfeld, Degree(1), true},
        {Family::LaneRiesenfeld, Degree(9), true},
        {Family::LaneRiesenfeld, Degree(10), false},
        {Family::FourPoint, FourPointW(-0.2), true},
        {Family::FourPoint, FourPointW(std::nan("")), false},
        {Family::Mask, Mask({0.25, 0.75, 0.75, 0.25}), true},
        {Family::Mask, Mask({0.25, 0.75, 0.75, 0.3}), false},
        {Family::Mask, Mask({0.5, 0.5, 0.5}), false},
        {Family::Mask, Mask({1}), false},
        {Family::Mask, Mask({1, 1}), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParameterProblem(c.family, c.s).empty(), c.valid) << MemberName(c.family, c.s);
    EXPECT_NE(ParameterProblem(Family::Mask, Mask({0.25, 0.75, 0.75, 0.3})).find("odd"),
              std::string::npos);
}

// Samples of a cubic stay on it where the four-point rule reads no point
// across the closing of the polygon, at w = 1/16 only.
TEST(FamilyTest, FourPointReproducesCubicsOnlyAtOneSixteenth) {
    Poly p;
    for (int j = 0; j <= 10; ++j)
        p.push_back(Pt(j, j * j * j - 4.0 * j * j + 2));
    p.push_back(p.front());
    const auto cubic = [](double t) { return t * t * t - 4 * t * t + 2; };
    for (double w : {1.0 / 16, 0.0, 0.05, 0.1}) {
        const Poly q = FamilyResult(Family::FourPoint, FourPointW(w), p);
        double worst = 0;
        for (int i = 1; i <= 8; ++i)
            worst = std::max(worst, std::fabs(q[2 * i + 1].y - cubic(i + 0.5)));
        if (w == 1.0 / 16)
            EXPECT_LT(worst, 1e-12);
        else
            EXPECT_GT(worst, 0.1) << "w " << w;
    }
}

TEST(FamilyTest, AnalysisKnownAnswers) {
    for (int d = kMinDegree; d <= kMaxDegree; ++d) {
        const SchemeAnalysis a = AnalyzeFamily(Family::LaneRiesenfeld, Degree(d));
        EXPECT_EQ(a.continuity, d - 1) << "degree " << d;
        EXPECT_EQ(a.support, d + 1) << "degree " << d;
        EXPECT_EQ(a.reproduction, 1) << "degree " << d;
        EXPECT_EQ(a.generation, d) << "degree " << d;
    }
    struct Case {
        double w;
        int continuity;
        int support;
        int reproduction;
    } cases[] = {
        {1.0 / 16, 1, 6, 3},
        {0.0, 0, 2, 1},
        {0.05, 1, 6, 1},
        {0.1, 1, 6, 1},
    };
    for (const Case& c : cases) {
        const SchemeAnalysis a = AnalyzeFamily(Family::FourPoint, FourPointW(c.w));
        EXPECT_EQ(a.continuity, c.continuity) << "w " << c.w;
        EXPECT_EQ(a.support, c.support) << "w " << c.w;
        EXPECT_EQ(a.reproduction, c.reproduction) << "w " << c.w;
    }
    // A mask whose rules sum to 1 but that does not converge: the scheme of
    // differences doubles them.
    EXPECT_EQ(AnalyzeMask({{1, 0, 0, 1}, 0}).continuity, -1);
}

using FamilyStepTest = RefineFixture;

// A step on the view: the polygon the rule gives, one log entry with the
// member's name, and one history step that undo takes back and redo makes
// again, for each family.
TEST_F(FamilyStepTest, StepLogsUndoesAndRedoes) {
    const Poly square = {Pt(0, 0), Pt(100, 0), Pt(100, 100), Pt(0, 100), Pt(0, 0)};
    struct Case {
        Family family;
        SchemeParameters s;
        const char* entry;
    } cases[] = {
        {Family::FourPoint, FourPointW(0.05), "--->fourpoint w=0.05\r\n"},
        {Family::LaneRiesenfeld, Degree(5), "--->lr degree 5\r\n"},
        {Family::Mask, Mask({0.25, 0.75, 0.75, 0.25}), "--->mask [0.25, 0.75, 0.75, 0.25]\r\n"},
    };
    for (const Case& c : cases) {
        SetPoints(square);
        log.m_strLog.clear();
        const Poly want = FamilyResult(c.family, c.s, square);
        ASSERT_TRUE(RefineMember(view, &log, c.family, c.s));
        EXPECT_TRUE(SamePolygon(Points(), want)) << c.entry;
        EXPECT_TRUE(SamePolygon(Previous(), square)) << c.entry;
        EXPECT_EQ(log.m_strLog,
                  std::string(c.entry) + "\tnew total points = 9\r\n\tpolygon is closed\r\n");
        ASSERT_TRUE(Command(ID_EDIT_UNDO));
        EXPECT_TRUE(SamePolygon(Points(), square)) << c.entry;
        ASSERT_TRUE(Command(ID_EDIT_REDO));
        EXPECT_TRUE(SamePolygon(Points(), want)) << c.entry;
    }
    EXPECT_TRUE(host.messages.empty());
}

// Static points: kept by degree 3 as "sp4" keeps them; cleared by degree 5
// with a message, in the step undo takes back whole; the four-point scheme
// refuses an open polygon after clearing them, as "Butterfly" does.
TEST_F(FamilyStepTest, StaticPointsAndRefusals) {
    const Poly open = {Pt(10, 20), Pt(50, 80, true), Pt(130, 40), Pt(90, 10), Pt(40, 0)};
    SetPoints(open);
    ASSERT_TRUE(RefineMember(view, &log, Family::LaneRiesenfeld, Degree(3)));
    EXPECT_TRUE(SamePolygon(Points(), RuleResult(SCHEME_SP4, open)));
    EXPECT_TRUE(host.messages.empty());

    SetPoints(open);
    ASSERT_TRUE(RefineMember(view, &log, Family::LaneRiesenfeld, Degree(5)));
    Poly unflagged = open;
    unflagged[1].bStatic = false;
    EXPECT_TRUE(SamePolygon(Points(), FamilyResult(Family::LaneRiesenfeld, Degree(5), unflagged)));
    EXPECT_EQ(host.messages,
              (std::vector<ShownMessage>{{"lr degree 5 keeps no static point: their flags were "
                                          "cleared",
                                          MessageIcon::Information}}));
    ASSERT_TRUE(Command(ID_EDIT_UNDO));
    EXPECT_TRUE(SamePolygon(Points(), open)) << "the flags come back with the points";

    host.messages.clear();
    log.m_strLog.clear();
    EXPECT_FALSE(RefineMember(view, &log, Family::FourPoint, FourPointW(0.1)));
    EXPECT_TRUE(SamePolygon(Points(), unflagged));
    EXPECT_EQ(host.messages,
              (std::vector<ShownMessage>{
                  {"fourpoint works only with CLOSED polygons!!! Can't continue with algorithm...",
                   MessageIcon::Error}}));
    EXPECT_EQ(log.m_strLog, "");

    host.messages.clear();
    EXPECT_FALSE(UnrefineMember(view, &log, Family::LaneRiesenfeld, Degree(4)));
    EXPECT_EQ(host.messages.size(), 1u);
}

// The window's rows: the step and its reverse take the member chosen for the
// preview; the preview of that member names it in the status text.
TEST_F(FamilyStepTest, CommandRowsAndPreviewFollowTheChosenMember) {
    Poly ring;
    for (int i = 0; i < 40; ++i)
        ring.push_back(Pt(std::round(200 + 150 * std::cos(i * 0.157)),
                          std::round(200 + 150 * std::sin(i * 0.157))));
    ring.push_back(ring.front());
    SetPoints(ring);
    session.chooseFamily = [](EditorSession& s) {
        s.sides.m_previewFamily = Family::LaneRiesenfeld;
        s.sides.m_previewParameters = Degree(5);
    };
    ASSERT_EQ(ParseCommand("ID_SCHEME_FAMILY"), std::optional<int>(ID_SCHEME_FAMILY));
    ASSERT_TRUE(Command(ID_SCHEME_FAMILY));
    SetPreview(view, session.sides, kPreviewFamily, 4);
    EXPECT_EQ(SideViewStatusText(session.Scene()), "Preview: lr degree 5, 4 levels, 641 points");
    // The preview is what four steps of the member make.
    Poly stepped = ring;
    for (int level = 0; level < 4; ++level)
        stepped = FamilyResult(Family::LaneRiesenfeld, Degree(5), stepped);
    const PreviewResult r = ComputePreview(session.Scene());
    EXPECT_TRUE(SamePolygon(Poly(r.points, r.points + r.count), stepped));

    ASSERT_TRUE(Command(ID_SCHEME_FAMILY_STEP));
    EXPECT_TRUE(SamePolygon(Points(), FamilyResult(Family::LaneRiesenfeld, Degree(5), ring)));
    // A drag changes the preview with the polygon.
    const CurvePoint moved = Pt(300, 50);
    SetPoints(ring);
    ws.m_points[3] = moved;
    ring[3] = moved;
    Poly again = ring;
    for (int level = 0; level < 4; ++level)
        again = FamilyResult(Family::LaneRiesenfeld, Degree(5), again);
    const PreviewResult after = ComputePreview(session.Scene());
    EXPECT_TRUE(SamePolygon(Poly(after.points, after.points + after.count), again));

    session.sides.m_previewFamily = Family::FourPoint;
    session.sides.m_previewParameters = FourPointW(0.1);
    EXPECT_EQ(SideViewStatusText(session.Scene()),
              "Preview: fourpoint w=0.1, 4 levels, 641 points");
    SetPoints(ring);
    ASSERT_TRUE(Command(ID_SCHEME_FAMILY_STEP));
    ASSERT_TRUE(Command(ID_SCHEME_FAMILY_REVERSE));
    EXPECT_TRUE(SamePolygon(Points(), ring)) << "the four-point step's old points stay";
}

struct Member {
    Family family;
    SchemeParameters s;
};

// The members a drag's preview is checked with: the four-point scheme at
// several tensions, every Lane-Riesenfeld degree, and masks of two to
// eleven coefficients, symmetric or not, with zeros among them or not.
std::vector<Member> DragMembers() {
    std::vector<Member> members;
    for (double w : {-1.0 / 16, 0.0, 1.0 / 32, 1.0 / 16, 0.1, 0.15, 0.3})
        members.push_back({Family::FourPoint, FourPointW(w)});
    for (int d = kMinDegree; d <= kMaxDegree; ++d)
        members.push_back({Family::LaneRiesenfeld, Degree(d)});
    const std::vector<double> masks[] = {
        {1, 1},
        {0.5, 1, 0.5},
        {0.25, 0.75, 0.75, 0.25},
        {0.1, 0.3, 0.9, 0.7},
        {-5.0 / 128, -7.0 / 128, 35.0 / 128, 105.0 / 128, 105.0 / 128, 35.0 / 128, -7.0 / 128,
         -5.0 / 128},
        MaskOf(Family::FourPoint, FourPointW(0.1)).a,
        MaskOf(Family::LaneRiesenfeld, Degree(9)).a,
    };
    for (const std::vector<double>& a : masks)
        members.push_back({Family::Mask, Mask(a)});
    return members;
}

// Another member that MemberName prints alike where there is one (w one
// step of the last bit away; a mask with two coefficients of a rule moved
// apart by 1e-9), else another degree.
Member Twin(const Member& m) {
    Member t = m;
    switch (m.family) {
    case Family::FourPoint:
        t.s.w = std::nextafter(m.s.w, 1.0);
        break;
    case Family::LaneRiesenfeld:
        t.s.degree = m.s.degree % kMaxDegree + 1;
        break;
    case Family::Mask:
        if (t.s.mask.size() >= 3) {
            t.s.mask[0] += 1e-9;
            t.s.mask[2] -= 1e-9;
        }
        break;
    }
    return t;
}

// Seeded polygons a drag starts from: whole-number points (clicks, point
// files), or whole-number points refined once into halves (midpoints),
// quarters (corner cuts) or eighths (the cuts averaged); now and then some
// of them static.
Poly DragPolygon(std::mt19937& rng, int n, bool closed) {
    const int kind = static_cast<int>(rng() % 4);
    Poly p = RandomPolygon(rng, kind == 0 ? n : n / 2 + 2, closed);
    if (kind != 0)
        p = FamilyResult(Family::LaneRiesenfeld, Degree(kind), p);
    if (rng() % 4 == 0)
        for (CurvePoint& q : p)
            q.bStatic = rng() % 5 == 0;
    if (ref::Closed(p))
        p.back() = p.front();
    return p;
}

// How many drag frames of each family ComputePreview checked, and how many
// of them it brought up to date in windows.
struct DragFrames {
    int frames[3] = {};
    int windowed[3] = {};
};

// Thousands of trials in the normal run, ten times as many in the soak entry.
int DragTrials() {
    return std::getenv("QUORV_FAMILY_SOAK") != nullptr ? 30000 : 3000;
}

// A drag brings the kept levels up to date only near the moved point; the
// preview must be the same bits as refining the polygon afresh, whatever
// member, polygon (open or closed, whole-number or refined, with static
// points or not), levels and moves, and whatever member was previewed
// before it, however alike their names.
TEST_F(FamilyStepTest, PreviewDuringDragsEqualsAFreshRefinement) {
    std::mt19937 rng(3604);
    std::vector<CurvePoint> a(kFamilyPreviewRecords), b(kFamilyPreviewRecords);
    const std::vector<Member> members = DragMembers();
    DragFrames seen;
    const int trials = DragTrials();
    for (int trial = 0; trial < trials; ++trial) {
        const bool closed = rng() % 4 != 0;
        const int n =
            rng() % 8 == 0 ? 61 + static_cast<int>(rng() % 400) : 3 + static_cast<int>(rng() % 60);
        SetPoints(DragPolygon(rng, n, closed));
        Member m = members[rng() % members.size()];
        const int levels = kMinPreviewLevels + static_cast<int>(rng() % (n > 60 ? 3 : 5));
        SetFamilyPreview(view, session.sides, m.family, m.s, levels);
        ComputePreview(session.Scene());
        for (int move = 0; move < 6; ++move) {
            const unsigned roll = rng() % 16;
            if (roll == 0) {
                // The next member through the command or written straight
                // into the view's choice, as the family tests do.
                m = Twin(m);
                if (rng() % 2 == 0) {
                    SetFamilyPreview(view, session.sides, m.family, m.s, levels);
                } else {
                    session.sides.m_previewFamily = m.family;
                    session.sides.m_previewParameters = m.s;
                }
            } else if (roll == 1) {
                ws.Edits().ToggleStatic(static_cast<int>(rng() % static_cast<unsigned>(n)));
            }
            // Mostly a step of a few pixels, to a whole pixel or between
            // pixels as under zoom; now and then anywhere.
            const int at = static_cast<int>(rng() % static_cast<unsigned>(ws.m_nPoints));
            const CurvePoint was = ws.m_points[static_cast<std::size_t>(at)];
            const double fractions[] = {0.0, 0.5, 0.25, 0.125};
            const double x =
                (rng() % 4 == 0 ? static_cast<double>(rng() % 1000)
                                : std::floor(was.x) + static_cast<int>(rng() % 7) - 3) +
                fractions[rng() % 4];
            const double y = rng() % 4 == 0 ? static_cast<double>(rng() % 1000)
                                            : std::floor(was.y) + static_cast<int>(rng() % 7) - 3;
            SideViews(session.Scene()).previewChanged = SpanList::None();
            ws.Edits().MoveDragged(at, x, y);
            const PreviewResult got = ComputePreview(session.Scene());
            const PreviewResult want = RefineFamilyPreview(
                ws.m_points.get(), ws.m_nPoints, m.family, m.s, levels, a.data(), b.data());
            const auto f = static_cast<std::size_t>(m.family);
            ++seen.frames[f];
            seen.windowed[f] += !SideViews(session.Scene()).previewChanged.all;
            ASSERT_EQ(got.count, want.count) << MemberName(m.family, m.s);
            ASSERT_EQ(got.levels, want.levels) << MemberName(m.family, m.s);
            ASSERT_TRUE(SamePolygon(Poly(got.points, got.points + got.count),
                                    Poly(want.points, want.points + want.count)))
                << MemberName(m.family, m.s) << " trial " << trial << " move " << move;
        }
        ws.Edits().EndDrag();
    }
    std::printf("drag frames windowed: fourpoint %d of %d, lr %d of %d, mask %d of %d\n",
                seen.windowed[0], seen.frames[0], seen.windowed[1], seen.frames[1],
                seen.windowed[2], seen.frames[2]);
    // A third and more of every family's drag frames come from windows,
    // not a whole refinement (the rest moved an end, a static flag or
    // the member, or the polygon was too small or open for the
    // four-point scheme): the windows are what the comparison checks.
    for (int f = 0; f < 3; ++f) {
        EXPECT_GT(seen.frames[f], trials) << "family " << f;
        EXPECT_GE(seen.windowed[f] * 3, seen.frames[f])
            << "family " << f << ": " << seen.windowed[f] << " of " << seen.frames[f];
    }
}

// A drag step of a point far from the ends of a large polygon rewrites a
// short stretch of each member's preview, masks too, and the side views
// say which: the records outside it are those of the frame before, and the
// whole is the fresh refinement's.
TEST_F(FamilyStepTest, DragStepRewritesAShortStretchOfEveryFamily) {
    struct Case {
        Member m;
        bool closed;
    };
    const Case cases[] = {
        {{Family::FourPoint, FourPointW(0.1)}, true},
        {{Family::LaneRiesenfeld, Degree(1)}, false},
        {{Family::LaneRiesenfeld, Degree(5)}, true},
        {{Family::LaneRiesenfeld, Degree(9)}, false},
        {{Family::Mask, Mask({1, 1})}, true},
        {{Family::Mask, Mask(MaskOf(Family::LaneRiesenfeld, Degree(9)).a)}, false},
        {{Family::Mask, Mask(MaskOf(Family::FourPoint, FourPointW(0.1)).a)}, true},
    };
    std::vector<CurvePoint> a(kFamilyPreviewRecords), b(kFamilyPreviewRecords);
    const int n = 10'001;
    for (const Case& c : cases) {
        SCOPED_TRACE(MemberName(c.m.family, c.m.s) + (c.closed ? ", closed" : ", open"));
        Poly ring;
        for (int i = 0; i < n; ++i) {
            const double angle = 6.283185307179586 * i / (n - 1);
            ring.push_back(Pt(std::round(400 + 300 * std::cos(angle)),
                              std::round(300 + 200 * std::sin(3 * angle))));
        }
        ring.back() = ring.front();
        if (!c.closed)
            ring.back().x += 1;
        SetPoints(ring);
        SetFamilyPreview(view, session.sides, c.m.family, c.m.s, 4);
        const SideViewFrame before = ComputeSideViews(session.Scene());
        ASSERT_NE(before.points, nullptr);
        const Poly was(before.points, before.points + before.count);
        ws.Edits().MoveDragged(5000, ring[5000].x + 2, ring[5000].y - 1);
        const SideViewFrame f = ComputeSideViews(session.Scene());
        const PreviewResult want =
            RefineFamilyPreview(ws.m_points.get(), n, c.m.family, c.m.s, 4, a.data(), b.data());
        ASSERT_TRUE(SamePolygon(Poly(f.points, f.points + f.count),
                                Poly(want.points, want.points + want.count)));
        ASSERT_TRUE(f.changes.known);
        int changed = 0;
        for (int k = 0; k < f.changes.pointSpans; ++k)
            changed += f.changes.points[k].hi - f.changes.points[k].lo;
        // Four levels reach 2^4 times the support about the point; a closed
        // polygon's closing copy is named too.
        EXPECT_GT(changed, 0);
        EXPECT_LE(changed, 200);
        EXPECT_FALSE(SamePolygon(Poly(f.points, f.points + f.count), was));
        for (int i = 0; i < f.count; ++i) {
            bool inside = false;
            for (int k = 0; k < f.changes.pointSpans; ++k)
                inside = inside || (i >= f.changes.points[k].lo && i < f.changes.points[k].hi);
            if (!inside) {
                ASSERT_TRUE(SameBits(f.points[i], was[static_cast<std::size_t>(i)]))
                    << "unreported change of record " << i;
            }
        }
        ws.Edits().EndDrag();
    }
}

// The closed mask step, record by record as written: q[i] = sum a[k]
// p[(i - k) / 2 mod m] over the k of i's parity, k increasing, on whole,
// refined and fractional polygons.
TEST(FamilyTest, ClosedMaskStepAsWritten) {
    std::mt19937 rng(3605);
    const std::vector<Member> members = DragMembers();
    for (int trial = 0; trial < 2000; ++trial) {
        const int n = 2 + static_cast<int>(rng() % 30);
        const Poly p =
            trial % 3 == 2 ? VariedPolygon(rng, n, true, false) : DragPolygon(rng, n, true);
        for (const Member& m : members) {
            if (m.family != Family::Mask || !ref::Closed(p))
                continue;
            const int count = static_cast<int>(p.size()) - 1;
            const std::vector<double>& a = m.s.mask;
            Poly want;
            for (int i = 0; i < 2 * count; ++i) {
                double x = 0;
                double y = 0;
                for (int k = i % 2; k < static_cast<int>(a.size()); k += 2) {
                    const int j = (((i - k) / 2) % count + count) % count;
                    x += a[static_cast<std::size_t>(k)] * p[static_cast<std::size_t>(j)].x;
                    y += a[static_cast<std::size_t>(k)] * p[static_cast<std::size_t>(j)].y;
                }
                want.push_back({x, y, false});
            }
            if (count > 0)
                want.push_back(want.front());
            ASSERT_TRUE(SamePolygon(FamilyResult(m.family, m.s, p), want))
                << MemberName(m.family, m.s) << " trial " << trial;
        }
    }
}

TEST(FamilyParseTest, Parameters) {
    struct Case {
        Family family;
        const char* word;
        bool valid;
        std::string name;
    } cases[] = {
        {Family::FourPoint, "", true, "fourpoint w=0.0625"},
        {Family::FourPoint, "w=0.05", true, "fourpoint w=0.05"},
        {Family::FourPoint, "w=abc", false, ""},
        {Family::FourPoint, "degree=3", false, ""},
        {Family::LaneRiesenfeld, "degree=5", true, "lr degree 5"},
        {Family::LaneRiesenfeld, "degree=5.5", false, ""},
        {Family::LaneRiesenfeld, "degree=0", false, ""},
        {Family::Mask, "mask=0.5,1,0.5", true, "mask [0.5, 1, 0.5]"},
        {Family::Mask, "mask=0.5,,0.5", false, ""},
        {Family::Mask, "", false, ""},
    };
    for (const Case& c : cases) {
        std::string problem;
        const std::optional<SchemeParameters> s = ParseMemberParameter(c.family, c.word, problem);
        EXPECT_EQ(s.has_value(), c.valid) << c.word;
        EXPECT_EQ(problem.empty(), c.valid) << c.word;
        if (s) {
            EXPECT_EQ(MemberName(c.family, *s), c.name);
        }
    }
}

} // namespace
