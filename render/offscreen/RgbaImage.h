// SPDX-License-Identifier: MIT
// An 8-bit RGBA picture, top row first, as the canvas shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Rgba {
    std::uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height * 4 bytes, row 0 at the top

    Rgba At(int x, int y) const {
        const std::size_t o = (static_cast<std::size_t>(y) * width + x) * 4;
        return {pixels[o], pixels[o + 1], pixels[o + 2], pixels[o + 3]};
    }
};
