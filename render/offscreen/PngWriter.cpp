// SPDX-License-Identifier: MIT
// PNG encoding through libpng's simplified write API: 8-bit RGBA rows, top
// row first, as RgbaImage holds them.
#include "render/offscreen/PngWriter.h"

#include <png.h>

namespace {

// A png_image describing `image`, or false for one without pixels, with a
// pixel buffer of the wrong size or too big to encode in one go.
bool Describe(const RgbaImage& image, png_image& png) {
    if (image.width < 1 || image.height < 1)
        return false;
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    if (image.pixels.size() != row * static_cast<std::size_t>(image.height))
        return false;
    // Keeps the encoder's buffer (the pixels plus deflate's worst case) well
    // within what one allocation and one png_int_32 row stride can take.
    if (row * static_cast<std::size_t>(image.height) > (std::size_t{1} << 30))
        return false;
    png = png_image{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    return true;
}

} // namespace

std::vector<std::uint8_t> EncodePng(const RgbaImage& image) {
    png_image png;
    if (!Describe(image, png))
        return {};
    // The worst case for the whole file, so that one pass always fits.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
    std::vector<std::uint8_t> out(size);
    // Row stride 0: rows packed, the first one at the top of the picture.
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, nullptr))
        return {};
    out.resize(size);
    return out;
}

bool WritePng(const RgbaImage& image, const std::string& path) {
    png_image png;
    if (!Describe(image, png))
        return false;
    // libpng removes the file again when the write or the close fails.
    return png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) != 0;
}
