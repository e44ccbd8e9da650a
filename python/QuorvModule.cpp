// SPDX-License-Identifier: MIT
// The quorv Python module: the editor's refinement steps, point files, the
// curvature comb and the closed test over numpy arrays. Every function runs
// the core's own code (the scheme table, the checks, the rules, the point
// file reader and writer, the comb builder), so that its results are those of
// the window's buttons, bit for bit, and its errors carry the window's words.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "editor/CQuorvView.h" // kMaxPoints
#include "editor/CurvePoint.h"
#include "io/FileAccess.h"
#include "io/PointFile.h"
#include "io/PointFileMessages.h"
#include "refine/RefineChecks.h"
#include "refine/SchemeTable.h"
#include "refine/Schemes.h"
#include "render/CurvatureComb.h"

namespace py = pybind11;

namespace {

// Anything numeric is taken, converted to contiguous float64 (a list of
// pairs, an integer array); the shape is checked by PolygonSize.
using PointsIn = py::array_t<double, py::array::c_style | py::array::forcecast>;
using MaskIn = py::array_t<bool, py::array::c_style | py::array::forcecast>;

// A failure of the file system, raised as OSError with the program's text.
struct FileFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Records for the polygons of a call, left uninitialised (every one is
// written before it is read), grown when a call needs more.
class Buffer {
  public:
    CurvePoint* Reserve(int n) {
        if (n > m_capacity || !m_records) {
            m_records.reset(new CurvePoint[static_cast<std::size_t>(n > 0 ? n : 1)]);
            m_capacity = n;
        }
        return m_records.get();
    }

  private:
    std::unique_ptr<CurvePoint[]> m_records;
    int m_capacity = 0;
};

// The two buffers a call works in. The module keeps one pair between calls,
// as the editor keeps its arrays: a step on a large polygon would otherwise
// spend more time having fresh pages mapped than refining. Every call holds
// the interpreter lock, so only a call started while another is using the
// pair (a finaliser run when an array is made) needs a pair of its own.
class Workspace {
  public:
    Workspace() : m_shared(!s_inUse) { s_inUse = true; }
    ~Workspace() {
        if (m_shared)
            s_inUse = false;
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    Buffer& operator[](int i) { return m_shared ? s_kept[i] : m_own[i]; }

  private:
    static inline bool s_inUse = false;
    static inline Buffer s_kept[2];
    bool m_shared;
    Buffer m_own[2];
};

// A polygon in a buffer.
struct Polygon {
    CurvePoint* p;
    int n;
};

std::string ShapeText(const py::array& a) {
    std::string text = "(";
    for (py::ssize_t d = 0; d < a.ndim(); ++d)
        text += (d ? ", " : "") + std::to_string(a.shape(d));
    return text + (a.ndim() == 1 ? ",)" : ")");
}

// The number of points of an (n, 2) array. More points than the editor's
// polygon holds get the window's capacity message.
int PolygonSize(const PointsIn& points) {
    if (points.ndim() != 2 || points.shape(1) != 2)
        throw py::value_error("points must be an (n, 2) array, not of shape " + ShapeText(points));
    if (points.shape(0) > kMaxPoints)
        throw py::value_error(RefusalMessage(RefineRefusal::Capacity));
    return static_cast<int>(points.shape(0));
}

// The points (and flags) as the editor's records.
Polygon ToPolygon(const PointsIn& points, const std::optional<MaskIn>& statics, Buffer& into) {
    const int n = PolygonSize(points);
    const bool* flags = nullptr;
    if (statics) {
        if (statics->ndim() != 1 || statics->shape(0) != n)
            throw py::value_error("static must be a boolean array of shape (" + std::to_string(n) +
                                  ",), not " + ShapeText(*statics));
        flags = statics->data();
    }
    CurvePoint* p = into.Reserve(n);
    const double* xy = points.data();
    for (int i = 0; i < n; ++i)
        p[i] = {xy[2 * i], xy[2 * i + 1], flags != nullptr && flags[i]};
    return {p, n};
}

py::array_t<double> PointsOf(const CurvePoint* p, int n) {
    py::array_t<double> out({static_cast<py::ssize_t>(n), py::ssize_t{2}});
    double* xy = out.mutable_data();
    for (int i = 0; i < n; ++i) {
        xy[2 * i] = p[i].x;
        xy[2 * i + 1] = p[i].y;
    }
    return out;
}

py::array_t<bool> FlagsOf(const CurvePoint* p, int n) {
    py::array_t<bool> out(static_cast<py::ssize_t>(n));
    bool* flags = out.mutable_data();
    for (int i = 0; i < n; ++i)
        flags[i] = p[i].bStatic;
    return out;
}

const SchemeRow& SchemeNamed(const std::string& name) {
    for (const SchemeRow& row : SchemeTable()) {
        if (row.scriptName == name)
            return row;
    }
    std::string known;
    for (const SchemeRow& row : SchemeTable())
        known += (known.empty() ? "" : ", ") + std::string(row.scriptName);
    throw py::value_error("unknown scheme '" + name + "' (one of " + known + ")");
}

// Whether a press gave back its input. Every later press then gives the same
// again, so a run of presses can stop there: an empty polygon given a
// billion levels returns at once.
bool SamePolygon(Polygon a, Polygon b) noexcept {
    if (a.n != b.n)
        return false;
    for (int i = 0; i < a.n; ++i) {
        if (!SameCoordinates(a.p[i], b.p[i]) || a.p[i].bStatic != b.p[i].bStatic)
            return false;
    }
    return true;
}

void CheckLevels(long long levels) {
    if (levels < 0)
        throw py::value_error("levels must be 0 or more, not " + std::to_string(levels));
}

// `levels` presses of the scheme's button. A scheme whose command clears the
// static flags clears them first, as the command does; every press makes the
// window's checks and a refused one raises with the window's message.
py::object Refine(const PointsIn& points, const std::string& scheme, long long levels,
                  const std::optional<MaskIn>& statics) {
    const SchemeRow& row = SchemeNamed(scheme);
    CheckLevels(levels);
    Workspace work;
    Polygon in = ToPolygon(points, statics, work[0]);
    if (row.statics == StaticPoints::Cleared) {
        for (int i = 0; i < in.n; ++i)
            in.p[i].bStatic = false;
    }
    for (long long level = 0; level < levels; ++level) {
        const RefineRefusal refusal = CheckRefinePolygon(in.p, in.n, row.scheme);
        if (refusal != RefineRefusal::None)
            throw py::value_error(RefusalMessage(refusal));
        CurvePoint* out =
            work[level % 2 == 0 ? 1 : 0].Reserve(RefinedCount(in.p, in.n, row.scheme));
        const Polygon next{out, RefineRule(in.p, in.n, row.scheme, out)};
        const bool fixed = SamePolygon(in, next);
        in = next;
        if (fixed)
            break;
    }
    py::array_t<double> result = PointsOf(in.p, in.n);
    if (!statics)
        return result;
    return py::make_tuple(std::move(result), FlagsOf(in.p, in.n));
}

// `levels` presses of the scheme's "Reverse" button.
py::array_t<double> Reverse(const PointsIn& points, const std::string& scheme, long long levels) {
    const SchemeRow& row = SchemeNamed(scheme);
    CheckLevels(levels);
    Workspace work;
    Polygon in = ToPolygon(points, std::nullopt, work[0]);
    for (long long level = 0; level < levels; ++level) {
        CurvePoint* out = work[level % 2 == 0 ? 1 : 0].Reserve(in.n);
        const Polygon next{out, UnrefineRule(in.p, in.n, row.scheme, out)};
        const bool fixed = SamePolygon(in, next);
        in = next;
        if (fixed)
            break;
    }
    return PointsOf(in.p, in.n);
}

py::array_t<double> Load(const std::filesystem::path& path) {
    const std::string name = path.string();
    // Room for the most points a file may hold, as the window reads into;
    // only the pages the file fills are touched.
    const std::unique_ptr<CurvePoint[]> buffer(new CurvePoint[kMaxPoints]);
    const LoadResult loaded = LoadPointFile(name, buffer.get(), kMaxPoints);
    if (!loaded.file.ok)
        throw FileFailure(ReadFailureMessage(name, loaded.file.reason));
    if (loaded.status != ParseStatus::Done)
        throw py::value_error(ParseFailureMessage(loaded.status));
    return PointsOf(buffer.get(), loaded.count);
}

void Save(const std::filesystem::path& path, const PointsIn& points,
          const std::optional<MaskIn>& statics) {
    Workspace work;
    const Polygon poly = ToPolygon(points, statics, work[0]);
    if (poly.n == 0)
        throw py::value_error(kNoPointsToSave);
    const std::string name = path.string();
    const Outcome saved =
        SaveFileSafely(name, [&](ByteSink& sink) { return WritePointFile(poly.p, poly.n, sink); });
    if (!saved.ok)
        throw FileFailure(WriteFailureMessage(name, saved.reason));
}

py::array_t<double> Comb(const PointsIn& points) {
    Workspace work;
    const Polygon poly = ToPolygon(points, std::nullopt, work[0]);
    std::unique_ptr<CombTooth[]> teeth(new CombTooth[static_cast<std::size_t>(poly.n + 1)]);
    const int m = BuildComb(poly.p, poly.n, teeth.get());
    py::array_t<double> out({static_cast<py::ssize_t>(m), py::ssize_t{4}});
    double* t = out.mutable_data();
    for (int i = 0; i < m; ++i) {
        const CombTooth& tooth = teeth[static_cast<std::size_t>(i)];
        t[4 * i] = tooth.x;
        t[4 * i + 1] = tooth.y;
        t[4 * i + 2] = tooth.tipX;
        t[4 * i + 3] = tooth.tipY;
    }
    return out;
}

bool IsClosed(const PointsIn& points) {
    Workspace work;
    const Polygon poly = ToPolygon(points, std::nullopt, work[0]);
    return IsClosedPolygon(poly.p, poly.n);
}

} // namespace

PYBIND11_MODULE(quorv, m) {
    m.doc() = "The refinement schemes, point files and curvature comb of the quorv editor.";
    m.attr("__version__") = QUORV_VERSION;
    py::tuple names(SchemeTable().size());
    for (std::size_t i = 0; i < SchemeTable().size(); ++i)
        names[i] = std::string(SchemeTable()[i].scriptName);
    m.attr("schemes") = names;

    py::register_exception_translator([](std::exception_ptr failure) {
        try {
            if (failure)
                std::rethrow_exception(failure);
        } catch (const FileFailure& e) {
            PyErr_SetString(PyExc_OSError, e.what());
        }
    });

    m.def("refine", &Refine, py::arg("points"), py::arg("scheme"), py::arg("levels") = 1,
          py::arg("static") = py::none(),
          R"(Refines a polygon as `levels` presses of the scheme's button do.

points: an (n, 2) array of x, y (converted to float64).
scheme: one of quorv.schemes ("sp3", "sp4", "butterfly").
static: an optional boolean array of n flags; "sp3" and "sp4" keep those
points in place, "butterfly" clears them first.
Returns the refined (m, 2) float64 array, or, when static is given, the pair
(points, static) with the flags of the refined polygon.
Raises ValueError with the window's message when a press is refused.)");
    m.def("reverse", &Reverse, py::arg("points"), py::arg("scheme"), py::arg("levels") = 1,
          R"(Coarsens a polygon as `levels` presses of the scheme's "Reverse" button
do; returns a new (m, 2) float64 array.)");
    m.def("load", &Load, py::arg("path"),
          R"(Reads a point file; returns its points as an (n, 2) float64 array.
Raises OSError when the file cannot be read and ValueError when it is not a
point file, with the window's messages.)");
    m.def("save", &Save, py::arg("path"), py::arg("points"), py::arg("static") = py::none(),
          R"(Writes a point file, replacing `path` only once the new file is complete.
Coordinates are written truncated toward zero, as the window saves them. A
point file holds no static flags: `static` is checked against the points
(so that refine's pair can be passed on) but not written.
Raises ValueError for a polygon without points and OSError when the file
cannot be written.)");
    m.def("comb", &Comb, py::arg("points"),
          R"(The curvature comb as the canvas draws it: an (m, 4) float64 array of
teeth, each x, y, tip_x, tip_y; empty when the polygon has fewer than three
points or does not turn.)");
    m.def("is_closed", &IsClosed, py::arg("points"),
          "Whether the polygon has a point and its first point equals its last.");
}
