// SPDX-License-Identifier: MIT
// The export: the scene drawn by the cairo back-end onto a PDF, SVG or image
// surface whose bytes go through the safe save, or the polygon as exact CSV.
#include "render/SceneExport.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "io/ExactCsv.h"
#include "io/FileAccess.h"
#include "render/CairoGl.h"
#include "render/GlApi.h"
#include "render/Preview.h"
#include "render/RendererFactory.h"
#include "render/Scene.h"
#include "render/SceneInput.h"
#include "render/offscreen/OffscreenGl.h"
#include "render/offscreen/PngWriter.h"

namespace {

// Carries cairo's output into the save's sink; remembers a refused write so
// that cairo's own failures can be told apart from the file's.
struct StreamTarget {
    ByteSink* sink = nullptr;
    bool sinkFailed = false;
    // Cairo's first failure in words; it stays empty when the sink refused, so that ExportView
    // then falls back to the save's own reason.
    std::string cairoError;
};

// Cairo calls this with each piece of output. After one refused piece the later ones are turned
// away without touching the sink, so the output can't go on with a gap in it.
cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length) {
    auto* target = static_cast<StreamTarget*>(closure);
    if (target->sinkFailed || !target->sink->Write(reinterpret_cast<const char*>(data), length)) {
        target->sinkFailed = true;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

// False, with cairo's reason kept unless the sink refused, when cairo failed.
bool Succeeded(cairo_status_t status, StreamTarget& target) {
    if (status == CAIRO_STATUS_SUCCESS)
        return true;
    // The first reason is kept, as a later status may only echo it. After a refused write cairo
    // reports just a write error, which says less than the save's reason.
    if (!target.sinkFailed && target.cairoError.empty())
        target.cairoError = cairo_status_to_string(status);
    return false;
}

void DrawView(cairo_surface_t* surface, const SceneInput& view, double scale) {
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    CairoGl gl(cr, PixelToGl{view.State().m_halfWidth, view.State().m_halfHeight});
    DrawScene(gl, view);
    cairo_destroy(cr);
}

bool ProduceVector(ExportFormat format, const SceneInput& view, double width, double height,
                   StreamTarget& target) {
    cairo_surface_t* surface =
        format == ExportFormat::Pdf
            ? cairo_pdf_surface_create_for_stream(WriteToSink, &target, width, height)
            : cairo_svg_surface_create_for_stream(WriteToSink, &target, width, height);
    bool ok = Succeeded(cairo_surface_status(surface), target);
    if (ok) {
        if (format == ExportFormat::Svg) {
            // Sizes in points: one canvas unit is one point, as in the PDF.
            cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PT);
        }
        DrawView(surface, view, 1.0);
        cairo_surface_finish(surface);
        ok = Succeeded(cairo_surface_status(surface), target);
    }
    cairo_surface_destroy(surface);
    return ok;
}

// The canvas's own picture: the scene drawn by OpenGL in a windowless
// context, through the batched back-end, as the canvas draws it. Nothing
// when no such context can be had.
std::optional<RgbaImage> CanvasPicture(const SceneInput& view, int width, int height) {
    std::unique_ptr<OffscreenGl> context;
    if (!OffscreenGl::Create(context).ok || !context->Bind(width, height))
        return std::nullopt;
    const std::unique_ptr<GlApi> gl = MakeRenderer(RendererKind::Batched);
    gl->LoadIdentity();
    gl->Viewport(0, 0, width, height);
    DrawScene(*gl, view);
    RgbaImage image = context->Read();
    context->Release();
    return image;
}

bool ProducePng(const SceneInput& view, int width, int height, int scale, StreamTarget& target) {
    // At one pixel per unit the PNG is what the canvas shows, pixel for
    // pixel; cairo's smoothed figure is for the larger scales, and stands
    // in where OpenGL cannot be had.
    if (scale == 1) {
        if (const std::optional<RgbaImage> picture = CanvasPicture(view, width, height)) {
            const std::vector<std::uint8_t> bytes = EncodePng(*picture);
            if (bytes.empty()) {
                target.cairoError = "the picture cannot be encoded";
                return false;
            }
            return WriteToSink(&target, bytes.data(), static_cast<unsigned>(bytes.size())) ==
                   CAIRO_STATUS_SUCCESS;
        }
    }
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width * scale, height * scale);
    bool ok = Succeeded(cairo_surface_status(surface), target);
    if (ok) {
        DrawView(surface, view, scale);
        cairo_surface_flush(surface);
        ok = Succeeded(cairo_surface_write_to_png_stream(surface, WriteToSink, &target), target);
    }
    cairo_surface_destroy(surface);
    return ok;
}

