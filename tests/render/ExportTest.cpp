// SPDX-License-Identifier: MIT
// The export to PDF, SVG and PNG: the files open in the PDF tools, the SVG
// holds one path per polyline in the canvas's colours, and the pictures,
// rasterised, show the canvas's geometry within a pixel of what the real GL
// draws for the same scene.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "io/ExactCsv.h"
#include "render/ImmediateGl.h"
#include "render/Preview.h"
#include "render/SceneExport.h"
#include "render/offscreen/OffscreenGl.h"
#include "support/RunTool.h"
#include "support/ViewFixture.h"

#ifdef QUORV_HAVE_QT_XML
#include <QString>
#include <QXmlStreamReader>
#endif

namespace {

// The binary open keeps the bytes as they are, so a CSV or an old file can be compared exactly. A
// file that cannot be opened reads as no bytes, not as an error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A picture read back: GL's frame, or a PNG (cairo reads it).
struct Picture {
    int width = 0;
    int height = 0;
    // Row by row from the top: in a picture 160 wide, the pixel (3, 2) is at 2 * 160 + 3 = 323.
    // At() does not check its range, so callers keep x and y inside the picture.
    std::vector<int> level; // per pixel, its brightest channel, 0 .. 255
    int At(int x, int y) const { return level[static_cast<std::size_t>(y) * width + x]; }
};

// The pushes must run row by row, x innermost, because At() finds a pixel by that order. Taking
// the brightest channel makes a pure blue line as strong as a white one, so the comparison is of
// geometry and not of colour.
Picture FromGl(const RgbaImage& img) {
    Picture p{img.width, img.height, {}};
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const Rgba c = img.At(x, y);
            p.level.push_back(std::max({int(c.r), int(c.g), int(c.b)}));
        }
    return p;
}

// A file cairo cannot read gives a picture of size 0 by 0 with no levels. The callers therefore
// assert the size before they compare pixels. Cairo returns a surface even on failure, so it is
// destroyed on both paths.
Picture FromPng(const std::string& path) {
    Picture p;
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        p.width = cairo_image_surface_get_width(s);
        p.height = cairo_image_surface_get_height(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        // Cairo may pad a row beyond 4 * width bytes, so a row is found by its stride and not by
        // its width.
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                // Native-endian 32-bit pixels: x8r8g8b8 or a8r8g8b8.
                std::uint32_t v;
                // Copying the four bytes into an integer needs no alignment, and the shifts below
                // then pick the channels by value, whatever the byte order of the machine. The top
                // byte, alpha or unused, is left out.
                std::memcpy(&v, data + y * stride + 4 * x, 4);
                p.level.push_back(
                    std::max({int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)}));
            }
    }
    cairo_surface_destroy(s);
    return p;
}

// Ink of the canvas: the grid's 0.1 grey is the dimmest colour it draws.
constexpr int kGlInk = 12;
// In a rasterised drawing a one-unit line on a pixel edge shares its colour
// between two pixels; a faint fringe there is ink too.
constexpr int kRasterInk = 6;
// Ink no fringe reaches: a pixel the drawing truly covers.
constexpr int kRasterSolid = 40;

// Every pixel GL inks has ink within one canvas pixel in the raster (at
// `scale` raster pixels per canvas pixel), and every solid raster pixel has
// GL ink within one canvas pixel. Returns the first pixel that fails, as
// text, or nothing.
std::string FirstMismatch(const Picture& gl, const Picture& raster, int scale) {
    // Tells whether a pixel of at least `ink` lies in the rectangle, both ends included. The
    // rectangle is first cut to the picture, so windows that hang over an edge are fine and one
    // wholly outside finds nothing.
    auto near = [](const Picture& p, int x0, int y0, int x1, int y1, int ink) {
        for (int y = std::max(0, y0); y <= std::min(p.height - 1, y1); ++y)
            for (int x = std::max(0, x0); x <= std::min(p.width - 1, x1); ++x)
                if (p.At(x, y) >= ink)
                    return true;
        return false;
    };
    // First direction: nothing GL draws may be missing from the export. The window is the block of
    // raster pixels of the canvas pixel and its eight neighbours. At scale 4 and x = 10 it runs
    // from 9 * 4 = 36 to 12 * 4 - 1 = 47, which is canvas columns 9, 10 and 11.
    for (int y = 0; y < gl.height; ++y)
        for (int x = 0; x < gl.width; ++x)
            if (gl.At(x, y) >= kGlInk &&
                !near(raster, (x - 1) * scale, (y - 1) * scale, (x + 2) * scale - 1,
                      (y + 2) * scale - 1, kRasterInk))
                return "GL pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                       ") has no ink near it in the export";
    // Second direction: the export may draw nothing GL does not. The division takes a raster pixel
    // back to its canvas pixel, so at scale 4 column 43 becomes 10 and GL is searched in 9 .. 11.
    // Levels from kRasterInk up to just below kRasterSolid count as ink in the first direction but
    // need no partner here, which lets soft edges pass.
    for (int y = 0; y < raster.height; ++y)
        for (int x = 0; x < raster.width; ++x)
            if (raster.At(x, y) >= kRasterSolid &&
                !near(gl, x / scale - 1, y / scale - 1, x / scale + 1, y / scale + 1, kGlInk))
                return "export pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                       ") has no GL ink near it";
    return {};
}

