// SPDX-License-Identifier: MIT
// The damage of a retained frame as a few boxes: what merges, what stays
// apart, and that a line's boxes hold every pixel it may light.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "render/PartialRedraw.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

bool Holds(const PixelBox& outer, const PixelBox& inner) {
    return inner.x0 >= outer.x0 && inner.x1 <= outer.x1 && inner.y0 >= outer.y0 &&
           inner.y1 <= outer.y1;
}

bool Covered(const DamageRegion& d, int x, int y) {
    for (const PixelBox& b : d.Boxes())
        if (x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1)
            return true;
    return false;
}

TEST(DamageRegion, MergesWhatCostsLittleAndKeepsApartTheRest) {
    struct Case {
        const char* name;
        std::vector<PixelBox> added;
        std::vector<PixelBox> boxes;
    };
    const Case cases[] = {
        {"apart", {{0, 0, 9, 9}, {100, 100, 109, 109}}, {{0, 0, 9, 9}, {100, 100, 109, 109}}},
        {"inside", {{0, 0, 49, 49}, {10, 10, 19, 19}}, {{0, 0, 49, 49}}},
        {"overlapping", {{0, 0, 29, 29}, {3, 2, 32, 31}}, {{0, 0, 32, 31}}},
        // Small and close: their merge adds less than the slack.
        {"close", {{0, 0, 9, 9}, {12, 0, 21, 9}}, {{0, 0, 21, 9}}},
        // A third box bridges the two: all three become one.
        {"bridged", {{0, 0, 29, 29}, {40, 0, 69, 29}, {25, 0, 44, 29}}, {{0, 0, 69, 29}}},
        {"empty", {{5, 5, 4, 4}}, {}},
    };
    for (const Case& c : cases) {
        DamageRegion d;
        for (const PixelBox& b : c.added)
            d.Add(b);
        ASSERT_EQ(d.Boxes().size(), c.boxes.size()) << c.name;
        for (std::size_t k = 0; k < c.boxes.size(); ++k) {
            const PixelBox& got = d.Boxes()[k];
            EXPECT_TRUE(got.x0 == c.boxes[k].x0 && got.y0 == c.boxes[k].y0 &&
                        got.x1 == c.boxes[k].x1 && got.y1 == c.boxes[k].y1)
                << c.name << " box " << k;
        }
    }

    // Many scattered boxes: at most kMaxBoxes, each added box inside one.
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> at(0, 380), size(0, 12);
    DamageRegion d;
    std::vector<PixelBox> added;
    for (int k = 0; k < 60; ++k) {
        const int x = at(rng), y = at(rng) % 280;
        added.push_back({x, y, x + size(rng), y + size(rng)});
        d.Add(added.back());
        ASSERT_LE(d.Boxes().size(), static_cast<std::size_t>(DamageRegion::kMaxBoxes));
    }
    for (const PixelBox& b : added) {
        bool inside = false;
        for (const PixelBox& box : d.Boxes())
            inside = inside || Holds(box, b);
        EXPECT_TRUE(inside) << b.x0 << "," << b.y0;
    }
}

// Every pixel within two pixels of a line, on the canvas, lies in one of
// its boxes; a long slanted line damages far less than the square of its
// extent, one along an axis no more than SegmentBox's.
TEST(DamageRegion, LinesDamageTheStripAlongThem) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> x(-40.0, kWidth + 40.0), y(-40.0, kHeight + 40.0);
    for (int k = 0; k < 300; ++k) {
        const CurvePoint a{x(rng), y(rng), false}, b{x(rng), y(rng), false};
        DamageRegion d;
        d.AddLine(a, b, kWidth, kHeight);
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const int samples = static_cast<int>(length * 8) + 2;
        for (int s = 0; s <= samples; ++s) {
            const double t = static_cast<double>(s) / samples;
            const double px = a.x + (b.x - a.x) * t, py = a.y + (b.y - a.y) * t;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int cx = static_cast<int>(std::floor(px)) + dx;
                    const int cy = static_cast<int>(std::floor(py)) + dy;
                    if (cx < 0 || cy < 0 || cx >= kWidth || cy >= kHeight)
                        continue;
                    ASSERT_TRUE(Covered(d, cx, cy))
                        << "line " << k << " (" << a.x << "," << a.y << ")-(" << b.x << "," << b.y
                        << ") pixel " << cx << "," << cy;
                }
        }
    }
    DamageRegion slanted, level;
    slanted.AddLine({10.5, 10.5, false}, {210.5, 210.5, false}, kWidth, kHeight);
    EXPECT_LT(slanted.Area() * 4, 200LL * 200);
    level.AddLine({10.5, 50.5, false}, {210.5, 54.5, false}, kWidth, kHeight);
    EXPECT_LE(level.Area(),
              OnCanvas(SegmentBox({10.5, 50.5, false}, {210.5, 54.5, false}, kWidth, kHeight),
                       kWidth, kHeight)
                  .Area());
}

} // namespace
