// SPDX-License-Identifier: MIT
// The quorv Python module: the editor's refinement steps, point files, the
// curvature comb and its curvature, the limit points of the schemes, the
// export's figures and the closed test over numpy arrays. Every function runs
// the core's own code (the scheme table, the checks, the rules, the point
// file reader and writer, the comb builder), so that its results are those of
// the window's buttons, bit for bit, and its errors carry the window's words.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <Python.h>

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "app/commands/EditorSession.h"
#include "editor/CQuorvView.h" // kMaxPoints
#include "editor/CurvePoint.h"
#include "editor/ViewHost.h"
#include "io/FileAccess.h"
#include "io/PointFile.h"
#include "io/PointFileMessages.h"
#include "python/FamilyBindings.h"
#include "refine/RefineChecks.h"
#include "refine/SchemeFamilies.h"
#include "refine/SchemeTable.h"
#include "refine/Schemes.h"
#include "render/CurvatureComb.h"
#include "render/Preview.h"
#include "render/SceneExport.h"

namespace py = pybind11;

namespace {

// Real numbers are taken, converted to contiguous float64 (a list of pairs,
// an integer array); the shape is checked by PolygonSize.
using PointsIn = py::array_t<double, py::array::c_style | py::array::forcecast>;
using MaskIn = py::array_t<bool, py::array::c_style>;

py::array AsArray(py::handle value) {
    // Kept for the life of the process, as numpy itself is.
    static py::handle asarray = py::object(py::module_::import("numpy").attr("asarray")).release();
    return asarray(value);
}

std::string DtypeText(const py::array& a) {
    return py::str(a.dtype()).cast<std::string>();
}

// Coordinates from anything numpy reads as an array of integers or floats.
// Complex numbers, booleans, strings and objects (None among them) are
// refused rather than converted: a conversion would drop an imaginary part
// or read text as numbers.
PointsIn AsPoints(py::handle value) {
    const py::array a = AsArray(value);
    const char kind = a.dtype().kind();
    if (kind != 'i' && kind != 'u' && kind != 'f')
        throw py::type_error("points must be an array of real numbers, not of " + DtypeText(a));
    return PointsIn::ensure(a);
}

// The static flags: booleans only, since a number or a NaN has no one
// reading as a flag.
MaskIn AsMask(py::handle value) {
    const py::array a = AsArray(value);
    if (a.dtype().kind() != 'b')
        throw py::value_error("static must be a boolean array, not of " + DtypeText(a));
    return MaskIn::ensure(a);
}

// A failure of the file system, raised as the OSError of its errno (so
// FileNotFoundError, PermissionError and the like), with the file's name.
struct FileFailure : std::runtime_error {
    FileFailure(std::string path, std::string why, std::string message)
        : std::runtime_error(std::move(message)), filename(std::move(path)),
          reason(std::move(why)) {}
    std::string filename;
    std::string reason; // the reason the window's message gives
};

// The errno whose text the file layer gave as the reason; 0 for its own
// reasons that name none.
int ErrnoOf(const std::string& reason) {
    if (reason == "the symbolic link points nowhere")
        return ENOENT;
    if (reason.rfind("the symbolic link is another user's", 0) == 0)
        return EACCES;
    for (int e = 1; e < 256; ++e) {
        if (reason == std::strerror(e))
            return e;
    }
    return 0;
}

void RaiseFileFailure(const FileFailure& failure) {
    const int error = ErrnoOf(failure.reason);
    const py::object number = error != 0 ? py::object(py::int_(error)) : py::object(py::none());
    const py::object raised =
        py::reinterpret_borrow<py::object>(PyExc_OSError)(number, failure.reason, failure.filename);
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(raised.ptr())), raised.ptr());
}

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
class CallBuffers {
  public:
    CallBuffers() : m_shared(!s_inUse) { s_inUse = true; }
    ~CallBuffers() {
        if (m_shared)
            s_inUse = false;
    }
    CallBuffers(const CallBuffers&) = delete;
    CallBuffers& operator=(const CallBuffers&) = delete;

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
Polygon ToPolygon(const py::object& value, const py::object& mask, Buffer& into) {
    const PointsIn points = AsPoints(value);
    const int n = PolygonSize(points);
    const bool* flags = nullptr;
    std::optional<MaskIn> statics;
    if (!mask.is_none()) {
        statics = AsMask(mask);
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

// The names a call takes, between commas: the toolbar's schemes, and the
// families after them where the call takes those too.
std::string KnownSchemes(bool families) {
    std::string known;
    for (const SchemeRow& row : SchemeTable())
        known += (known.empty() ? "" : ", ") + std::string(row.scriptName);
    if (families)
        for (const FamilyRow& row : FamilyTable())
            known += ", " + std::string(row.scriptName);
    return known;
}

const SchemeRow& SchemeNamed(const std::string& name, bool familiesToo = false) {
    for (const SchemeRow& row : SchemeTable()) {
        if (row.scriptName == name)
            return row;
    }
    throw py::value_error("unknown scheme '" + name + "' (one of " + KnownSchemes(familiesToo) +
                          ")");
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
py::object Refine(const py::object& points, const std::string& scheme, long long levels,
                  const py::object& statics) {
    // A family's name went to the family's refine, registered first.
    const SchemeRow& row = SchemeNamed(scheme, true);
    CheckLevels(levels);
    CallBuffers work;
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
    if (statics.is_none())
        return result;
    return py::make_tuple(std::move(result), FlagsOf(in.p, in.n));
}

// `levels` presses of the scheme's "Reverse" button.
py::array_t<double> Reverse(const py::object& points, const std::string& scheme, long long levels) {
    const SchemeRow& row = SchemeNamed(scheme);
    CheckLevels(levels);
    CallBuffers work;
    Polygon in = ToPolygon(points, py::none(), work[0]);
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
        throw FileFailure(name, loaded.file.reason, ReadFailureMessage(name, loaded.file.reason));
    if (loaded.status != ParseStatus::Done)
        throw py::value_error(ParseFailureMessage(loaded.status));
    return PointsOf(buffer.get(), loaded.count);
}

void Save(const std::filesystem::path& path, const py::object& points, const py::object& statics) {
    CallBuffers work;
    const Polygon poly = ToPolygon(points, statics, work[0]);
    if (poly.n == 0)
        throw py::value_error(kNoPointsToSave);
    const std::string name = path.string();
    const Outcome saved =
        SaveFileSafely(name, [&](ByteSink& sink) { return WritePointFile(poly.p, poly.n, sink); });
    if (!saved.ok)
        throw FileFailure(name, saved.reason, WriteFailureMessage(name, saved.reason));
}

py::array_t<double> Comb(const py::object& points) {
    CallBuffers work;
    const Polygon poly = ToPolygon(points, py::none(), work[0]);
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

bool IsClosed(const py::object& points) {
    CallBuffers work;
    const Polygon poly = ToPolygon(points, py::none(), work[0]);
    return IsClosedPolygon(poly.p, poly.n);
}

py::array_t<double> Curvature(const py::object& points) {
    CallBuffers work;
    const Polygon poly = ToPolygon(points, py::none(), work[0]);
    py::array_t<double> out(static_cast<py::ssize_t>(poly.n));
    CombCurvatures(poly.p, poly.n, out.mutable_data());
    return out;
}

// --- limit points -----------------------------------------------------------
// Where each vertex goes when a scheme's button is pressed without end, and
// the direction of the limit curve there, in closed form: "sp3" cuts corners
// (its limit is the quadratic B-spline of the polygon), "sp4" is the cubic
// B-spline's refinement and "butterfly" the four-point scheme with weight
// 1/16, which keeps every vertex.

struct Xy {
    double x, y;
};

Xy operator+(Xy a, Xy b) noexcept {
    return {a.x + b.x, a.y + b.y};
}
Xy operator-(Xy a, Xy b) noexcept {
    return {a.x - b.x, a.y - b.y};
}
Xy operator*(double k, Xy a) noexcept {
    return {k * a.x, k * a.y};
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The unit vector along d; not a number when d has no direction.
Xy Direction(Xy d) noexcept {
    const double length = std::hypot(d.x, d.y);
    if (!(length > 0.0) || !std::isfinite(length))
        return {kNaN, kNaN};
    return {d.x / length, d.y / length};
}

struct LimitPoint {
    Xy at;
    Xy tangent; // a vector along the curve, not yet of unit length
};

// Vertex i of a closed polygon of m vertices, p(k) giving vertex k modulo m.
template <class P> LimitPoint ClosedLimit(int scheme, P&& p, int i) noexcept {
    const Xy before = p(i - 1), v = p(i), after = p(i + 1);
    switch (scheme) {
    case SCHEME_SP3:
        // The midpoint of the edge that cuts the corner at v.
        return {0.125 * before + 0.75 * v + 0.125 * after, after - before};
    case SCHEME_SP4:
        return {(1.0 / 6.0) * (before + 4.0 * v + after), after - before};
    default:
        // The four-point scheme interpolates; its tangent is the left
        // eigenvector of the subdivision matrix for the eigenvalue 1/2.
        return {v, (8.0 * (after - before)) - (p(i + 2) - p(i - 2))};
    }
}

// The limit points and unit tangents of p[0 .. n-1] under the scheme, into
// at[] and tangent[] (2n each); not a number where the scheme leaves no curve.
void Limits(int scheme, const CurvePoint* p, int n, double* at, double* tangent) {
    const auto put = [&](int i, LimitPoint l) {
        const Xy t = Direction(l.tangent);
        at[2 * i] = l.at.x;
        at[2 * i + 1] = l.at.y;
        tangent[2 * i] = t.x;
        tangent[2 * i + 1] = t.y;
    };
    const auto point = [p](int i) { return Xy{p[i].x, p[i].y}; };
    for (int i = 0; i < n; ++i)
        put(i, {{kNaN, kNaN}, {kNaN, kNaN}});
    if (n == 0)
        return;
    if (IsClosedPolygon(p, n)) {
        // One point is a closed polygon that every scheme keeps as it is.
        if (n == 1) {
            put(0, {point(0), {0.0, 0.0}});
            return;
        }
        const int m = n - 1;
        const auto cyclic = [&](int k) { return point(((k % m) + m) % m); };
        for (int i = 0; i < m; ++i)
            put(i, ClosedLimit(scheme, cyclic, i));
        put(m, ClosedLimit(scheme, cyclic, 0));
        return;
    }
    if (scheme == SCHEME_SP3) {
        // Each press cuts the end points off: the ends go to the midpoints
        // of the end edges, the curve's ends. (One point is open only when
        // it is not a number.)
        if (n < 2)
            return;
        put(0, {0.5 * (point(0) + point(1)), point(1) - point(0)});
        put(n - 1, {0.5 * (point(n - 2) + point(n - 1)), point(n - 1) - point(n - 2)});
        for (int i = 1; i + 1 < n; ++i)
            put(i, ClosedLimit(scheme, point, i));
        return;
    }
    // "sp4" on an open polygon: each press puts an edge's midpoint at each
    // end, so the end points and their neighbours go to where the curve
    // ends, at the first and the last interior vertex. Two points or fewer
    // leave no curve.
    if (n < 3)
        return;
    for (int i = 1; i + 1 < n; ++i)
        put(i, ClosedLimit(scheme, point, i));
    put(0, ClosedLimit(scheme, point, 1));
    put(n - 1, ClosedLimit(scheme, point, n - 2));
}

py::object Limit(const py::object& points, const std::string& scheme, bool tangents) {
    const SchemeRow& row = SchemeNamed(scheme);
    CallBuffers work;
    const Polygon poly = ToPolygon(points, py::none(), work[0]);
    if (row.closedOnly && !IsClosedPolygon(poly.p, poly.n))
        throw py::value_error(RefusalMessage(RefineRefusal::NotClosed));
    const py::ssize_t n = poly.n;
    py::array_t<double> at({n, py::ssize_t{2}});
    py::array_t<double> along({n, py::ssize_t{2}});
    Limits(row.scheme, poly.p, poly.n, at.mutable_data(), along.mutable_data());
    if (!tangents)
        return at;
    return py::make_tuple(std::move(at), std::move(along));
}

// --- figures ----------------------------------------------------------------

// A host for a view that is only drawn: nothing is shown or asked.
class FigureHost : public ViewHost {
  public:
    void RedrawWindow() override {}
    void MessageBox(const std::string&, MessageIcon) override {}
    void SetDocumentTitle(const std::string&) override {}
    std::optional<std::string> AskOpenFileName() override { return std::nullopt; }
    std::optional<std::string> AskSaveFileName() override { return std::nullopt; }
};

// The preview argument: a scheme's name (a toolbar scheme or a family), or
// its name and number of presses. A family's member is named by the keyword
// arguments w=, degree= and mask=, as quorv.refine names it.
using PreviewArg = std::optional<std::variant<std::string, std::tuple<std::string, int>>>;

void Figure(const std::filesystem::path& path, const py::object& points, const py::object& previous,
            const PreviewArg& preview, bool comb, bool grid, int scale, std::tuple<int, int> size,
            std::optional<double> w, std::optional<int> degree,
            std::optional<std::vector<double>> mask) {
    const std::string name = path.string();
    if (!ExportFormatOf(name))
        throw py::value_error("unknown file type: " + name +
                              " (the name must end in .pdf, .svg, .png or .csv)");
    if (!IsPngScale(scale))
        throw py::value_error("scale must be 1, 2 or 4 pixels per unit, not " +
                              std::to_string(scale));
    const auto [width, height] = size;
    if (width < 1 || height < 1 || width > 65536 || height > 65536)
        throw py::value_error("size must be two whole numbers from 1 to 65536");
    int previewScheme = kPreviewNone;
    int previewLevels = kDefaultPreviewLevels;
    std::optional<Family> family;
    SchemeParameters member;
    if (preview) {
        const std::string* scheme = std::get_if<std::string>(&*preview);
        if (scheme == nullptr) {
            const auto& pair = std::get<std::tuple<std::string, int>>(*preview);
            scheme = &std::get<0>(pair);
            previewLevels = std::get<1>(pair);
            if (previewLevels < kMinPreviewLevels || previewLevels > kMaxPreviewLevels)
                throw py::value_error("the preview's presses must be from 1 to 8, not " +
                                      std::to_string(previewLevels));
        }
        if (const FamilyRow* row = FindFamily(*scheme)) {
            family = row->family;
            member = FamilyMember(row->family, w, degree, std::move(mask));
        } else {
            previewScheme = SchemeNamed(*scheme, true).scheme;
            if (w || degree || mask)
                throw py::value_error(*scheme + " takes no parameter");
        }
    } else if (w || degree || mask) {
        throw py::value_error("w=, degree= and mask= name the member of a family that preview= "
                              "names, and there is no preview");
    }

    CallBuffers work;
    const Polygon current = ToPolygon(points, py::none(), work[0]);
    const Polygon before =
        previous.is_none() ? Polygon{nullptr, 0} : ToPolygon(previous, py::none(), work[1]);

    // The window's view with this workspace and these display settings.
    FigureHost host;
    EditorSession session(host);
    CQuorvView& view = session.view;
    view.OnSize(width, height);
    Workspace& ws = view.Model();
    std::copy(current.p, current.p + current.n, ws.m_points.get());
    ws.m_nPoints = current.n;
    if (before.n > 0)
        std::copy(before.p, before.p + before.n, ws.m_prevPoints.get());
    ws.m_nPrevPoints = before.n;
    view.State().m_bShowPrevious = before.n > 0;
    view.State().m_bShowGrid = grid;
    ws.m_journal.Everything();
    if (family)
        SetFamilyPreview(view, session.sides, *family, member, previewLevels);
    else
        SetPreview(view, session.sides, previewScheme, previewLevels);
    SetComb(view, session.sides, comb);

    ExportOptions options;
    options.pngScale = scale;
    const ExportResult exported = ExportView(session.Scene(), name, options);
    if (!exported.outcome.ok) {
        // "cannot write file: NAME", a line break and the reason.
        const std::string& message = exported.outcome.reason;
        const std::size_t line = message.find('\n');
        throw FileFailure(name, line == std::string::npos ? message : message.substr(line + 1),
                          message);
    }
}

} // namespace

PYBIND11_MODULE(quorv, m) {
    // Each docstring starts with its signature in the form Python reads for
    // built-in functions, so that inspect.signature and help() show it.
    py::options options;
    options.disable_function_signatures();

    m.doc() = "The refinement schemes, point files, curvature comb, limit points and figures of "
              "the quorv editor.";
    m.attr("__version__") = QUORV_VERSION;
    // Every name refine takes: the toolbar's schemes, then the families
    // (which quorv.families lists alone).
    py::list names;
    for (const SchemeRow& row : SchemeTable())
        names.append(std::string(row.scriptName));
    for (const FamilyRow& row : FamilyTable())
        names.append(std::string(row.scriptName));
    m.attr("schemes") = py::tuple(names);

    py::register_exception_translator([](std::exception_ptr failure) {
        try {
            if (failure)
                std::rethrow_exception(failure);
        } catch (const FileFailure& e) {
            RaiseFileFailure(e);
        }
    });

    // First, so that a family's name reaches its own refine.
    RegisterFamilies(m);
    m.def("refine", &Refine, py::arg("points"), py::arg("scheme"), py::arg("levels") = 1,
          py::arg("static") = py::none(),
          R"(refine(points, scheme, levels=1, static=None)
--

Refines a polygon as `levels` presses of the scheme's button do.

points: an (n, 2) array of real numbers x, y (converted to float64).
scheme: one of quorv.schemes: a toolbar scheme ("sp3", "sp4",
"butterfly") or a family ("fourpoint", "lr", "mask", also listed alone in
quorv.families) with its parameter, below.
static: an optional boolean array of n flags; "sp3" and "sp4" keep those
points in place, "butterfly" clears them first.
Returns the refined (m, 2) float64 array, or, when static is given, the pair
(points, static) with the flags of the refined polygon.
Raises ValueError with the window's message when a press is refused, and
for a static array that is not boolean; TypeError for points that are not
real numbers.)");
    m.def("reverse", &Reverse, py::arg("points"), py::arg("scheme"), py::arg("levels") = 1,
          R"(reverse(points, scheme, levels=1)
--

Coarsens a polygon as `levels` presses of the scheme's "Reverse" button
do; returns a new (m, 2) float64 array.)");
    m.def("load", &Load, py::arg("path"),
          R"(load(path)
--

Reads a point file; returns its points as an (n, 2) float64 array.
Raises ValueError with the window's message when it is not a point file,
and when it cannot be read the OSError of the reason (FileNotFoundError,
PermissionError, IsADirectoryError, ...), with errno, strerror (the
window's reason) and filename.)");
    m.def("save", &Save, py::arg("path"), py::arg("points"), py::arg("static") = py::none(),
          R"(save(path, points, static=None)
--

Writes a point file, replacing `path` only once the new file is complete.
Coordinates are written truncated toward zero, as the window saves them. A
point file holds no static flags: `static` is checked against the points
(so that refine's pair can be passed on) but not written.
Raises ValueError for a polygon without points, and when the file cannot
be written the OSError of the reason, with errno, strerror and filename.)");
    m.def("comb", &Comb, py::arg("points"),
          R"(comb(points)
--

The curvature comb as the canvas draws it: an (m, 4) float64 array of
teeth, each x, y, tip_x, tip_y; empty when the polygon has fewer than three
points or does not turn.)");
    m.def("curvature", &Curvature, py::arg("points"),
          R"(curvature(points)
--

The signed discrete curvature at each point, as the comb measures it: an
(n,) float64 array of the turning angle at the vertex over the mean length
of its two edges, positive where the polygon turns from the x axis toward
the y axis (clockwise on the canvas, whose y axis points down), 0 where it
goes straight on. NaN where there is none: at the ends of an open polygon,
at a vertex with an edge of zero length, and everywhere on a polygon with
fewer than three vertices. A closed polygon's last point, the copy of its
first, repeats the first one's value.)");
    m.def("limit", &Limit, py::arg("points"), py::arg("scheme"), py::arg("tangents") = false,
          R"(limit(points, scheme, tangents=False)
--

Where each point goes when the scheme's button is pressed without end: an
(n, 2) float64 array. "sp4" takes P[i] to (P[i-1] + 4 P[i] + P[i+1]) / 6,
"sp3" to (P[i-1] + 6 P[i] + P[i+1]) / 8 and "butterfly" (the four-point
scheme, which interpolates) leaves it in place; on a closed polygon the
neighbours are taken around it. On an open polygon the ends go where the
scheme leaves them: for "sp3" to the midpoints of the end edges, for "sp4"
to the limit points of the second and the next-to-last points. NaN where
the presses leave no curve: "sp4" on an open polygon of two points.
With tangents=True, returns the pair (points, tangents), the second the
unit direction of the limit curve at each point (for the four-point scheme
along P[i-2] - 8 P[i-1] + 8 P[i+1] - P[i+2]), NaN where it has none.
Static flags play no part. Raises ValueError for "butterfly" on a polygon
that is not closed.)");
    m.def(
        "figure", &Figure, py::arg("path"), py::arg("points"), py::arg("previous") = py::none(),
        py::arg("preview") = py::none(), py::arg("comb") = false, py::arg("grid") = false,
        py::arg("scale") = kDefaultPngScale, py::arg("size") = std::make_tuple(500, 400),
        py::kw_only(), py::arg("w") = py::none(), py::arg("degree") = py::none(),
        py::arg("mask") = py::none(),
        R"(figure(path, points, previous=None, preview=None, comb=False, grid=False, scale=2, size=(500, 400), *, w=None, degree=None, mask=None)
--

Draws the polygon to a file as File > Export does, by the file's
extension: .pdf, .svg, .png (scale pixels per unit: 1, 2 or 4) or .csv.
previous: the polygon before the last step, drawn behind in grey.
preview: a scheme's name (one of quorv.schemes), or its name and a number
of presses (1 to 8, 4 when not given), for the refinement preview. A
family's member is named by w=, degree= or mask= as for quorv.refine:
preview=("lr", 3), degree=5 previews Lane-Riesenfeld of degree 5, three
steps, as View > Preview > Scheme Family Member does.
comb: the curvature comb, fitted as the window fits it; grid: the grid.
size: the canvas's width and height in pixels (the default is
quorv-script's canvas).
Raises ValueError for another extension, scale or size, for a parameter
that makes no member of the preview's family (or that is given without a
family to preview), and the OSError of the reason when the file cannot be
written.)");
    m.def("is_closed", &IsClosed, py::arg("points"),
          R"(is_closed(points)
--

Whether the polygon has a point and its first point equals its last.)");
}
