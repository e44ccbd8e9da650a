// SPDX-License-Identifier: MIT
// The export's file dialog: the name (whose extension picks the format),
// the PNG's pixels per unit and whether a CSV export writes the preview too.
#pragma once

#include <optional>
#include <string>

#include "render/SceneExport.h"

class QWidget;

struct ExportChoice {
    std::string path; // the bytes the file system uses
    ExportOptions options;
};

// Shows the dialog over `owner`; nothing when it was cancelled. The choices
// of scale and preview are kept for the next export of this run.
std::optional<ExportChoice> AskExportChoice(QWidget& owner);