std::string CannotWrite(const std::string& path, const std::string& reason) {
    return "cannot write file: " + path + "\n" + reason;
}

Outcome SaveCsv(const std::string& path, const CurvePoint* points, int count) {
    const Outcome saved =
        SaveFileSafely(path, [&](ByteSink& sink) { return WriteExactCsv(points, count, sink); });
    return saved.ok ? saved : Outcome::Failure(CannotWrite(path, saved.reason));
}

} // namespace

std::optional<ExportFormat> ExportFormatOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot in a directory name is no extension: in "out.v2/curve" the last dot is at 3 and the
    // last slash at 6, so there is no format.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::nullopt;
    std::string ext = path.substr(dot + 1);
    // tolower is undefined for negative values other than EOF, hence the unsigned char for bytes
    // above 127.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == "pdf")
        return ExportFormat::Pdf;
    if (ext == "svg")
        return ExportFormat::Svg;
    if (ext == "png")
        return ExportFormat::Png;
    if (ext == "csv")
        return ExportFormat::Csv;
    return std::nullopt;
}

bool IsPngScale(int scale) {
    return std::find(std::begin(kPngScales), std::end(kPngScales), scale) != std::end(kPngScales);
}

// The path must contain a dot, or the second substr throws; ExportView calls this only after
// ExportFormatOf has found one.
std::string PreviewCsvPath(const std::string& csvPath) {
    const std::size_t dot = csvPath.find_last_of('.');
    return csvPath.substr(0, dot) + ".preview" + csvPath.substr(dot);
}

ExportResult ExportView(const SceneInput& view, const std::string& path,
                        const ExportOptions& options) {
    ExportResult result;
    const std::optional<ExportFormat> format = ExportFormatOf(path);
    if (!format) {
        result.outcome = Outcome::Failure("cannot export: " + path +
                                          "\nunknown file type; the name must end in .pdf, "
                                          ".svg, .png or .csv");
        return result;
    }
    if (*format == ExportFormat::Csv) {
        // The preview as the canvas shows it: none when it is off or the
        // scheme refuses the polygon.
        const SideViewFrame views = ComputeSideViews(view);
        result.outcome = SaveCsv(path, view.Model().m_points.get(), view.Model().m_nPoints);
        if (!result.outcome.ok)
            return result;
        result.written.push_back(path);
        if (options.previewCsv && views.points != nullptr) {
            const std::string second = PreviewCsvPath(path);
            result.outcome = SaveCsv(second, views.points, views.count);
            if (result.outcome.ok)
                result.written.push_back(second);
        }
        return result;
    }
    if (*format == ExportFormat::Png && !IsPngScale(options.pngScale)) {
        result.outcome = Outcome::Failure("cannot export: " + path +
                                          "\nthe PNG scale must be 1, 2 or 4 pixels per unit");
        return result;
    }

    // The canvas's client size, as OnSize set the half-sizes from it.
    const int width = static_cast<int>(std::lround(2.0 * view.State().m_halfWidth));
    const int height = static_cast<int>(std::lround(2.0 * view.State().m_halfHeight));
    if (width < 1 || height < 1) {
        result.outcome =
            Outcome::Failure("cannot export: " + path + "\nthe canvas has no area to draw");
        return result;
    }
    std::string cairoError;
    const Outcome saved = SaveFileSafely(path, [&](ByteSink& sink) {
        StreamTarget target;
        target.sink = &sink;
        const bool ok = *format == ExportFormat::Png
                            ? ProducePng(view, width, height, options.pngScale, target)
                            : ProduceVector(*format, view, width, height, target);
        cairoError = target.cairoError;
        return ok;
    });
    if (!saved.ok) {
        // A failure of cairo's own is told in its words, not as the save's
        // generic input/output error.
        result.outcome =
            Outcome::Failure(CannotWrite(path, cairoError.empty() ? saved.reason : cairoError));
        return result;
    }
    result.written.push_back(path);
    return result;
}