// The GL context is made once for the suite and shared by its tests, while the folder `dir` is new
// for each test. Tests set up `view` and `session` from the base fixture, then call Export() or
// Canvas(), which both work from that same state.
class ExportTest : public ViewFixture {
  protected:
    static std::unique_ptr<OffscreenGl> s_gl;
    static std::string s_error;
    // A failure to create the context does not stop the suite here. The reason is kept for
    // Canvas() to report, so the tests that need no GL still run.
    static void SetUpTestSuite() { s_error = OffscreenGl::Create(s_gl).reason; }
    static void TearDownTestSuite() { s_gl.reset(); }

    std::string dir;

    void SetUp() override {
        // mkdtemp writes the real name over the six X's, so it needs the string's own writable
        // buffer; `pattern` holds the finished path afterwards. The folder is created with access
        // for its owner alone, which the test of the locked folder has to widen.
        std::string pattern = std::filesystem::temp_directory_path() / "quorv-export-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        Resize(160, 120);
    }
    void TearDown() override {
        // With an error code remove_all does not throw, so a folder that cannot be cleared does
        // not turn a finished test into a failure.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    void Resize(int w, int h) {
        // The view keeps half extents, and Width() and Height() double them again. An odd size
        // survives this: 203 is stored as 101.5, which a float holds exactly, and doubles back to
        // 203.
        view.State().m_halfWidth = static_cast<float>(w * 0.5);
        view.State().m_halfHeight = static_cast<float>(h * 0.5);
    }
    int Width() const { return static_cast<int>(2 * view.State().m_halfWidth); }
    int Height() const { return static_cast<int>(2 * view.State().m_halfHeight); }

    // For an export that must succeed and write exactly one file. A CSV with a preview shown
    // writes two, so such a test calls ExportView itself. A failed ASSERT here leaves this helper
    // but not the calling test, which runs on.
    void Export(const std::string& path, ExportOptions options = {}) {
        const ExportResult r = ExportView(session.Scene(), path, options);
        ASSERT_TRUE(r.outcome.ok) << r.outcome.reason;
        ASSERT_EQ(r.written, std::vector<std::string>{path});
    }
    // Returns a value, so it cannot use ASSERT. Without GL, or when rendering fails, it records
    // the failure and returns a picture of width 0, and the caller's check of the width then ends
    // the test.
    Picture Canvas() {
        EXPECT_NE(s_gl, nullptr) << s_error;
        if (!s_gl)
            return {};
        ImmediateGl immediate;
        const std::optional<RgbaImage> img =
            s_gl->Render(view, session.sides, Width(), Height(), immediate);
        EXPECT_TRUE(img.has_value());
        return img ? FromGl(*img) : Picture{};
    }
};
std::unique_ptr<OffscreenGl> ExportTest::s_gl;
std::string ExportTest::s_error;

// The scenes of the picture tests, each a small view set-up.
struct Scene {
    const char* name;
    // Changes the fixture's session on top of the plain state that the picture test restores
    // before each call. It sets what its scene needs and does not undo it.
    std::function<void(ExportTest&, EditorSession&)> make;
};

void Polygon(CQuorvView& view, const std::vector<CurvePoint>& pts) {
    SetPolygon(view.Model(), pts);
}

const std::vector<CurvePoint> kOpen = {
    {20, 30, false}, {120, 20, false}, {140, 100, false}, {40, 90, false}};
const std::vector<CurvePoint> kClosed = {
    {30, 30, false}, {130, 25, true}, {110, 100, false}, {25.5, 95.25, false}, {30, 30, false}};

