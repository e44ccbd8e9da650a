// SPDX-License-Identifier: MIT
// The curvature comb's teeth: lengths, sides and the polygons that have none.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "render/CurvatureComb.h"
#include "support/ViewFixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<CombTooth> Comb(const std::vector<CurvePoint>& p) {
    std::vector<CombTooth> teeth(p.size() + 1);
    const int n = BuildComb(p.data(), static_cast<int>(p.size()), teeth.data());
    teeth.resize(static_cast<std::size_t>(n));
    return teeth;
}

double Length(const CombTooth& t) {
    return std::hypot(t.tipX - t.x, t.tipY - t.y);
}

// Which side of the direction (dx, dy) the tooth points to: +1, -1 or 0.
int Side(double dx, double dy, const CombTooth& t) {
    const double c = dx * (t.tipY - t.y) - dy * (t.tipX - t.x);
    return (c > 0) - (c < 0);
}

TEST(CurvatureComb, RegularClosedPolygonHasEqualTeethPointingInward) {
    const int m = 64;
    const double cx = 250.25, cy = 180.5, r = 120.0;
    std::vector<CurvePoint> p;
    for (int i = 0; i < m; ++i)
        p.push_back(Pt(cx + r * std::cos(2 * kPi * i / m), cy + r * std::sin(2 * kPi * i / m)));
    p.push_back(p.front());
    const std::vector<CombTooth> teeth = Comb(p);
    ASSERT_EQ(teeth.size(), 64u); // the closing copy counts once
    for (int i = 0; i < m; ++i) {
        const CombTooth& t = teeth[i];
        EXPECT_EQ(t.x, p[i].x) << i;
        EXPECT_EQ(t.y, p[i].y) << i;
        EXPECT_NEAR(Length(t), kCombLongestTooth, 1e-9) << i;
        // Along the radius, toward the centre.
        const double ux = (cx - t.x) / r, uy = (cy - t.y) / r;
        const double cosine = ((t.tipX - t.x) * ux + (t.tipY - t.y) * uy) / Length(t);
        EXPECT_NEAR(cosine, 1.0, 1e-12) << i;
    }
}

TEST(CurvatureComb, PolygonsWithoutComb) {
    struct Case {
        const char* name;
        std::vector<CurvePoint> p;
    };
    const Case cases[] = {
        {"empty", {}},
        {"one point", {Pt(5, 5)}},
        {"two points", {Pt(5, 5), Pt(50, 7)}},
        {"closed, two distinct points", {Pt(5, 5), Pt(50, 7), Pt(5, 5)}},
        {"horizontal line", {Pt(0, 10), Pt(10, 10), Pt(35, 10), Pt(36, 10)}},
        {"diagonal, uneven steps", {Pt(1, 2), Pt(4, 9), Pt(13, 30), Pt(13.75, 31.75)}},
        // Refined straight lines are straight only to within rounding.
        {"sp4 points of a slanted line",
         {Pt(0.75 * 1 + 0.25 * 7, 0.75 * 3 + 0.25 * 17),
          Pt(0.25 * 1 + 0.75 * 7, 0.25 * 3 + 0.75 * 17),
          Pt(0.75 * 7 + 0.25 * 13, 0.75 * 17 + 0.25 * 31)}},
        {"every vertex on a zero-length edge", {Pt(0, 0), Pt(10, 0), Pt(10, 0), Pt(10, 20)}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Comb(c.p).empty()) << c.name;
}

TEST(CurvatureComb, TeethChangeSidesWhereTheTurnChanges) {
    // Left turns along an arc, then right turns along the mirrored arc.
    std::vector<CurvePoint> p;
    for (int i = 0; i <= 8; ++i)
        p.push_back(Pt(100 + 50 * std::sin(kPi * i / 8), 100 - 50 * std::cos(kPi * i / 8)));
    for (int i = 1; i <= 8; ++i)
        p.push_back(Pt(100 - 50 * std::sin(kPi * i / 8), 200 - 50 * std::cos(kPi * i / 8)));
    const std::vector<CombTooth> teeth = Comb(p);
    ASSERT_EQ(teeth.size(), p.size() - 2);
    // Each tooth against its incoming edge: the first arc's teeth all on one
    // side, the second's on the other; the inflection vertex has none worth
    // the name.
    std::vector<int> sides;
    for (std::size_t t = 0; t < teeth.size(); ++t) {
        const CurvePoint& a = p[t];
        const CurvePoint& v = p[t + 1];
        sides.push_back(Side(v.x - a.x, v.y - a.y, teeth[t]));
    }
    for (int t = 0; t < 7; ++t)
        EXPECT_EQ(sides[t], sides[0]) << t;
    for (std::size_t t = 8; t < sides.size(); ++t)
        EXPECT_EQ(sides[t], -sides[0]) << t;
    EXPECT_NE(sides[0], 0);
    EXPECT_LT(Length(teeth[7]), 1e-6);
}

TEST(CurvatureComb, ZeroLengthEdgesLoseOnlyTheirTeeth) {
    // Vertices 1 and 2 share a zero-length edge; 3 and 4 keep their teeth,
    // scaled to the sharper of them.
    const std::vector<CurvePoint> p = {Pt(0, 0),   Pt(10, 0),  Pt(10, 0),
                                       Pt(20, 10), Pt(20, 30), Pt(0, 40)};
    const std::vector<CombTooth> teeth = Comb(p);
    ASSERT_EQ(teeth.size(), 2u);
    EXPECT_EQ(teeth[0].x, 20);
    EXPECT_EQ(teeth[0].y, 10);
    EXPECT_EQ(teeth[1].x, 20);
    EXPECT_EQ(teeth[1].y, 30);
    EXPECT_NEAR(std::max(Length(teeth[0]), Length(teeth[1])), kCombLongestTooth, 1e-12);
    // Curvature: turn over the mean edge length.
    const double k3 = (kPi / 4) / ((std::sqrt(200.0) + 20) / 2);
    const double k4 = (kPi / 2 - std::atan2(1, 2)) / ((20 + std::sqrt(500.0)) / 2);
    EXPECT_NEAR(Length(teeth[0]) / Length(teeth[1]), k3 / k4, 1e-12);
}

} // namespace

