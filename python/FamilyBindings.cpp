// SPDX-License-Identifier: MIT
// quorv.refine(points, "fourpoint" | "lr" | "mask", levels, w= | degree= |
// mask=), quorv.analyze(name, ...) and quorv.families, over the core's
// family rules and their analysis.
#include "python/FamilyBindings.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/CQuorvView.h" // kMaxPoints
#include "editor/CurvePoint.h"
#include "refine/FamilyStep.h"
#include "refine/RefineChecks.h"
#include "refine/SchemeAnalysis.h"
#include "refine/SchemeFamilies.h"
#include "refine/Schemes.h"

namespace py = pybind11;

namespace {

// A scheme argument that names a family; any other string is left to the
// next overload of refine.
struct FamilyName {
    // PYBIND11_TYPE_CASTER keeps a FamilyName as its value, so the type must be
    // default-constructible. This initial family is a placeholder that load overwrites before it
    // reports success.
    Family family = Family::FourPoint;
};

} // namespace

namespace pybind11::detail {
// Returning false from load does not raise: pybind11 then tries the next overload registered under
// the same name. An exception thrown here would end the call instead, so load must turn down a
// foreign argument quietly.
template <> struct type_caster<FamilyName> {
    PYBIND11_TYPE_CASTER(FamilyName, const_name("str"));
    bool load(handle src, bool) {
        // This comes before the cast below, which throws for an object that cannot become a string
        // and also accepts bytes. Only a Python str may name a family.
        if (!PyUnicode_Check(src.ptr()))
            return false;
        const FamilyRow* row = FindFamily(src.cast<std::string>());
        if (row == nullptr)
            return false;
        value.family = row->family;
        return true;
    }
    // The caster must hand pybind11 a new reference, hence release(): without it the temporary str
    // would drop its reference on return and leave a dangling handle.
    static handle cast(const FamilyName& name, return_value_policy, handle) {
        return py::str(std::string(RowOf(name.family).scriptName)).release();
    }
};
} // namespace pybind11::detail

namespace {

using PointsIn = py::array_t<double, py::array::c_style | py::array::forcecast>;
using FlagsIn = py::array_t<bool, py::array::c_style | py::array::forcecast>;

// Copies the arrays into records the rules can work on, so the caller's arrays are not modified.
// An array of shape (0, 2) gives an empty vector.
std::vector<CurvePoint> ToRecords(const PointsIn& points, const std::optional<FlagsIn>& statics) {
    // ndim is tested first because shape(1) on a one-dimensional array raises an index error of
    // its own instead of this message.
    if (points.ndim() != 2 || points.shape(1) != 2)
        throw py::value_error("points must be an (n, 2) array");
    // The bound has to hold before the count is narrowed from ssize_t to int below.
    if (points.shape(0) > kMaxPoints)
        throw py::value_error(RefusalMessage(RefineRefusal::Capacity));
    const int n = static_cast<int>(points.shape(0));
    if (statics && (statics->ndim() != 1 || statics->shape(0) != n))
        throw py::value_error("static must be a boolean array of shape (" + std::to_string(n) +
                              ",)");
    std::vector<CurvePoint> p(static_cast<std::size_t>(n));
    // c_style in PointsIn makes the data contiguous and row by row, so plain indexing works: point
    // 3 is read from xy[6] and xy[7].
    const double* xy = points.data();
    for (int i = 0; i < n; ++i)
        p[static_cast<std::size_t>(i)] = {xy[2 * i], xy[2 * i + 1], statics && statics->data()[i]};
    return p;
}

py::array_t<double> PointsOf(const std::vector<CurvePoint>& p) {
    // The shape is given in full, so an empty polygon still comes back as a (0, 2) array.
    py::array_t<double> out({static_cast<py::ssize_t>(p.size()), py::ssize_t{2}});
    double* xy = out.mutable_data();
    for (std::size_t i = 0; i < p.size(); ++i) {
        xy[2 * i] = p[i].x;
        xy[2 * i + 1] = p[i].y;
    }
    return out;
}

} // namespace