std::vector<Scene> Scenes() {
    return {
        {"polygon with markers", [](ExportTest&, EditorSession& s) { Polygon(s.view, kOpen); }},
        {"polygon without markers",
         [](ExportTest&, EditorSession& s) {
             Polygon(s.view, kOpen);
             s.view.State().m_bShowMarkers = false;
         }},
        {"closed polygon, a static point, fractions",
         [](ExportTest&, EditorSession& s) { Polygon(s.view, kClosed); }},
        {"the grid",
         [](ExportTest&, EditorSession& s) {
             s.view.State().m_bShowGrid = true;
             Polygon(s.view, {{50, 50, false}, {90, 60, false}});
         }},
        {"the previous polygon",
         [](ExportTest&, EditorSession& s) {
             s.view.State().m_bShowPrevious = true;
             // The previous polygon is kOpen moved by 10 in y, so its lines do not fall on those
             // of kOpen itself. The points are stored directly in the model's array, and the count
             // on the line after the loop has to match.
             for (std::size_t i = 0; i < kOpen.size(); ++i)
                 s.view.Model().m_prevPoints[i] = {kOpen[i].x, kOpen[i].y + 10, false};
             s.view.Model().m_nPrevPoints = static_cast<int>(kOpen.size());
             Polygon(s.view, kClosed);
         }},
        {"the preview",
         [](ExportTest&, EditorSession& s) {
             Polygon(s.view, kOpen);
             SetPreview(s.view, s.sides, SCHEME_SP4, 3);
         }},
        {"the comb",
         [](ExportTest&, EditorSession& s) {
             Polygon(s.view, kClosed);
             SetComb(s.view, s.sides, true);
         }},
        // Zoomed 4096 times about (0, 0): the points lie some 4e8 pixels off
        // the page (beyond the range of cairo's fixed-point coordinates),
        // and two edges cross it, at row 40 and column 80. (Mesa leaves out
        // a line whose ends lie a few more powers of ten away.)
        {"a polygon far beyond the page",
         [](ExportTest&, EditorSession& s) {
             // Divided by the zoom, the two crossing edges land on whole pixels: 40.0 / 4096 *
             // 4096 = 40, and likewise 80 for the column. The other four edges run at +-far, which
             // is 1e5 * 4096, about 4.1e8 pixels out, so they must leave no ink on the page.
             const double far = 1e5, row = 40.0 / 4096, column = 80.0 / 4096;
             Polygon(s.view, {{-far, row, false},
                              {far, row, false},
                              {far, far, false},
                              {column, far, false},
                              {column, -far, false},
                              {-far, -far, false},
                              {-far, row, false}});
             s.view.SetViewMap(ZoomedAbout(ViewMap{}, 4096, 0, 0));
         }},
    };
}

} // namespace

TEST_F(ExportTest, PdfOpensInThePdfToolsAtTheCanvasSizeInPoints) {
    Polygon(view, kClosed);
    SetPreview(view, session.sides, SCHEME_SP4, 2);
    SetComb(view, session.sides, true);
    // Odd sizes on purpose: their halves are 101.5 and 75.5, so rounding a half down anywhere
    // would show as 202 x 150 in pdfinfo's output below. One canvas pixel is one point.
    Resize(203, 151);
    Export(Path("scene.pdf"));
    std::string out;
    ASSERT_EQ(RunTool("qpdf --check '" + Path("scene.pdf") + "'", &out), 0) << out;
    ASSERT_EQ(RunTool("pdfinfo '" + Path("scene.pdf") + "'", &out), 0) << out;
    EXPECT_NE(out.find("Pages:           1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Page size:       203 x 151 pts"), std::string::npos) << out;
    // No text is drawn, so no font is embedded.
    ASSERT_EQ(RunTool("pdffonts '" + Path("scene.pdf") + "'", &out), 0) << out;
    // The first and the last place of the word agree when it occurs once. A row for a font would
    // name its type and so add a second one.
    EXPECT_EQ(out.find("Type"), out.rfind("Type")) << out; // the header line only
}

