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

// Field by field, bit for bit (the records have padding).
bool SameTooth(const CombTooth& a, const CombTooth& b) {
    const auto same = [](auto u, auto v) { return std::memcmp(&u, &v, sizeof u) == 0; };
    return same(a.x, b.x) && same(a.y, b.y) && same(a.tipX, b.tipX) && same(a.tipY, b.tipY) &&
           same(a.markX, b.markX) && same(a.markY, b.markY) && a.line == b.line &&
           a.inflection == b.inflection;
}

bool SameTeeth(const std::vector<CombTooth>& a, const std::vector<CombTooth>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!SameTooth(a[i], b[i]))
            return false;
    return true;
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
    CombOptions options;
    long long teethSeen = 0, marks = 0, hidden = 0;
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
        // The options as the view sets them, now and then changed: a
        // fitted or a kept scale, a stride given or found from a spacing,
        // teeth cut or not.
        if (roll(rng) < 10) {
            options.scale = roll(rng) < 40 ? 0.0 : std::ldexp(1.0, roll(rng) % 12);
            options.stride = 1 + roll(rng) % 5;
            options.spacing = roll(rng) < 30 ? 0.0 : 0.25 * (roll(rng) % 40);
            options.longest = roll(rng) < 50 ? 0.0 : 10.0 + roll(rng);
        }
        std::vector<CombTooth> want(p.size() + 1), got(p.size() + 1);
        double wantScale = -1.0, gotScale = -2.0;
        int wantStride = -1, gotStride = -2;
        const int size = static_cast<int>(p.size());
        want.resize(static_cast<std::size_t>(
            BuildComb(p.data(), size, want.data(), &wantScale, options, &wantStride)));
        got.resize(static_cast<std::size_t>(
            builder.Build(p.data(), size, got.data(), &gotScale, options, &gotStride)));
        ASSERT_TRUE(SameTeeth(got, want)) << "edit " << k << ", " << got.size() << " and "
                                          << want.size() << " teeth, " << size << " points";
        ASSERT_EQ(std::memcmp(&gotScale, &wantScale, sizeof gotScale), 0) << "edit " << k;
        ASSERT_EQ(gotStride, wantStride) << "edit " << k;
        for (const CombTooth& t : want) {
            marks += t.inflection;
            hidden += !t.line;
        }
        teethSeen += static_cast<long long>(want.size());
    }
    EXPECT_GT(teethSeen, 100000);
    EXPECT_GT(marks, 1000);  // inflections were met
    EXPECT_GT(hidden, 1000); // and teeth the stride leaves out
}

// The options one at a time on an S-shaped polygon (it turns left, then
// right): a kept scale, a stride, the cut, the inflection mark, and the
// stride found from a spacing.
TEST(CurvatureComb, OptionsScaleStrideCutAndInflections) {
    // Left turns at 1 and 2 (the second sharper), right turns at 3 and 4.
    const std::vector<CurvePoint> p = {Pt(0, 0),     Pt(100, 0),   Pt(180, 30),
                                       Pt(220, 100), Pt(300, 140), Pt(400, 150)};
    std::vector<CombTooth> fit(p.size()), t(p.size());
    double fitScale = 0.0;
    ASSERT_EQ(BuildComb(p.data(), 6, fit.data(), &fitScale), 4);
    const auto build = [&](const CombOptions& o, int* stride = nullptr) {
        double scale = 0.0;
        const int n = BuildComb(p.data(), 6, t.data(), &scale, o, stride);
        EXPECT_EQ(n, 4);
        return scale;
    };
    // Fitted: every vertex has its line, the tooth; vertex 3 is the
    // inflection, its line the mark across the polygon.
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(fit[k].line) << k;
        EXPECT_EQ(fit[k].inflection, k == 2) << k;
    }
    EXPECT_NEAR(std::hypot(fit[2].LineX1() - fit[2].LineX0(), fit[2].LineY1() - fit[2].LineY0()),
                2 * kCombMarkHalf, 1e-6);
    EXPECT_EQ(Side(100 - 0, 0, fit[0]), Side(400 - 300, 10, fit[3]) * -1);
    // A kept scale twice the fitted one: teeth twice as long.
    CombOptions o;
    o.scale = 2 * fitScale;
    EXPECT_EQ(build(o), 2 * fitScale);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(Length(t[k]), 2 * Length(fit[k]), 1e-9) << k;
    // Cut at 50 pixels: the longest (80) is cut, the shorter ones stay.
    o.longest = 50.0;
    build(o);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(Length(t[k]), std::min(50.0, 2 * Length(fit[k])), 1e-9) << k;
    // A stride of 2: the lines of vertices 2 and 4, and the mark at 3.
    o = {};
    o.stride = 2;
    build(o);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(t[k].line, k != 0) << k; // vertex k + 1
    // From a spacing: 5 edges of about 440 pixels; 100 pixels a tooth needs
    // a stride of at least 1.1, the next power of two 2; 300, 4.
    int stride = 0;
    o = {};
    o.spacing = 100.0;
    build(o, &stride);
    EXPECT_EQ(stride, 2);
    o.spacing = 300.0;
    build(o, &stride);
    EXPECT_EQ(stride, 4);
    o.spacing = 50.0;
    build(o, &stride);
    EXPECT_EQ(stride, 1);
}

} // namespace
