// SPDX-License-Identifier: MIT
// The polygon as exact CSV: one "x,y,static" row per point, every coordinate
// written with the 17 significant digits that read back to the same double.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editor/CurvePoint.h"
#include "io/PointFile.h"

// First line of every exact CSV file.
inline constexpr std::string_view kExactCsvHeader = "x,y,static";

// The header, then one "x,y,s" line per point (s is 1 for a static point,
// else 0), each line ended by LF. The numbers are written as "%.17g" writes
// them in the C locale, whatever locale the process runs in. False when the
// sink refused a write.
bool WriteExactCsv(const CurvePoint* points, int count, ByteSink& sink);

std::string ExactCsvText(const CurvePoint* points, int count);

struct ParsedCsv {
    bool ok = false;
    std::string reason; // what is wrong and on which line, when not ok
    std::vector<CurvePoint> points;
};

// Reads what WriteExactCsv writes (LF or CR LF line ends, an optional final
// line end): the header, then "x,y,s" lines with s 0 or 1.
ParsedCsv ParseExactCsv(std::string_view text);