namespace {

bool SameTeeth(const std::vector<CombTooth>& a, const std::vector<CombTooth>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(CombTooth)) == 0);
}

// The builder that keeps what it found gives BuildComb's teeth and scale,
// bit for bit, through seeded edits: points moved, inserted and deleted
// anywhere (the ends included), the polygon closed and opened, repeated
// points (no tooth there), points without a position, and polygons
// replaced whole.
TEST(CurvatureComb, BuilderThatKeepsWhatItFoundGivesTheSameTeeth) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> roll(0, 99);
    std::uniform_real_distribution<double> coord(0.0, 400.0), step(-3.0, 3.0);
    CombBuilder builder;
    std::vector<CurvePoint> p;
    const auto fresh = [&] {
        p.clear();
        const int n = std::uniform_int_distribution<int>(0, 300)(rng);
        double x = coord(rng), y = coord(rng);
        for (int i = 0; i < n; ++i) {
            x += step(rng);
            y += step(rng);
            p.push_back(Pt(x, y));
        }
    };
    fresh();
    long long teethSeen = 0;
    for (int k = 0; k < 3000; ++k) {
        const int r = roll(rng);
        const int n = static_cast<int>(p.size());
        const auto at = [&](int size) { return std::uniform_int_distribution<int>(0, size)(rng); };
        if (r < 35 && n > 0)
            p[static_cast<std::size_t>(at(n - 1))] = Pt(coord(rng), coord(rng));
        else if (r < 55)
            p.insert(p.begin() + at(n), Pt(coord(rng), coord(rng)));
        else if (r < 70 && n > 0)
            p.erase(p.begin() + at(n - 1));
        else if (r < 78 && n > 0)
            p.push_back(p.front()); // closes it
        else if (r < 84 && n > 0)
            p.pop_back();
        else if (r < 90 && n > 1) {
            const int i = at(n - 2);
            p[static_cast<std::size_t>(i + 1)] = p[static_cast<std::size_t>(i)]; // a repeat
        } else if (r < 93 && n > 0)
            p[static_cast<std::size_t>(at(n - 1))] = Pt(std::nan(""), 10.0);
        else if (r < 95)
            fresh();
        // else: the same polygon again
        std::vector<CombTooth> want(p.size() + 1), got(p.size() + 1);
        double wantScale = -1.0, gotScale = -2.0;
        const int size = static_cast<int>(p.size());
        want.resize(static_cast<std::size_t>(BuildComb(p.data(), size, want.data(), &wantScale)));
        got.resize(static_cast<std::size_t>(builder.Build(p.data(), size, got.data(), &gotScale)));
        ASSERT_TRUE(SameTeeth(got, want)) << "edit " << k << ", " << got.size() << " and "
                                          << want.size() << " teeth, " << size << " points";
        ASSERT_EQ(std::memcmp(&gotScale, &wantScale, sizeof gotScale), 0) << "edit " << k;
        teethSeen += static_cast<long long>(want.size());
    }
    EXPECT_GT(teethSeen, 100000);
}

} // namespace
