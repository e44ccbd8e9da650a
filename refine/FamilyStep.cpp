// SPDX-License-Identifier: MIT
// Steps of the family members over a canvas view.
#include "refine/FamilyStep.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "editor/CQuorvView.h"
#include "editor/LogView.h"
#include "refine/RefineChecks.h"
#include "refine/Schemes.h"

namespace {

// Runs forward and reverse steps of a scheme family on the view's polygon and parses a member's
// parameter from text. The history holds a rule as a plain function pointer plus one int, so a
// family with its parameters is stored in a shared list and its index is that int. RefineMember
// and UnrefineMember do the checks, get the index from MemberNumber and hand it with a rule to
// Refinement; the rule then looks the member up again. An index must therefore come from
// MemberNumber before a rule can use it.
struct Member {
    Family family;
    SchemeParameters parameters;
};

// Every member a step was made with, by number.
std::vector<Member>& Members() {
    // Entries are only appended, never removed or reordered, because an index already handed out
    // must go on naming the same member.
    static std::vector<Member> members;
    return members;
}

bool AnyStatic(const Workspace& ws) {
    for (int i = 0; i < ws.m_nPoints; ++i)
        if (ws.m_points[i].bStatic)
            return true;
    return false;
}

std::optional<double> ParseNumber(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    // strtod needs a terminating null, which a string_view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    const double v = std::strtod(copy.c_str(), &end);
    // The whole text must be used up, so "0.05x" fails; "inf", "nan" and an overflowing "1e999"
    // fail as not finite.
    if (end != copy.c_str() + copy.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

int MemberNumber(Family family, const SchemeParameters& parameters) {
    std::vector<Member>& members = Members();
    for (std::size_t i = 0; i < members.size(); ++i)
        if (SameMember(members[i].family, members[i].parameters, family, parameters))
            return static_cast<int>(i);
    // This may move the elements, so keep the index across calls, not a reference to an entry.
    members.push_back({family, parameters});
    return static_cast<int>(members.size()) - 1;
}

int RefineMemberRule(const CurvePoint* in, int n, int member, CurvePoint* out) noexcept {
    const Member& m = Members()[static_cast<std::size_t>(member)];
    return RefineFamily(in, n, m.family, m.parameters, out);
}

int UnrefineMemberRule(const CurvePoint* in, int n, int member, CurvePoint* out) noexcept {
    const Member& m = Members()[static_cast<std::size_t>(member)];
    const int count = UnrefineFamily(in, n, m.family, m.parameters, out);
    if (count >= 0)
        return count;
    // A negative count means the member has no reverse. The polygon is then copied with its flags
    // cleared, so that out still holds n valid points.
    for (int i = 0; i < n; ++i)
        out[i] = Unflagged(in[i]);
    return n;
}

std::string MemberRefusal(const CurvePoint* p, int n, Family family,
                          const SchemeParameters& parameters) {
    // Parameters come first, so the counts below are worked out only for parameters that passed.
    if (const std::string problem = ParameterProblem(family, parameters); !problem.empty())
        return problem;
    if (n > kMaxRefineInput || FamilyBufferCount(p, n, family, parameters) > kWorkCapacity ||
        FamilyRefinedCount(p, n, family, parameters) > kMaxPoints)
        return RefusalMessage(RefineRefusal::Capacity);
    // Tested after capacity: an open polygon that is also too large gets the capacity message.
    if (RowOf(family).closedOnly && !IsClosedPolygon(p, n))
        return std::string(RowOf(family).scriptName) +
               " works only with CLOSED polygons!!! Can't continue with algorithm...";
    return {};
}

bool RefineMember(CQuorvView& view, CLogView* log, Family family,
                  const SchemeParameters& parameters) {
    Workspace& ws = view.Model();
    const std::string name = MemberName(family, parameters);
    const bool clears = FamilyStatics(family, parameters) == StaticPoints::Cleared;
    // Must be read before the flags are cleared; it decides the repaint after a refusal and the
    // closing message.
    const bool hadStatics = clears && AnyStatic(ws);
    ws.Edits().BeginStep(name);
    if (clears)
        ws.ClearStaticFlags();
    // Runs after the clearing, so the counts are taken on the points the rule will really get.
    const std::string refusal = MemberRefusal(ws.m_points.get(), ws.m_nPoints, family, parameters);
    bool made = false;
    if (!refusal.empty()) {
        view.Host().MessageBox(refusal.c_str(), MessageIcon::Error);
        // Nothing else redraws a refused step, and the canvas would still show the cleared points
        // as static.
        if (hadStatics)
            view.Repaint();
    } else {
        // Taken before Refinement replaces the polygon, whereas the log's count is read afterwards
        // and is the new one.
        const bool closed = ws.IsClosed();
        ws.Edits().Refinement(name, &RefineMemberRule, MemberNumber(family, parameters), false);
        view.Repaint();
        if (log)
            log->AddToLog(StepLogEntry("--->" + name + "\r\n", ws.m_nPoints, closed));
        made = true;
    }
    ws.Edits().EndStep();
    if (made && hadStatics && ClearsStaticsWithMessage(family, parameters))
        view.Host().MessageBox((name + " keeps no static point: their flags were cleared").c_str(),
                               MessageIcon::Information);
    return made;
}

bool UnrefineMember(CQuorvView& view, CLogView* log, Family family,
                    const SchemeParameters& parameters) {
    Workspace& ws = view.Model();
    const std::string name = MemberName(family, parameters);
    CurvePoint probe[1];
    // A call with zero points only asks whether a reverse exists: a negative result stops here,
    // before the polygon or the history is touched.
    if (UnrefineFamily(probe, 0, family, parameters, probe) < 0) {
        view.Host().MessageBox((name + " has no reverse step").c_str(), MessageIcon::Information);
        return false;
    }
    const bool closed = ws.IsClosed();
    ws.Edits().Refinement(name + " Reverse", &UnrefineMemberRule, MemberNumber(family, parameters),
                          true);
    if (log)
        log->AddToLog(StepLogEntry("--->" + name + " Reverse\r\n", ws.m_nPoints, closed));
    view.Repaint();
    return true;
}

std::optional<SchemeParameters> ParseMemberParameter(Family family, std::string_view word,
                                                     std::string& problem) {
    SchemeParameters s;
    const FamilyRow& row = RowOf(family);
    if (!word.empty()) {
        const std::string prefix = std::string(row.parameterName) + "=";
        if (word.substr(0, prefix.size()) != prefix) {
            problem =
                std::string(row.scriptName) + " takes " + prefix + "..., not " + std::string(word);
            return std::nullopt;
        }
        const std::string_view value = word.substr(prefix.size());
        switch (family) {
        case Family::FourPoint: {
            const std::optional<double> w = ParseNumber(value);
            if (!w) {
                problem = "w must be a number: " + std::string(value);
                return std::nullopt;
            }
            s.w = *w;
            break;
        }
        case Family::LaneRiesenfeld: {
            int d = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), d);
            // Rejects leftovers such as the ".5" of "3.5", and values that overflow an int.
            if (ec != std::errc{} || end != value.data() + value.size()) {
                problem = "degree must be a whole number: " + std::string(value);
                return std::nullopt;
            }
            s.degree = d;
            break;
        }
        case Family::Mask: {
            std::size_t at = 0;
            // The <= lets an empty last piece be seen and refused. For "1,2,1" at goes 0, 2, 4 and
            // ends at 6; for "1,2," it reaches 4, the size, and the empty text there fails.
            while (at <= value.size()) {
                // With no comma left, find returns npos and min turns it into the end of the text.
                const std::size_t comma = std::min(value.find(',', at), value.size());
                const std::optional<double> c = ParseNumber(value.substr(at, comma - at));
                if (!c) {
                    problem = "mask must be numbers between commas: " + std::string(value);
                    return std::nullopt;
                }
                s.mask.push_back(*c);
                at = comma + 1;
            }
            break;
        }
        }
    } else if (family == Family::Mask) {
        problem = "mask needs its coefficients: mask=a,b,c...";
        return std::nullopt;
    }
    // Defaults are checked here as well as parsed values; problem is written only on failure.
    if (std::string p = ParameterProblem(family, s); !p.empty()) {
        problem = std::move(p);
        return std::nullopt;
    }
    return s;
}