SchemeParameters FamilyMember(Family family, std::optional<double> w, std::optional<int> degree,
                              std::optional<std::vector<double>> mask) {
    const FamilyRow& row = RowOf(family);
    // Throws, so only the first foreign keyword is reported, in the order w, degree, mask. The
    // wording comes from the family's row and names the parameter that family does take.
    const auto refuse = [&](const char* given) {
        throw py::value_error(std::string(row.scriptName) + " takes " +
                              std::string(row.parameterName) + "=, not " + given + "=");
    };
    // Starts from the defaults of SchemeParameters; a keyword left out keeps its default, except
    // the mask, which a mask family must be given.
    SchemeParameters s;
    if (w && family != Family::FourPoint)
        refuse("w");
    if (degree && family != Family::LaneRiesenfeld)
        refuse("degree");
    if (mask && family != Family::Mask)
        refuse("mask");
    if (w)
        s.w = *w;
    if (degree)
        s.degree = *degree;
    if (mask)
        s.mask = *mask;
    else if (family == Family::Mask)
        throw py::value_error("mask needs its coefficients: mask=[...]");
    // An empty string means no problem. The test runs on the completed parameters, so defaults
    // pass through it as well as given values.
    if (const std::string problem = ParameterProblem(family, s); !problem.empty())
        throw py::value_error(problem);
    return s;
}

namespace {

py::object RefineFamilyLevels(const PointsIn& points, FamilyName name, long long levels,
                              const std::optional<FlagsIn>& statics, std::optional<double> w,
                              std::optional<int> degree, std::optional<std::vector<double>> mask) {
    const Family family = name.family;
    // Parameters are checked ahead of the levels and the points, so a bad one raises even when
    // levels is 0.
    const SchemeParameters s = FamilyMember(family, w, degree, std::move(mask));
    if (levels < 0)
        throw py::value_error("levels must be 0 or more, not " + std::to_string(levels));
    std::vector<CurvePoint> in = ToRecords(points, statics);
    // Done once before the loop and regardless of levels: with levels=0 a member that clears flags
    // still returns them all false. The answer depends on the parameters as well as the family,
    // since lr keeps flags for degrees 2 and 3 only.
    if (FamilyStatics(family, s) == StaticPoints::Cleared)
        for (CurvePoint& p : in)
            p.bStatic = false;
    std::vector<CurvePoint> out;
    for (long long level = 0; level < levels; ++level) {
        const int n = static_cast<int>(in.size());
        // The checks of Curve > Family Step, refused in its words.
        if (const std::string refusal = MemberRefusal(in.data(), n, family, s); !refusal.empty())
            throw py::value_error(refusal);
        // The vector must have its room before RefineFamily writes through out.data(). The second
        // resize then sets the length to the count actually returned.
        out.resize(static_cast<std::size_t>(FamilyBufferCount(in.data(), n, family, s)));
        out.resize(static_cast<std::size_t>(RefineFamily(in.data(), n, family, s, out.data())));
        // A step depends only on its polygon, family and parameters, so one that returns its input
        // would do so at every later level. The size test comes first because std::equal reads as
        // many records from in as out holds. A NaN coordinate is unequal to itself, so a polygon
        // with one never counts as fixed.
        const bool fixed = out.size() == in.size() &&
                           std::equal(out.begin(), out.end(), in.begin(),
                                      [](const CurvePoint& a, const CurvePoint& b) {
                                          return a.x == b.x && a.y == b.y && a.bStatic == b.bStatic;
                                      });
        // Leaves the newest polygon in in, which is what the code after the loop returns, and
        // keeps the old storage for the next level.
        std::swap(in, out);
        if (fixed)
            break;
    }
    py::array_t<double> result = PointsOf(in);
    // The shape of the result follows the call: an array alone without static, a pair of points
    // and flags with it.
    if (!statics)
        return result;
    py::array_t<bool> flags(static_cast<py::ssize_t>(in.size()));
    for (std::size_t i = 0; i < in.size(); ++i)
        flags.mutable_data()[i] = in[i].bStatic;
    return py::make_tuple(std::move(result), std::move(flags));
}

py::dict Analyze(const std::string& name, std::optional<double> w, std::optional<int> degree,
                 std::optional<std::vector<double>> mask) {
    Family family = Family::FourPoint;
    SchemeParameters s;
    // The toolbar's schemes are members of the families.
    if (name == "sp3" || name == "sp4" || name == "butterfly") {
        // These names already fix their parameters, so analyze("sp3", degree=5) is refused rather
        // than having its degree ignored.
        if (w || degree || mask)
            throw py::value_error(name + " takes no parameter");
        // sp3 becomes lr of degree 2 and sp4 lr of degree 3. butterfly becomes the four-point
        // family with w left at its default; the degree of 3 it also receives is a parameter of
        // lr.
        family = name == "butterfly" ? Family::FourPoint : Family::LaneRiesenfeld;
        s.degree = name == "sp3" ? 2 : 3;
    } else if (const FamilyRow* row = FindFamily(name)) {
        family = row->family;
        s = FamilyMember(family, w, degree, std::move(mask));
    } else {
        throw py::value_error("unknown scheme '" + name +
                              "' (one of sp3, sp4, butterfly, fourpoint, lr, mask)");
    }
    const SchemeAnalysis a = AnalyzeFamily(family, s);
    py::dict result;
    result["continuity"] = a.continuity;
    result["support"] = a.support;
    result["reproduction"] = a.reproduction;
    result["generation"] = a.generation;
    result["contraction_power"] = a.contractionPower;
    // Built from the same family and parameters as the analysis, so the mask in the dict is the
    // one its figures describe.
    result["mask"] = MaskOf(family, s).a;
    return result;
}

} // namespace