TEST_F(ExportTest, RasterisedPdfAndPngShowTheCanvasGeometryWithinAPixel) {
    for (const Scene& scene : Scenes()) {
        SCOPED_TRACE(scene.name);
        // The scenes share one session, and each changes a few settings without putting them back.
        // This block restores the ones they touch: grid, previous polygon, markers, preview, comb
        // and zoom. A scene that changes another setting needs its reset added here, or it leaks
        // into the scenes after it. The polygon needs none, since each scene sets its own.
        view.State().m_bShowGrid = false;
        view.State().m_bShowPrevious = false;
        view.State().m_bShowMarkers = true;
        view.Model().m_nPrevPoints = 0;
        SetPreview(view, session.sides, kPreviewNone, 1);
        SetComb(view, session.sides, false);
        view.SetViewMap(ViewMap{});
        scene.make(*this, session);
        const Picture canvas = Canvas();
        ASSERT_EQ(canvas.width, Width());

        Export(Path("scene.pdf"));
        std::string out;
        // A PDF point is 1/72 inch, so 72 dots per inch give one raster pixel per canvas pixel,
        // and the comparison runs at scale 1. With -singlefile the output is raster.png, without a
        // page number in its name.
        ASSERT_EQ(RunTool("pdftoppm -r 72 -png -singlefile '" + Path("scene.pdf") + "' '" +
                              Path("raster") + "'",
                          &out),
                  0)
            << out;
        const Picture pdf = FromPng(Path("raster.png"));
        ASSERT_EQ(pdf.width, Width());
        ASSERT_EQ(pdf.height, Height());
        EXPECT_EQ(FirstMismatch(canvas, pdf, 1), "") << "the PDF";

        // The same canvas picture serves each scale. FirstMismatch widens its windows with the
        // scale, so the tolerance stays one canvas pixel and not one raster pixel.
        for (int scale : kPngScales) {
            ExportOptions options;
            options.pngScale = scale;
            Export(Path("scene.png"), options);
            const Picture png = FromPng(Path("scene.png"));
            ASSERT_EQ(png.width, Width() * scale);
            ASSERT_EQ(png.height, Height() * scale);
            EXPECT_EQ(FirstMismatch(canvas, png, scale), "") << "the PNG at " << scale;
        }
    }
}

