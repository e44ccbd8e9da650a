// SPDX-License-Identifier: MIT
// The six refinement commands: what each calls, and the static flags and
// repaint of "Butterfly".
#include <random>
#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "refine/RefineSupport.h"

namespace {

using Poly = std::vector<CurvePoint>;
using RefineCommandsTest = RefineFixture;

Poly ClosedWithStatics() {
    return {Pt(10, 20, true), Pt(50, 80), Pt(130, 40, true), Pt(90, 10), Pt(10, 20)};
}

TEST_F(RefineCommandsTest, EachCommandRunsItsStep) {
    const struct {
        int id;
        int scheme;
        bool forward;
        const char* firstLine;
    } commands[] = {
        {ID_SCHEME_SP3, SCHEME_SP3, true, "--->sp3\r\n"},
        {ID_SCHEME_SP4, SCHEME_SP4, true, "--->sp4\r\n"},
        {ID_SCHEME_SP3_REVERSE, SCHEME_SP3, false, "--->sp3 Reverse\r\n"},
        {ID_SCHEME_SP4_REVERSE, SCHEME_SP4, false, "--->sp4 Reverse\r\n"},
        {ID_SCHEME_BUTTERFLY_REVERSE, SCHEME_BUTTERFLY, false, "--->Butterfly Reverse\r\n"},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.firstLine);
        host = RecordingHost{};
        log.m_strLog.clear();
        SetPoints(ClosedWithStatics());
        ASSERT_TRUE(Command(c.id));
        const std::string entry = log.m_strLog;
        // The same step called directly on a second view gives the same polygon.
        RecordingHost otherHost;
        CQuorvView other(otherHost);
        SetPolygon(other.Model(), ClosedWithStatics());
        c.forward ? Refine(other, nullptr, c.scheme) : Unrefine(other, nullptr, c.scheme);
        EXPECT_TRUE(ref::SamePolygon(Points(), Polygon(other.Model())));
        EXPECT_EQ(entry.rfind(c.firstLine, 0), 0u) << entry;
        EXPECT_EQ(entry.find("--->", 1), std::string::npos) << entry; // one entry
        EXPECT_EQ(host.repaints, 1);
    }
}

// "sp3" and "sp4" keep the flags, so the static points stay in place.
TEST_F(RefineCommandsTest, Sp3AndSp4KeepStaticPoints) {
    for (int id : {ID_SCHEME_SP3, ID_SCHEME_SP4}) {
        SetPoints(ClosedWithStatics());
        Command(id);
        Poly statics;
        for (const CurvePoint& p : Points())
            if (p.bStatic)
                statics.push_back(p);
        // Both kept where they were, and the closing copy of the first.
        EXPECT_TRUE(
            ref::SamePolygon(statics, {Pt(10, 20, true), Pt(130, 40, true), Pt(10, 20, true)}))
            << id;
        EXPECT_TRUE(ref::SamePolygon(Previous(), ClosedWithStatics()));
    }
}

// The button clears the flags before the step, so the backup and the result
// have none; RefineRule, which a preview runs on the flagged polygon, gives
// the same result.
TEST_F(RefineCommandsTest, ButterflyClearsStaticFlagsFirst) {
    std::mt19937 rng(2);
    Poly large = ref::RandomPolygon(rng, 301, true);
    for (std::size_t i = 0; i < large.size(); i += 3)
        large[i].bStatic = true;
    const struct {
        const char* name;
        Poly input;
    } cases[] = {
        {"five points", ClosedWithStatics()},
        {"one static point", {Pt(3, 4, true)}},
        {"301 points", large},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host = RecordingHost{};
        SetPoints(c.input);
        Command(ID_SCHEME_BUTTERFLY);
        Poly cleared = c.input;
        for (CurvePoint& p : cleared)
            p.bStatic = false;
        EXPECT_TRUE(
            ref::SamePolygon(Previous(), cleared)); // backed up after the flags were cleared
        EXPECT_EQ(view.Model().m_nPoints, 2 * int(c.input.size()) - 1);
        for (const CurvePoint& p : Points())
            EXPECT_FALSE(p.bStatic);
        EXPECT_TRUE(ref::SamePolygon(Points(), ref::RuleResult(SCHEME_BUTTERFLY, c.input)));
        EXPECT_TRUE(ref::SamePolygon(Points(), ref::Forward(SCHEME_BUTTERFLY, cleared)));
        EXPECT_EQ(host.repaints, 1);
        EXPECT_TRUE(host.messages.empty());
    }
}

// A refused "Butterfly" has still cleared the flags, so it repaints for the
// canvas to stop drawing those points as static; no backup and no log entry.
TEST_F(RefineCommandsTest, RefusedButterflyClearsFlagsAndRepaints) {
    const struct {
        const char* name;
        int n;
        bool close;
        std::string message;
    } cases[] = {
        {"open", 4, false,
         "Butterfly works only with CLOSED polygons!!! Can't continue with algorithm..."},
        {"500001 closed", 500'001, true,
         "Max points in array reached!!! Can't continue with algorithm..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host = RecordingHost{};
        log.m_strLog = "older";
        SetPrevious({Pt(-1, -1)});
        FillPoints(c.n);
        for (int i = 0; i < c.n; i += 2)
            view.Model().m_points[i].bStatic = true;
        if (c.close)
            view.Model().m_points[c.n - 1] = view.Model().m_points[0];
        Command(ID_SCHEME_BUTTERFLY);
        EXPECT_EQ(host.messages, (std::vector<ShownMessage>{{c.message, MessageIcon::Error}}));
        EXPECT_EQ(host.repaints, 1);
        EXPECT_EQ(view.Model().m_nPoints, c.n);
        for (int i = 0; i < c.n; ++i)
            ASSERT_FALSE(view.Model().m_points[i].bStatic) << i;
        EXPECT_EQ(view.Model().m_points[1].x, 1001.0);
        EXPECT_TRUE(ref::SamePolygon(Previous(), {Pt(-1, -1)}));
        EXPECT_EQ(log.m_strLog, "older");
    }
}

} // namespace
