// SPDX-License-Identifier: MIT
// The PNG writer's output decoded again: the header, the pixels in their
// order, and the file written or, on failure, not left behind.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "render/offscreen/PngWriter.h"

namespace {

std::uint32_t U32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

RgbaImage Sample() {
    RgbaImage img;
    img.width = 3;
    img.height = 2;
    for (int i = 0; i < 24; ++i)
        img.pixels.push_back(static_cast<std::uint8_t>(i * 11));
    return img;
}

// Seeded noise: nothing for deflate to squeeze, so the data runs over more
// than one IDAT chunk, and an odd width that no row padding can hide in.
RgbaImage Noise(int width, int height) {
    RgbaImage img;
    img.width = width;
    img.height = height;
    std::mt19937 gen(7);
    img.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    for (std::uint8_t& b : img.pixels)
        b = static_cast<std::uint8_t>(gen() & 0xFF);
    return img;
}

// The file's pixels as 8-bit RGBA, top row first; empty when libpng cannot
// read it (a bad signature, chunk or CRC) or it is not 8-bit RGBA.
std::vector<std::uint8_t> Decode(const std::vector<std::uint8_t>& file, int width, int height) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, file.data(), file.size()))
        return {};
    if (png.format != PNG_FORMAT_RGBA || png.width != static_cast<png_uint_32>(width) ||
        png.height != static_cast<png_uint_32>(height)) {
        png_image_free(&png);
        return {};
    }
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr))
        return {};
    return pixels;
}

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PngWriter, EncodesHeaderAndRowsThatDecodeBack) {
    RgbaImage clear; // colour under zero alpha must survive: no premultiplying
    clear.width = 1;
    clear.height = 1;
    clear.pixels = {200, 100, 50, 0};
    const struct {
        const char* name;
        RgbaImage image;
    } cases[] = {
        {"3 x 2 ramp", Sample()}, {"1 x 1 clear", clear}, {"67 x 41 noise", Noise(67, 41)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> png = EncodePng(c.image);
        ASSERT_GE(png.size(), 33u);
        const std::uint8_t sig[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        EXPECT_TRUE(std::equal(sig, sig + 8, png.begin()));
        // IHDR first: width, height, depth 8, RGBA, deflate, filter 0, no interlace.
        EXPECT_EQ(U32(&png[8]), 13u);
        EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
        EXPECT_EQ(U32(&png[16]), static_cast<std::uint32_t>(c.image.width));
        EXPECT_EQ(U32(&png[20]), static_cast<std::uint32_t>(c.image.height));
        EXPECT_EQ(std::vector<std::uint8_t>(png.begin() + 24, png.begin() + 29),
                  (std::vector<std::uint8_t>{8, 6, 0, 0, 0}));
        EXPECT_EQ(Decode(png, c.image.width, c.image.height), c.image.pixels);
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

class PngFile : public ::testing::Test {
  protected:
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("quorv_png_" + std::to_string(::getpid()));
};

TEST_F(PngFile, WritesTheFileAndReportsFailure) {
    const auto path = dir / "out.png";
    ASSERT_TRUE(WritePng(Sample(), path.string()));
    EXPECT_EQ(ReadFile(path), EncodePng(Sample()));
    EXPECT_FALSE(WritePng(Sample(), (dir / "missing" / "out.png").string()));
    EXPECT_FALSE(WritePng(RgbaImage{}, (dir / "empty.png").string()));
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.png"));
    // A refused image leaves a file already there as it was.
    EXPECT_FALSE(WritePng(RgbaImage{}, path.string()));
    EXPECT_EQ(ReadFile(path), EncodePng(Sample()));
}

// A write cut short by the file size limit fails and removes what it wrote.
TEST_F(PngFile, WriteCutShortLeavesNoFile) {
    const auto path = dir / "big.png";
    const RgbaImage noise = Noise(67, 41); // some 11 KB of PNG
    ASSERT_GT(EncodePng(noise).size(), 8192u);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit r{};
        ::getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = 4096;
        if (::setrlimit(RLIMIT_FSIZE, &r) != 0)
            ::_exit(3);
        ::_exit(WritePng(noise, path.string()) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write reported success; 3: no limit set";
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
