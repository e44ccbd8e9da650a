// SPDX-License-Identifier: MIT
// The words the point commands report a failure in, shared by the window's
// message boxes and the Python module's exceptions.
#pragma once

#include <string>

#include "io/PointFile.h"

// Saving a polygon without points.
inline constexpr const char* kNoPointsToSave = "no points to add";

// "cannot read file: PATH", a line break and the reason.
std::string ReadFailureMessage(const std::string& path, const std::string& reason);
// "cannot write file: PATH", a line break and the reason.
std::string WriteFailureMessage(const std::string& path, const std::string& reason);

// Why a point file that was read whole was not taken; empty for Done.
const char* ParseFailureMessage(ParseStatus status) noexcept;
