// SPDX-License-Identifier: MIT
// Families of refinement schemes with a parameter, beside the fixed rows of
// refine/SchemeTable.h: the four-point scheme with a tension w, the
// Lane-Riesenfeld schemes of degree 1 to 9, and a binary uniform scheme
// given by its mask. A member is a family row and a SchemeParameters value;
// "Butterfly" is the four-point member w = 1/16, "sp3" and "sp4" are the
// Lane-Riesenfeld members of degree 2 and 3, and each gives their points.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/CurvePoint.h"
#include "refine/SchemeTable.h" // StaticPoints

enum class Family : int {
    FourPoint = 0,
    LaneRiesenfeld = 1,
    Mask = 2,
};

// The parameter of a family member; each family reads its own field.
struct SchemeParameters {
    double w = 1.0 / 16;      // four-point tension
    int degree = 3;           // Lane-Riesenfeld degree, 1 .. 9
    std::vector<double> mask; // binary mask a[0 .. L-1]: q[i] = sum_j a[i - 2j] p[j]
};

inline constexpr int kMinDegree = 1;
inline constexpr int kMaxDegree = 9;

struct FamilyRow {
    Family family;
    std::string_view scriptName;    // "fourpoint", "lr", "mask"
    std::string_view parameterName; // "w", "degree", "mask"
    bool closedOnly;
};

// Every family, in Family order.
std::span<const FamilyRow> FamilyTable();
// The row of a script name; null for any other.
const FamilyRow* FindFamily(std::string_view scriptName) noexcept;
const FamilyRow& RowOf(Family family) noexcept;

// Why the parameter does not make a member of the family (a degree out of
// range, a mask whose rules do not each sum to 1 ...), or empty.
std::string ParameterProblem(Family family, const SchemeParameters& parameters);

// What a step of the member does with static points: the four-point scheme
// clears them as "Butterfly" does; Lane-Riesenfeld of degree 2 and 3 keeps
// them as "sp3" and "sp4" do; every other member clears them.
StaticPoints FamilyStatics(Family family, const SchemeParameters& parameters) noexcept;
// Whether a step clears static points that "sp3", "sp4" and "Butterfly"
// would not, so that its caller should say so.
bool ClearsStaticsWithMessage(Family family, const SchemeParameters& parameters) noexcept;

// Whether two members are the same: the same family and parameter, w to
// the bit (names print w to six digits, so two members may share a name).
bool SameMember(Family a, const SchemeParameters& s, Family b, const SchemeParameters& t) noexcept;

// The member's name as the log, the history and the preview show it:
// "fourpoint w=0.05", "lr degree 5", "mask [0.25, 0.75, 0.75, 0.25]".
std::string MemberName(Family family, const SchemeParameters& parameters);

// The records one forward step writes for in[0..n-1], closing copy included.
int FamilyRefinedCount(const CurvePoint* in, int n, Family family,
                       const SchemeParameters& parameters) noexcept;

// How many records the output of a step must hold: its count, or more
// where a Lane-Riesenfeld step on an open polygon averages its corner cuts
// in place (2n - 2 of them).
int FamilyBufferCount(const CurvePoint* in, int n, Family family,
                      const SchemeParameters& parameters) noexcept;

// One forward step of a member whose parameter is valid, on a polygon the
// family accepts (a closed one for a closed-only family): writes to out
// (which holds FamilyBufferCount records and does not overlap in) and
// returns the count. Static points are handled as FamilyStatics says; a
// member that clears them sets none.
int RefineFamily(const CurvePoint* in, int n, Family family, const SchemeParameters& parameters,
                 CurvePoint* out) noexcept;

// The records of a step's result that depend on the input records
// [a, b) (in[0..n-1] without static points): the stretch [lo, hi) of the
// result, and RewriteFamilyWindow writes them again into `out`, a result
// of an earlier input that differs from `in` only in [a, b), the same bits
// as the whole step gives. False when the stretch is not local (the first
// or last record changed, or the stretch reaches the ends or reads across
// the closing of a closed polygon): then the whole step is run. The input
// must be one the family accepts (closed for a closed-only family), with
// static points only where the member clears them. `scratch` holds
// FamilyWindowScratch() records.
bool FamilyWindow(const CurvePoint* in, int n, Family family, const SchemeParameters& parameters,
                  int a, int b, int& lo, int& hi) noexcept;
int FamilyWindowScratch() noexcept;
void RewriteFamilyWindow(const CurvePoint* in, int n, Family family,
                         const SchemeParameters& parameters, int lo, int hi, CurvePoint* out,
                         CurvePoint* scratch) noexcept;

// The reverse step where the member has an exact one (the four-point
// scheme's is "Butterfly Reverse": the old points stay); returns -1 for a
// member without one.
int UnrefineFamily(const CurvePoint* in, int n, Family family, const SchemeParameters& parameters,
                   CurvePoint* out) noexcept;

// The member's mask, a[0 .. L-1] with its first coefficient at index
// `first` of the symbol (the four-point mask starts at -3).
struct SchemeMask {
    std::vector<double> a;
    int first = 0;
};
SchemeMask MaskOf(Family family, const SchemeParameters& parameters);
