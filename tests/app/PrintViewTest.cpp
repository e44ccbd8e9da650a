// SPDX-License-Identifier: MIT
// The printout a system printer is given (PrintView), written by Qt's own
// PDF print engine through a QPrinter: it holds stroked and filled paths and
// no picture, it lies on the page where the layout puts it, and rasterised
// it matches the cairo PDF export of the same scene.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/PrintView.h"
#include "render/Preview.h"
#include "render/SceneExport.h"
#include "support/RunTool.h"
#include "support/ViewFixture.h"

namespace {

// The largest difference of one channel between two pixels.
int Difference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// A difference of a channel no eye sees.
constexpr int kFaint = 8;

const std::vector<CurvePoint> kOpen = {
    {20, 30, false}, {120, 20, false}, {140, 100, false}, {40, 90, false}};
const std::vector<CurvePoint> kClosed = {
    {30, 30, false}, {130, 25, true}, {110, 100, false}, {25.5, 95.25, false}, {30, 30, false}};

struct Scene {
    const char* name;
    std::function<void(EditorSession&)> make;
};

// Each layer the export draws, with markers, static points, fractions and
// lines leaving the page.
std::vector<Scene> Scenes() {
    return {
        {"a closed polygon with a static point and markers",
         [](EditorSession& s) { SetPolygon(s.view.Model(), kClosed); }},
        {"the grid and a polygon leaving the page",
         [](EditorSession& s) {
             s.view.State().m_bShowGrid = true;
             SetPolygon(s.view.Model(), {{50, 50, false}, {90, 60, true}, {400, -90, false}});
         }},
        {"the previous polygon",
         [](EditorSession& s) {
             s.view.State().m_bShowPrevious = true;
             std::vector<CurvePoint> previous = kOpen;
             for (CurvePoint& p : previous)
                 p.y += 10;
             SetPrevious(s.view.Model(), previous);
             SetPolygon(s.view.Model(), kClosed);
         }},
        {"the preview",
         [](EditorSession& s) {
             SetPolygon(s.view.Model(), kOpen);
             SetPreview(s.view, s.sides, SCHEME_SP4, 3);
         }},
        {"the comb",
         [](EditorSession& s) {
             SetPolygon(s.view.Model(), kClosed);
             SetComb(s.view, s.sides, true);
         }},
    };
}

class PrintViewTest : public ViewFixture {
  protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;
    std::string dir;

    void SetUp() override {
        std::string pattern = std::filesystem::temp_directory_path() / "quorv-print-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        view.State().m_halfWidth = kWidth * 0.5f;
        view.State().m_halfHeight = kHeight * 0.5f;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }

    // The scene printed by PrintView onto a QPrinter writing PDF with Qt's
    // engine: a page of `page` points with `margins` points about its
    // printable area.
    void Print(const std::string& path, QSizeF page, QMarginsF margins) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(path));
        ASSERT_TRUE(
            printer.setPageLayout(QPageLayout(QPageSize(page, QPageSize::Point),
                                              QPageLayout::Portrait, margins, QPageLayout::Point)));
        ASSERT_TRUE(PrintView(printer, session.Scene()));
    }
    // The PDF's first page as a picture, `dpi` pixels per inch.
    QImage Raster(const std::string& pdf, double dpi) {
        const std::string stem = pdf + ".raster";
        std::string out;
        EXPECT_EQ(RunTool("pdftoppm -r " + std::to_string(dpi) + " -png -singlefile '" + pdf +
                              "' '" + stem + "'",
                          &out),
                  0)
            << out;
        return QImage(QString::fromStdString(stem + ".png")).convertToFormat(QImage::Format_RGB32);
    }
    // The PDF's objects and page content uncompressed, as text.
    std::string Uncompressed(const std::string& pdf) {
        const std::string plain = pdf + ".qdf";
        std::string out;
        // qpdf's status 3 is a warning, the file still written.
        const int status =
            RunTool("qpdf --qdf --object-streams=disable '" + pdf + "' '" + plain + "'", &out);
        EXPECT_TRUE(status == 0 || status == 3) << out;
        QFile file(QString::fromStdString(plain));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << plain;
        return file.readAll().toStdString();
    }
    void ResetScene() {
        view.State().m_bShowGrid = false;
        view.State().m_bShowPrevious = false;
        view.State().m_bShowMarkers = true;
        ws.m_nPrevPoints = 0;
        SetPreview(view, session.sides, kPreviewNone, 1);
        SetComb(view, session.sides, false);
    }
};

} // namespace

