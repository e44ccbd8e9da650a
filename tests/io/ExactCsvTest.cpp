// SPDX-License-Identifier: MIT
// Exact CSV: the text is "%.17g" of every coordinate in the C locale, reading
// it back gives the same bits, and what is not such a file is refused with
// the line that is wrong.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "io/ExactCsv.h"

namespace {

std::uint64_t Bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

// Doubles that short decimals do not hold, the ends of the range, both zeros.
const std::vector<double> kAwkward = {
    0.1,
    1.0 / 3.0,
    -2.0 / 7.0,
    0.0,
    -0.0,
    DBL_MIN,
    DBL_TRUE_MIN,
    DBL_MAX,
    -DBL_MAX,
    1e300,
    123456789.123456789,
    9007199254740993.0,
    2.5,
    -1e-310,
    1e22,
    499.99999999999994,
};

std::vector<CurvePoint> AwkwardPolygon() {
    std::vector<CurvePoint> pts;
    for (std::size_t i = 0; i < kAwkward.size(); ++i)
        pts.push_back({kAwkward[i], kAwkward[kAwkward.size() - 1 - i], i % 3 == 0});
    return pts;
}

void ExpectSameBits(const std::vector<CurvePoint>& got, const std::vector<CurvePoint>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(Bits(got[i].x), Bits(want[i].x)) << "point " << i << " x";
        EXPECT_EQ(Bits(got[i].y), Bits(want[i].y)) << "point " << i << " y";
        EXPECT_EQ(got[i].bStatic, want[i].bStatic) << "point " << i;
    }
}

TEST(ExactCsv, TextIsPrintfsSeventeenDigitsUnderTheHeader) {
    const std::vector<CurvePoint> pts = AwkwardPolygon();
    std::string want = "x,y,static\n";
    char line[128];
    for (const CurvePoint& p : pts) {
        std::snprintf(line, sizeof line, "%.17g,%.17g,%d\n", p.x, p.y, p.bStatic ? 1 : 0);
        want += line;
    }
    EXPECT_EQ(ExactCsvText(pts.data(), static_cast<int>(pts.size())), want);
    EXPECT_EQ(ExactCsvText(nullptr, 0), "x,y,static\n");
}

TEST(ExactCsv, RoundTripGivesTheSameBits) {
    std::vector<CurvePoint> pts = AwkwardPolygon();
    std::mt19937_64 rng(25);
    for (int i = 0; i < 5000; ++i) {
        // Any finite double: random bits, the NaNs and infinities left out.
        double x, y;
        do {
            x = std::bit_cast<double>(rng());
            y = std::bit_cast<double>(rng());
        } while (!std::isfinite(x) || !std::isfinite(y));
        pts.push_back({x, y, (rng() & 1) != 0});
    }
    // More than one write of the sink's buffer.
    const std::string text = ExactCsvText(pts.data(), static_cast<int>(pts.size()));
    ASSERT_GT(text.size(), 16384u * 3);
    const ParsedCsv back = ParseExactCsv(text);
    ASSERT_TRUE(back.ok) << back.reason;
    ExpectSameBits(back.points, pts);
}

TEST(ExactCsv, ReadsCrLfAndAMissingLastLineEnd) {
    const ParsedCsv back = ParseExactCsv("x,y,static\r\n1.5,-2,1\r\n0.10000000000000001,3,0");
    ASSERT_TRUE(back.ok) << back.reason;
    ExpectSameBits(back.points, {{1.5, -2, true}, {0.1, 3, false}});
}

TEST(ExactCsv, RefusesWhatIsNotSuchAFile) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "line 1: expected the header \"x,y,static\""},
        {"x;y;static\n1;2;0\n", "line 1: expected the header \"x,y,static\""},
        {"x,y,static\n1,2\n", "line 2: expected x,y,static"},
        {"x,y,static\n1,2,0\n\n3,4,0\n", "line 3: expected x,y,static"},
        {"x,y,static\n1,abc,0\n", "line 2: a coordinate is not a number"},
        {"x,y,static\n1,2 ,0\n", "line 2: a coordinate is not a number"},
        {"x,y,static\n,2,0\n", "line 2: a coordinate is not a number"},
        {"x,y,static\n1,2,yes\n", "line 2: the static flag is not 0 or 1"},
        {"x,y,static\n1,2,0,4\n", "line 2: the static flag is not 0 or 1"},
    };
    for (const auto& c : cases) {
        const ParsedCsv r = ParseExactCsv(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.reason, c.reason) << c.text;
        EXPECT_TRUE(r.points.empty()) << c.text;
    }
}

} // namespace