namespace {

// A sorted set, so comparing two listings does not depend on the order in which the system returns
// the entries. It shows names of one level, and a temporary file left behind by an export would
// appear as an extra name.
std::set<std::string> Listing(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// Compares bit patterns because == would accept -0.0 for 0.0 and reject a NaN against itself. The
// sizes are compared first, which keeps the loop inside both arrays.
bool SameBits(const std::vector<CurvePoint>& a, const CurvePoint* b, int n) {
    if (a.size() != static_cast<std::size_t>(n))
        return false;
    for (int i = 0; i < n; ++i)
        if (std::bit_cast<std::uint64_t>(a[i].x) != std::bit_cast<std::uint64_t>(b[i].x) ||
            std::bit_cast<std::uint64_t>(a[i].y) != std::bit_cast<std::uint64_t>(b[i].y) ||
            a[i].bStatic != b[i].bStatic)
            return false;
    return true;
}

} // namespace

TEST_F(ExportTest, CsvReadsBackToTheSameDoublesWithThePreviewBeside) {
    // sp4 three times makes coordinates no short decimal holds.
    Polygon(view, kClosed);
    SetPreview(view, session.sides, SCHEME_SP4, 3);
    // Computed before the export from the same scene, this is what the preview file must hold. The
    // points are copied at once, so the later comparison does not depend on how long the frame's
    // storage stays as it is.
    const SideViewFrame shown = ComputeSideViews(session.Scene());
    ASSERT_NE(shown.points, nullptr);
    const std::vector<CurvePoint> preview(shown.points, shown.points + shown.count);

    const ExportResult r = ExportView(session.Scene(), Path("curve.csv"));
    ASSERT_TRUE(r.outcome.ok) << r.outcome.reason;
    // The second name is the first with ".preview" put before the extension, and the polygon's
    // file comes first in the list.
    EXPECT_EQ(r.written, (std::vector<std::string>{Path("curve.csv"), Path("curve.preview.csv")}));
    const ParsedCsv polygon = ParseExactCsv(ReadAll(Path("curve.csv")));
    ASSERT_TRUE(polygon.ok) << polygon.reason;
    EXPECT_TRUE(SameBits(polygon.points, view.Model().m_points.get(), view.Model().m_nPoints));
    const ParsedCsv previewed = ParseExactCsv(ReadAll(Path("curve.preview.csv")));
    ASSERT_TRUE(previewed.ok) << previewed.reason;
    EXPECT_TRUE(SameBits(previewed.points, preview.data(), static_cast<int>(preview.size())));

    // Without the choice, or without a preview shown, one file.
    ExportOptions polygonOnly;
    polygonOnly.previewCsv = false;
    EXPECT_EQ(ExportView(session.Scene(), Path("a.csv"), polygonOnly).written,
              std::vector<std::string>{Path("a.csv")});
    // Here the options are the defaults again, so it is the missing preview that leaves one file.
    // The upper-case name also shows that the extension is matched without regard to case.
    SetPreview(view, session.sides, kPreviewNone, 3);
    EXPECT_EQ(ExportView(session.Scene(), Path("b.CSV")).written,
              std::vector<std::string>{Path("b.CSV")});
    // Checks the folder itself and not just the reported list: no preview file beside a.csv or
    // b.CSV, and no temporary file from any of the three exports.
    EXPECT_EQ(Listing(dir),
              (std::set<std::string>{"curve.csv", "curve.preview.csv", "a.csv", "b.CSV"}));
}

TEST_F(ExportTest, FailuresLeaveNothingBehindAndSayWhy) {
    Polygon(view, kOpen);
    ASSERT_EQ(::mkdir(Path("folder.png").c_str(), 0755), 0);
    std::ofstream(Path("plain")) << "plain";
    std::ofstream(Path("old.pdf")) << "old bytes";
    // Writing through this link would fail for lack of space. The expected reason is instead that
    // the target is not a regular file, so the export has to refuse before it writes a byte.
    ASSERT_EQ(::symlink("/dev/full", Path("full.pdf").c_str()), 0);
    const struct {
        const char* name;
        std::string path;
        std::string reason;
    } cases[] = {
        {"an unknown extension", Path("figure.eps"),
         "cannot export: " + Path("figure.eps") +
             "\nunknown file type; the name must end in .pdf, .svg, .png or .csv"},
        {"no extension", Path("figure"),
         "cannot export: " + Path("figure") +
             "\nunknown file type; the name must end in .pdf, .svg, .png or .csv"},
        {"a folder that is not there", Path("none/figure.pdf"),
         "cannot write file: " + Path("none/figure.pdf") + "\nNo such file or directory"},
        {"a file in place of the folder", Path("plain/figure.svg"),
         "cannot write file: " + Path("plain/figure.svg") + "\nNot a directory"},
        {"a folder in place of the file", Path("folder.png"),
         "cannot write file: " + Path("folder.png") + "\nIs a directory"},
        {"a link to a device that takes no bytes", Path("full.pdf"),
         "cannot write file: " + Path("full.pdf") + "\nnot a regular file; it is left as it is"},
        {"a CSV into a missing folder", Path("none/curve.csv"),
         "cannot write file: " + Path("none/curve.csv") + "\nNo such file or directory"},
    };
    // Taken after the obstacles above are in place, so each case must neither add nor remove a
    // name, including half-written or temporary files.
    const std::set<std::string> before = Listing(dir);
    for (const auto& c : cases) {
        const ExportResult r = ExportView(session.Scene(), c.path);
        EXPECT_FALSE(r.outcome.ok) << c.name;
        EXPECT_EQ(r.outcome.reason, c.reason) << c.name;
        EXPECT_TRUE(r.written.empty()) << c.name;
        EXPECT_EQ(Listing(dir), before) << c.name;
    }
    EXPECT_EQ(ReadAll(Path("old.pdf")), "old bytes");

    // A canvas without area has no drawing; its CSV is still written.
    Resize(0, 120);
    // The width is 0 now. The target is a file that exists, so the check after this one can show
    // that the refusal came without emptying it.
    const ExportResult empty = ExportView(session.Scene(), Path("old.pdf"));
    EXPECT_EQ(empty.outcome.reason,
              "cannot export: " + Path("old.pdf") + "\nthe canvas has no area to draw");
    EXPECT_EQ(ReadAll(Path("old.pdf")), "old bytes");
    EXPECT_TRUE(ExportView(session.Scene(), Path("flat.csv")).outcome.ok);
}

// A polygon whose drawing is far larger than the room left.
void LargePolygon(CQuorvView& view) {
    // Writes straight into the model's array, which must have room for 20000 points. The
    // remainders keep the points inside the 160 x 120 canvas, x below 151 and y at most 106. For i
    // = 150 the point is (10 + 10 + 0.015, 10 + 53) = (20.015, 63). The small term gives x more
    // digits and keeps the pattern from repeating exactly, so the files stay large.
    for (int i = 0; i < 20000; ++i)
        view.Model().m_points[i] = {10.0 + (i % 140) + i * 1e-4, 10.0 + (i % 97), false};
    view.Model().m_nPoints = 20000;
}

TEST_F(ExportTest, AFileSizeLimitKeepsTheOldFileInEveryFormat) {
    LargePolygon(view);
    // The word `struct` is needed because a function has the same name. `old` receives the present
    // handler, so the end of the test can put it back.
    struct sigaction ignore {
    }, old{};
    // By default this signal ends the process when a write passes the size limit. Ignored, the
    // write fails with "File too large" instead, which is the path under test. It must be in place
    // before the limit is lowered.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old), 0);
    for (const char* name : {"big.pdf", "big.svg", "big.png", "big.csv"}) {
        // Written while the old limit still holds, so the export meets an existing file it must
        // not damage.
        std::ofstream(Path(name)) << "old bytes";
        rlimit saved{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit tight = saved;
        // Lowers the soft limit alone. The hard limit stays, and so the process can raise the soft
        // one again afterwards without special rights.
        tight.rlim_cur = 4096;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
        ExportOptions options;
        options.pngScale = 4; // a picture large enough not to compress below the limit
        const ExportResult r = ExportView(session.Scene(), Path(name), options);
        // The limit applies to the whole process, so it is lifted as soon as the export returns
        // and before any check can write its own output.
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
        EXPECT_EQ(r.outcome.reason, "cannot write file: " + Path(name) + "\nFile too large")
            << name;
        EXPECT_EQ(ReadAll(Path(name)), "old bytes") << name;
    }
    ASSERT_EQ(::sigaction(SIGXFSZ, &old, nullptr), 0);
    EXPECT_EQ(Listing(dir), (std::set<std::string>{"big.pdf", "big.svg", "big.png", "big.csv"}));
}

TEST_F(ExportTest, AFullDiskKeepsTheOldFile) {
    const std::string mnt = Path("mnt");
    ASSERT_EQ(::mkdir(mnt.c_str(), 0755), 0);
    // Mounting needs rights that an ordinary user lacks, so a refusal skips the test. The skip
    // returns from the test before the guard below exists, when there is nothing to unmount.
    if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                     << "); the file size limit test covers a failing write";
    // Unmounts when the test body ends, on a failed check too, and thus before TearDown removes
    // the folder; a mount point still in use could not be removed. MNT_DETACH takes it out of the
    // tree even if something still holds it open.
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mnt};
    // The old file goes in first, while there is room; after the filler its bytes might not fit.
    std::ofstream(mnt + "/figure.pdf") << "old bytes";
    {
        std::ofstream filler(mnt + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        // Offers up to 64 * 4096 = 262144 bytes, four times the 64k of the disk, so the disk fills
        // and the stream's failure ends the loop early. The enclosing block closes the filler
        // before the export starts.
        for (int i = 0; i < 64 && filler.good(); ++i)
            filler << block;
    }
    LargePolygon(view);
    const ExportResult r = ExportView(session.Scene(), mnt + "/figure.pdf");
    EXPECT_EQ(r.outcome.reason,
              "cannot write file: " + mnt + "/figure.pdf\nNo space left on device");
    EXPECT_EQ(ReadAll(mnt + "/figure.pdf"), "old bytes");
    EXPECT_EQ(Listing(mnt), (std::set<std::string>{"figure.pdf", "filler"}));
}

TEST_F(ExportTest, AFolderTheUserMayNotWriteToIsRefused) {
    Polygon(view, kOpen);
    const std::string locked = Path("locked");
    ASSERT_EQ(::mkdir(locked.c_str(), 0755), 0);
    // Root writes anywhere: the export then runs as another user.
    auto exportUnprivileged = [&] {
        if (::geteuid() == 0) {
            // The order matters. The outer folder is opened first, since mkdtemp made it for its
            // owner alone and the new user could not pass through it. The group is changed before
            // the user, because after setuid the right to change it is gone. The locked folder
            // keeps mode 0755 and belongs to root, so the new user may list it but not write to
            // it.
            if (::chmod(dir.c_str(), 0755) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
        } else if (::chmod(locked.c_str(), 0555) != 0) {
            ::_exit(4);
        }
        const ExportResult r = ExportView(session.Scene(), locked + "/figure.svg");
        const bool told =
            r.outcome.reason == "cannot write file: " + locked + "/figure.svg\nPermission denied";
        const bool empty = Listing(locked).empty();
        // The test framework captures the child's stderr and shows it when the exit code is wrong,
        // so this line tells which of the two conditions failed.
        std::fprintf(stderr, "told %d empty %d: %s\n", told, empty, r.outcome.reason.c_str());
        ::_exit(told && empty ? 0 : 1);
    };
    EXPECT_EXIT(exportUnprivileged(), ::testing::ExitedWithCode(0), "");
    ::chmod(locked.c_str(), 0755);
}

#ifdef QUORV_HAVE_QT_XML
namespace {

// One path element reduced to what the tests count. Either `stroke` or `fill` is set, depending on
// whether the style says "fill:none".
struct SvgPath {
    QString stroke; // "rgb(50%,100%,50%)", or empty for a fill
    QString fill;
    int vertices = 0; // of its first subpath: the move and every line after it
};

struct SvgDocument {
    bool ok = false;
    QString error;
    QString width, height;
    std::vector<SvgPath> paths;
};

// The colon is part of the match, so asking for "stroke" does not stop at "stroke-width:1". A key
// that is absent gives a null string.
QString StyleValue(const QString& style, const QString& key) {
    for (const QString& part : style.split(QLatin1Char(';'))) {
        const QString p = part.trimmed();
        if (p.startsWith(key + QLatin1Char(':')))
            return p.mid(key.size() + 1);
    }
    return {};
}

// Collects the path elements in document order, at any depth. A syntax error also ends the loop,
// since atEnd() is then true; `ok` and `error` tell it apart from a normal end, so callers check
// `ok` before they trust the counts.
SvgDocument ParseSvg(const std::string& bytes) {
    SvgDocument doc;
    QXmlStreamReader xml(QByteArray::fromStdString(bytes));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("svg")) {
            doc.width = xml.attributes().value(QLatin1String("width")).toString();
            doc.height = xml.attributes().value(QLatin1String("height")).toString();
        } else if (xml.name() == QLatin1String("path")) {
            const QString style = xml.attributes().value(QLatin1String("style")).toString();
            SvgPath p;
            if (StyleValue(style, QStringLiteral("fill")) == QLatin1String("none"))
                p.stroke = StyleValue(style, QStringLiteral("stroke"));
            else
                p.fill = StyleValue(style, QStringLiteral("fill"));
            const QString d = xml.attributes().value(QLatin1String("d")).toString();
            const QStringList words = d.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // Counts the M and L commands up to a second M. "M 1 2 L 3 4 L 5 6 Z M 1 2" gives 3:
            // the numbers and the Z add nothing, and the move after the close starts a new
            // subpath.
            for (int i = 0; i < words.size(); ++i) {
                if (words[i] == QLatin1String("M") && i > 0)
                    break;
                p.vertices += words[i] == QLatin1String("M") || words[i] == QLatin1String("L");
            }
            doc.paths.push_back(p);
        }
    }
    doc.ok = !xml.hasError();
    doc.error = xml.errorString();
    return doc;
}

// Counts stroked paths whose colour matches the text exactly. `vertices` is appended to and not
// cleared, so several calls with one vector build a list in the order of the calls.
int Strokes(const SvgDocument& doc, const char* colour, std::vector<int>* vertices = nullptr) {
    int n = 0;
    for (const SvgPath& p : doc.paths)
        if (p.stroke == QLatin1String(colour)) {
            ++n;
            if (vertices)
                vertices->push_back(p.vertices);
        }
    return n;
}

} // namespace

TEST_F(ExportTest, SvgIsXmlWithOnePathPerPolylineInTheCanvasColours) {
    // Markers off: the polygon, the previous polygon and the preview are a
    // polyline each.
    Polygon(view, kOpen);
    view.State().m_bShowGrid = false;
    view.State().m_bShowMarkers = false;
    for (int i = 0; i < 6; ++i)
        view.Model().m_prevPoints[i] = {10.0 + 20 * i, 60.0 + (i % 2) * 15, false};
    view.Model().m_nPrevPoints = 6;
    SetPreview(view, session.sides, SCHEME_SP4, 2);
    Resize(150, 110);
    Export(Path("scene.svg"));
    SvgDocument doc = ParseSvg(ReadAll(Path("scene.svg")));
    ASSERT_TRUE(doc.ok) << doc.error.toStdString();
    EXPECT_EQ(doc.width, QStringLiteral("150pt"));
    EXPECT_EQ(doc.height, QStringLiteral("110pt"));
    // Filled by the three counts below in turn, so its order is polygon, previous polygon,
    // preview, whatever their order in the file.
    std::vector<int> vertices;
    EXPECT_EQ(Strokes(doc, "rgb(50%,100%,50%)", &vertices), 1) << "the polygon";
    // 0.3f, the canvas's grey, is a little above 0.3.
    EXPECT_EQ(Strokes(doc, "rgb(30.000001%,30.000001%,30.000001%)", &vertices), 1)
        << "the previous polygon";
    EXPECT_EQ(Strokes(doc, "rgb(0%,75%,100%)", &vertices), 1) << "the preview";
    // sp4 twice over 4 open points: 5, then 7 points.
    EXPECT_EQ(vertices, (std::vector<int>{4, 6, 7}));
    // The previous polygon's white dots and the polygon's blue ones.
    int whiteDots = 0, blueDots = 0;
    // Dots are filled paths, which Strokes() does not see, so they are counted by their fill. A
    // stroked path has no fill set and matches neither colour.
    for (const SvgPath& p : doc.paths) {
        whiteDots += p.fill == QLatin1String("rgb(100%,100%,100%)");
        blueDots += p.fill == QLatin1String("rgb(10%,10%,100%)");
    }
    EXPECT_EQ(whiteDots, 5);
    EXPECT_EQ(blueDots, 4);

    // Markers on: each circle is one closed path, and the polygon is still
    // one path.
    view.State().m_bShowMarkers = true;
    // With the previous polygon and the preview gone, the strokes counted below come from the
    // polygon and its markers. The polygon's own count is taken without the vector, so `circles`
    // receives circles alone: 1 + 2 + 1 for the four points of kOpen.
    view.Model().m_nPrevPoints = 0;
    SetPreview(view, session.sides, kPreviewNone, 1);
    Export(Path("markers.svg"));
    doc = ParseSvg(ReadAll(Path("markers.svg")));
    ASSERT_TRUE(doc.ok) << doc.error.toStdString();
    std::vector<int> circles;
    EXPECT_EQ(Strokes(doc, "rgb(50%,100%,50%)"), 1);
    EXPECT_EQ(Strokes(doc, "rgb(100%,100%,10%)", &circles), 1) << "the first point's circle";
    EXPECT_EQ(Strokes(doc, "rgb(100%,10%,10%)", &circles), 2) << "the two inner points' circles";
    EXPECT_EQ(Strokes(doc, "rgb(10%,10%,100%)", &circles), 1) << "the last point's circle";
    // The columns cx - 3 .. cx + 3: the lower half's seven points, the upper
    // half's five between its ends, and the right end again to close it.
    EXPECT_EQ(circles, (std::vector<int>{13, 13, 13, 13}));
}
#endif

TEST_F(ExportTest, AnExportOfPointsFarBeyondThePageGivesCairoOnlyThePage) {
    // A closed polygon of points near +-2.1e9 zoomed 4096 times about
    // (0, 0): some 8.6e12 pixels off the page, two edges across it. Every
    // coordinate of the drawing stays within the page and its margin, so the
    // export costs what the points and the page cost.
    Resize(160, 120);
    std::vector<CurvePoint> pts;
    const double far = 2.1e9;
    // Both signs change with i, on cycles of 2 and 3, so the polygon jumps between far corners:
    // (-far, -far), then (far - 1, far + 1), then (-far - 2, far + 2). The shift by i keeps the
    // points distinct.
    for (int i = 0; i < 200; ++i)
        pts.push_back({(i % 2 ? far : -far) - i, (i % 3 ? far : -far) + i, false});
    for (const CurvePoint p :
         {CurvePoint{-far, 40.0 / 4096, false}, CurvePoint{far, 40.0 / 4096, false},
          CurvePoint{80.0 / 4096, far, false}, CurvePoint{80.0 / 4096, -far, false}})
        pts.push_back(p);
    pts.push_back(pts.front());
    Polygon(view, pts);
    view.State().m_bShowGrid = true;
    view.SetViewMap(ZoomedAbout(ViewMap{}, 4096, 0, 0));
    Export(Path("far.svg"));
    const std::string svg = ReadAll(Path("far.svg"));
    // Stays 0 if no path is found, which would satisfy the bound below. The last check, for the
    // polygon's green stroke, is what rules out an export that drew nothing.
    double largest = 0;
    for (std::size_t at = svg.find(" d=\""); at != std::string::npos;
         at = svg.find(" d=\"", at + 1)) {
        // The search text starts with a space so that id=" does not match. It is four characters
        // long, so the path data begins at at + 4: with `at` 100 and `end` 130 the 26 characters
        // 104 .. 129 are taken.
        const std::size_t end = svg.find('"', at + 4);
        std::istringstream words(svg.substr(at + 4, end - at - 4));
        for (std::string w; words >> w;) {
            if (w == "M" || w == "L" || w == "C" || w == "Z")
                continue;
            // Any word that is neither one of the four commands nor a number makes stod throw,
            // which fails the test instead of letting a coordinate go unchecked. The absolute
            // value brings points left of or above the page under the same bound.
            largest = std::max(largest, std::abs(std::stod(w)));
        }
    }
    EXPECT_LE(largest, 160.0 + 8.0);
    // The edges across the page are there, in the polygon's green.
    EXPECT_NE(svg.find("stroke:rgb(50%,100%,50%)"), std::string::npos);
}