TEST_F(PrintViewTest, ThePrintoutIsTheExportsVectorDrawing) {
    for (const Scene& scene : Scenes()) {
        SCOPED_TRACE(scene.name);
        ResetScene();
        scene.make(session);
        const ExportResult exported = ExportView(session.Scene(), Path("export.pdf"));
        ASSERT_TRUE(exported.outcome.ok) << exported.outcome.reason;
        // A page of the canvas's size without margins: one point per unit,
        // as the export's page.
        Print(Path("print.pdf"), QSizeF(kWidth, kHeight), QMarginsF());

        // Paths stroked and filled, and no picture of any kind.
        const std::string content = Uncompressed(Path("print.pdf"));
        const auto count = [&](const char* pattern) {
            const QString text = QString::fromStdString(content);
            return text.count(QRegularExpression(QString::fromLatin1(pattern)));
        };
        EXPECT_EQ(count(R"(/Subtype\s*/Image)"), 0) << "an image object";
        EXPECT_EQ(count(R"(\bDo\n)"), 0) << "an object drawn";
        EXPECT_EQ(count(R"((^|\s)BI\s)"), 0) << "an inline image";
        EXPECT_GE(count(R"(\bl\n)"), 10) << "line pieces";
        EXPECT_GE(count(R"(\bS\n)"), 5) << "strokes";
        EXPECT_GE(count(R"(\bf\n)"), 2) << "fills (the background, the marker squares)";

        const QImage ours = Raster(Path("print.pdf"), 72);
        const QImage cairo = Raster(Path("export.pdf"), 72);
        ASSERT_EQ(ours.size(), QSize(kWidth, kHeight));
        ASSERT_EQ(cairo.size(), QSize(kWidth, kHeight));
        // The two differ only in how finely each writes the coordinates
        // (cairo to about a thousandth of a unit), and so in the shares of a
        // few edge pixels.
        int worst = 0, differing = 0, inked = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int d = Difference(ours.pixel(x, y), cairo.pixel(x, y));
                worst = std::max(worst, d);
                differing += d > kFaint;
                inked += qGray(cairo.pixel(x, y)) > 40;
            }
        EXPECT_LE(worst, 32) << "the largest difference of a channel from the export's";
        EXPECT_LE(differing, 20) << "pixels that differ visibly from the export's";
        EXPECT_GT(inked, 150) << "the scene drew too little to compare";
    }
}

TEST_F(PrintViewTest, TheDrawingIsFittedToThePrintableAreaAtItsTopLeft) {
    // A page taller than the canvas's shape: the drawing fills the printable
    // width at two points per unit, from the top margin; the paper below and
    // about it stays white, where a line leaving the canvas goes on.
    std::vector<CurvePoint> points = kClosed;
    points.push_back({80, 400, false});
    SetPolygon(ws, points);
    view.State().m_bShowGrid = true;
    const ExportResult exported = ExportView(session.Scene(), Path("export.pdf"));
    ASSERT_TRUE(exported.outcome.ok) << exported.outcome.reason;
    const double margin = 10;
    Print(Path("print.pdf"), QSizeF(2 * kWidth + 2 * margin, 2 * kHeight + 2 * margin + 100),
          QMarginsF(margin, margin, margin, margin));

    // At 36 dpi one pixel is two points: one canvas unit.
    const QImage page = Raster(Path("print.pdf"), 36);
    ASSERT_EQ(page.size(), QSize(kWidth + 10, kHeight + 10 + 50));
    const QImage cairo = Raster(Path("export.pdf"), 72);
    ASSERT_EQ(cairo.size(), QSize(kWidth, kHeight));
    const int offset = static_cast<int>(margin / 2);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const int cx = x - offset, cy = y - offset;
            const bool onCanvas = cx >= 0 && cx < kWidth && cy >= 0 && cy < kHeight;
            // The canvas's edge pixels may be shared with the white paper by
            // the fraction of a point the printer's device pixels round off.
            const bool edge = cx == -1 || cx == 0 || cx == kWidth - 1 || cx == kWidth || cy == -1 ||
                              cy == 0 || cy == kHeight - 1 || cy == kHeight;
            if (edge)
                continue;
            const QRgb expected = onCanvas ? cairo.pixel(cx, cy) : qRgb(255, 255, 255);
            const int d = Difference(page.pixel(x, y), expected);
            if (d > 32) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") of the page differs by " << d
                              << (onCanvas ? " from the export's" : " from the white paper");
                return;
            }
        }
}

int main(int argc, char** argv) {
    // Printing to a file needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
