// SPDX-License-Identifier: MIT
// Writes an RGBA image as a PNG file (8-bit RGBA, no interlace).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/offscreen/RgbaImage.h"

// The whole PNG file as bytes; empty for an image without pixels or with a
// pixel buffer of the wrong size.
std::vector<std::uint8_t> EncodePng(const RgbaImage& image);

// Writes EncodePng's bytes to `path`. False when the image cannot be encoded
// (`path` is not touched then) or when opening, writing or closing the file
// fails; a file opened but not finished is removed, so no partial PNG stays.
bool WritePng(const RgbaImage& image, const std::string& path);