void RegisterFamilies(py::module_& m) {
    // A tuple of fixed size starts with empty slots, so the loop has to fill every one before
    // Python sees it. The order is that of FamilyTable.
    py::tuple names(FamilyTable().size());
    for (std::size_t i = 0; i < FamilyTable().size(); ++i)
        names[i] = std::string(FamilyTable()[i].scriptName);
    m.attr("families") = names;

    // kw_only keeps w, degree and mask from being passed by position, while static may be. None
    // arrives as an empty optional, which is how the code tells an omitted parameter from a given
    // one.
    m.def("refine", &RefineFamilyLevels, py::arg("points"), py::arg("scheme"),
          py::arg("levels") = 1, py::arg("static") = py::none(), py::kw_only(),
          py::arg("w") = py::none(), py::arg("degree") = py::none(), py::arg("mask") = py::none(),
          R"(refine(points, scheme, levels=1, static=None, *, w=None, degree=None, mask=None)
--

With a family's name (one of quorv.families), refines by `levels` steps
of one member of it:
  "fourpoint", w=W (default 1/16): the four-point scheme with tension w,
    new point (1/2 + w)(p0 + p1) - w(before + after); closed polygons only.
  "lr", degree=D (1 to 9, default 3): Lane-Riesenfeld of degree D, open or
    closed; degree 2 and 3 are "sp3" and "sp4".
  "mask", mask=[a0, a1, ...]: the binary uniform scheme
    q[i] = sum_j a[i - 2j] p[j]; each of its two rules (the even and the
    odd coefficients) must sum to 1.
Static points are kept by lr degree 2 and 3 as "sp3" and "sp4" keep them,
and cleared by every other member. Raises ValueError for a parameter that
names no member, and with the message of the window's Curve > Family Step
for a polygon the member refuses.)");
    // The name is taken as a plain string here, not as a FamilyName, so an unknown one reaches
    // Analyze and gets its ValueError listing the accepted names.
    m.def("analyze", &Analyze, py::arg("name"), py::kw_only(), py::arg("w") = py::none(),
          py::arg("degree") = py::none(), py::arg("mask") = py::none(),
          R"(analyze(name, *, w=None, degree=None, mask=None)
--

What a scheme's mask shows of its limit curves, as a dict:
continuity: the largest k for which the limit is shown C^k by the
  difference-scheme method (-1: not even convergence is shown);
support: the width of the basic limit function's support;
reproduction: the degree of the polynomials the scheme reproduces;
generation: the degree of the polynomials its limits span;
contraction_power, mask: the power of the difference scheme that contracted,
  and the mask analysed.
name: "sp3", "sp4", "butterfly" or a family with its parameter.)");
}
