// SPDX-License-Identifier: MIT
// A step of a family member on a canvas view, as the toolbar's steps run:
// the checks and their message boxes, the backup, the rule, the repaint and
// one log entry ("--->fourpoint w=0.05", then the count and whether the
// polygon was closed), one step of the history that undo and redo take
// back and do again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "refine/SchemeFamilies.h"

class CLogView;
class CQuorvView;

// The member's number: the same for equal members within a run. The
// history's steps keep members by number, so a number stays valid for the
// life of the program.
int MemberNumber(Family family, const SchemeParameters& parameters);
// The rules of member `member` in the form the change funnel takes.
int RefineMemberRule(const CurvePoint* in, int n, int member, CurvePoint* out) noexcept;
int UnrefineMemberRule(const CurvePoint* in, int n, int member, CurvePoint* out) noexcept;

// The message box text of a step the member refuses on p[0..n-1]; empty
// when it goes ahead.
std::string MemberRefusal(const CurvePoint* p, int n, Family family,
                          const SchemeParameters& parameters);

// One forward step. A member that keeps no static point clears the flags
// first, in the same step, and says so in an information box when there
// were any (the four-point scheme clears them silently, as "Butterfly"'s
// command does). A refused step shows its box and changes nothing but those
// flags. Returns whether the step was made.
bool RefineMember(CQuorvView& view, CLogView* log, Family family,
                  const SchemeParameters& parameters);
// One reverse step where the member has one (UnrefineFamily); false, with
// an information box, where it has none.
bool UnrefineMember(CQuorvView& view, CLogView* log, Family family,
                    const SchemeParameters& parameters);

// A member as a line names it: the family's script name and an optional
// "w=W", "degree=D" or "mask=a,b,c" (w defaults to 1/16 and the degree to
// 3; a mask must be given). Fills `problem` and returns nothing when the
// words name no member.
std::optional<SchemeParameters> ParseMemberParameter(Family family, std::string_view word,
                                                     std::string& problem);
