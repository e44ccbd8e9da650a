// SPDX-License-Identifier: MIT
// The export of what the canvas shows: a PDF or SVG drawing, a PNG picture
// or the exact coordinates as CSV, chosen by the file name's extension. An
// export reads the view and writes files; it changes nothing of the
// workspace, the log or the document.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editor/Outcome.h"

struct SceneInput;

enum class ExportFormat { Pdf, Svg, Png, Csv };

// The format a file name asks for, by its extension in any case (".pdf",
// ".svg", ".png", ".csv"); nothing for any other name.
std::optional<ExportFormat> ExportFormatOf(const std::string& path);

// The PNG's pixels per canvas unit that the export offers.
inline constexpr int kPngScales[] = {1, 2, 4};
inline constexpr int kDefaultPngScale = 2;
bool IsPngScale(int scale);

struct ExportOptions {
    int pngScale = kDefaultPngScale;
    // With a CSV, the preview (when one is shown) goes to a second file
    // beside it, named by PreviewCsvPath.
    bool previewCsv = true;
};

// "curve.csv" -> "curve.preview.csv": the extension kept last, so the
// second file opens where the first does.
std::string PreviewCsvPath(const std::string& csvPath);

struct ExportResult {
    Outcome outcome;                  // the first failure, in words for a message box
    std::vector<std::string> written; // the files written, in order
};

// Writes the view's scene (or its polygon, for a CSV) to `path`, each file
// through the safe save: written beside the target and renamed, synced,
// nothing left behind on failure. A failure's reason names the file.
ExportResult ExportView(const SceneInput& view, const std::string& path,
                        const ExportOptions& options = {});
