// SPDX-License-Identifier: MIT
// The PNG writer's output decoded again: chunk layout, CRCs and the pixels.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "render/offscreen/PngWriter.h"

namespace {

std::uint32_t U32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

struct Chunk {
    std::string type;
    std::vector<std::uint8_t> data;
};

// Splits a PNG into chunks, checking the signature and every CRC.
std::vector<Chunk> Chunks(const std::vector<std::uint8_t>& png) {
    std::vector<Chunk> out;
    const std::uint8_t sig[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(png.size() >= 8 && std::equal(sig, sig + 8, png.begin()));
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const std::uint32_t len = U32(&png[at]);
        EXPECT_LE(at + 12 + len, png.size());
        if (at + 12 + len > png.size())
            break;
        const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, &png[at + 4], len + 4));
        EXPECT_EQ(crc, U32(&png[at + 8 + len]));
        out.push_back(
            {std::string(png.begin() + at + 4, png.begin() + at + 8),
             std::vector<std::uint8_t>(png.begin() + at + 8, png.begin() + at + 8 + len)});
        at += 12 + len;
    }
    EXPECT_EQ(at, png.size());
    return out;
}

RgbaImage Sample() {
    RgbaImage img;
    img.width = 3;
    img.height = 2;
    for (int i = 0; i < 24; ++i)
        img.pixels.push_back(static_cast<std::uint8_t>(i * 11));
    return img;
}

TEST(PngWriter, EncodesHeaderAndRowsThatDecodeBack) {
    const RgbaImage img = Sample();
    const auto chunks = Chunks(EncodePng(img));
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    EXPECT_TRUE(chunks[2].data.empty());
    const std::vector<std::uint8_t> ihdr = {0, 0, 0, 3, 0, 0, 0, 2, 8, 6, 0, 0, 0};
    EXPECT_EQ(chunks[0].data, ihdr);

    std::vector<std::uint8_t> raw(2 * (1 + 12) + 1);
    uLongf rawSize = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &rawSize, chunks[1].data.data(), chunks[1].data.size()), Z_OK);
    ASSERT_EQ(rawSize, 26u);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(raw[y * 13], 0) << "filter of row " << y;
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(raw[y * 13 + 1 + k], img.pixels[y * 12 + k]) << "row " << y << " byte " << k;
    }
}

TEST(PngWriter, RefusesImagesWithoutMatchingPixels) {
    RgbaImage empty;
    EXPECT_TRUE(EncodePng(empty).empty());
    RgbaImage wrong = Sample();
    wrong.pixels.pop_back();
    EXPECT_TRUE(EncodePng(wrong).empty());
    wrong.pixels.clear();
    EXPECT_TRUE(EncodePng(wrong).empty());
}

TEST(PngWriter, WritesTheFileAndReportsFailure) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("quorv_png_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = (dir / "out.png").string();
    ASSERT_TRUE(WritePng(Sample(), path));
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, EncodePng(Sample()));
    EXPECT_FALSE(WritePng(Sample(), (dir / "missing" / "out.png").string()));
    EXPECT_FALSE(WritePng(RgbaImage{}, (dir / "empty.png").string()));
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.png"));
    std::filesystem::remove_all(dir);
}

} // namespace
