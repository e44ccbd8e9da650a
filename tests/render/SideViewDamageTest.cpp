// SPDX-License-Identifier: MIT
// The kept side views followed by the spans a computation names: the damage,
// the kept copy and the units listed near a box are those of the comparison
// of the whole arrays, over seeded random sequences of frames.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "render/SideViewDamage.h"
#include "render/ViewMapping.h"

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 200;

// One computation of the side views, owning its arrays.
struct Views {
    std::vector<CurvePoint> points;
    std::vector<CombTooth> teeth;
    bool closed = false;
    double scale = 1.0;
    SideViewChanges changes;

    SideViewFrame Frame(bool known) const {
        SideViewFrame f;
        f.points = points.empty() ? nullptr : points.data();
        f.count = static_cast<int>(points.size());
        f.teeth = teeth.empty() ? nullptr : teeth.data();
        f.teethCount = static_cast<int>(teeth.size());
        f.combClosed = closed;
        f.combScale = scale;
        f.changes = changes;
        f.changes.known = known && changes.known;
        return f;
    }
};

// Mostly on and around the canvas; now and then far away or not a number,
// where the boxes become the whole canvas.
double Coordinate(std::mt19937& rng, double size) {
    const int pick = std::uniform_int_distribution<int>(0, 99)(rng);
    if (pick == 0)
        return std::numeric_limits<double>::quiet_NaN();
    if (pick == 1)
        return 3e6;
    if (pick == 2)
        return -500.0;
    return std::uniform_real_distribution<double>(-30.0, size + 30.0)(rng);
}

CurvePoint RandomPoint(std::mt19937& rng) {
    return {Coordinate(rng, kWidth), Coordinate(rng, kHeight), false};
}

// A point a few pixels from p, as a drag moves a stretch of the preview.
CurvePoint Near(std::mt19937& rng, CurvePoint p) {
    std::uniform_real_distribution<double> d(-6.0, 6.0);
    return {p.x + d(rng), p.y + d(rng), false};
}

CombTooth RandomTooth(std::mt19937& rng) {
    const CurvePoint at = RandomPoint(rng), tip = Near(rng, at);
    std::uniform_int_distribution<int> coin(0, 3);
    const bool inflection = coin(rng) == 0;
    return {at.x,
            at.y,
            tip.x,
            tip.y,
            inflection ? 3.0f : 0.0f,
            inflection ? -2.0f : 0.0f,
            coin(rng) != 0,
            inflection};
}

CombTooth Moved(std::mt19937& rng, const CombTooth& t) {
    CombTooth m = t;
    const CurvePoint at = Near(rng, {t.x, t.y, false}), tip = Near(rng, {t.tipX, t.tipY, false});
    m.x = at.x;
    m.y = at.y;
    m.tipX = tip.x;
    m.tipY = tip.y;
    if (std::uniform_int_distribution<int>(0, 5)(rng) == 0)
        m.line = !m.line;
    return m;
}

// Up to kMaxSpans disjoint increasing spans of 0 .. n, some empty, some at
// either end.
int RandomSpans(std::mt19937& rng, int n, IndexSpan* spans) {
    if (n == 0)
        return 0;
    const int count = std::uniform_int_distribution<int>(0, SideViewChanges::kMaxSpans)(rng);
    std::vector<int> cuts;
    for (int k = 0; k < 2 * count; ++k)
        cuts.push_back(std::uniform_int_distribution<int>(0, n)(rng));
    std::sort(cuts.begin(), cuts.end());
    for (int k = 0; k < count; ++k)
        spans[k] = {cuts[static_cast<std::size_t>(2 * k)],
                    cuts[static_cast<std::size_t>(2 * k + 1)]};
    return count;
}

// The next computation: changes within fresh spans only, mostly small
// moves, now and then a jump across the canvas or a record of a span left as
// it was.
Views Next(std::mt19937& rng, const Views& before) {
    Views v = before;
    v.changes = {};
    v.changes.serial = before.changes.serial + 1;
    v.changes.known = true;
    std::uniform_int_distribution<int> coin(0, 4);
    const auto moved = [&rng, &coin](CurvePoint p) {
        return coin(rng) == 0 ? RandomPoint(rng) : Near(rng, p);
    };
    v.changes.pointSpans = RandomSpans(rng, static_cast<int>(v.points.size()), v.changes.points);
    for (int s = 0; s < v.changes.pointSpans; ++s)
        for (int i = v.changes.points[s].lo; i < v.changes.points[s].hi; ++i)
            if (coin(rng) != 0)
                v.points[static_cast<std::size_t>(i)] =
                    moved(v.points[static_cast<std::size_t>(i)]);
    v.changes.toothSpans = RandomSpans(rng, static_cast<int>(v.teeth.size()), v.changes.teeth);
    for (int s = 0; s < v.changes.toothSpans; ++s)
        for (int i = v.changes.teeth[s].lo; i < v.changes.teeth[s].hi; ++i)
            if (coin(rng) != 0)
                v.teeth[static_cast<std::size_t>(i)] =
                    coin(rng) == 0 ? RandomTooth(rng)
                                   : Moved(rng, v.teeth[static_cast<std::size_t>(i)]);
    return v;
}

Views RandomViews(std::mt19937& rng, long long serial) {
    Views v;
    const int points = std::uniform_int_distribution<int>(0, 120)(rng);
    const int teeth = std::uniform_int_distribution<int>(0, 3)(rng) == 0
                          ? 0
                          : std::uniform_int_distribution<int>(1, 60)(rng);
    CurvePoint p = RandomPoint(rng);
    for (int i = 0; i < points; ++i) {
        // A walk, with now and then a jump.
        p = std::uniform_int_distribution<int>(0, 9)(rng) == 0 ? RandomPoint(rng) : Near(rng, p);
        v.points.push_back(p);
    }
    for (int i = 0; i < teeth; ++i)
        v.teeth.push_back(RandomTooth(rng));
    v.closed = std::uniform_int_distribution<int>(0, 1)(rng) == 0;
    v.changes.serial = serial;
    return v;
}

bool SameTeeth(const std::vector<CombTooth>& a, const std::vector<CombTooth>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!SameBits(a[i].x, b[i].x) || !SameBits(a[i].y, b[i].y) ||
            !SameBits(a[i].tipX, b[i].tipX) || !SameBits(a[i].tipY, b[i].tipY) ||
            a[i].markX != b[i].markX || a[i].markY != b[i].markY || a[i].line != b[i].line ||
            a[i].inflection != b[i].inflection)
            return false;
    return true;
}

bool SamePoints(const std::vector<CurvePoint>& a, const std::vector<CurvePoint>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!SameCoordinates(a[i], b[i]))
            return false;
    return true;
}

std::string BoxText(const PixelBox& b) {
    return b.Empty() ? "empty"
                     : std::to_string(b.x0) + "," + std::to_string(b.y0) + " .. " +
                           std::to_string(b.x1) + "," + std::to_string(b.y1);
}

std::string BoxText(const DamageRegion& d) {
    std::string text;
    for (const PixelBox& b : d.Boxes())
        text += BoxText(b) + "; ";
    return text;
}

PixelBox RandomBox(std::mt19937& rng) {
    std::uniform_int_distribution<int> x(0, kWidth - 1), y(0, kHeight - 1);
    const int x0 = x(rng), y0 = y(rng);
    return OnCanvas({x0, y0, x0 + std::uniform_int_distribution<int>(0, 60)(rng),
                     y0 + std::uniform_int_distribution<int>(0, 60)(rng)},
                    kWidth, kHeight);
}

TEST(SideViewHistory, SpansGiveTheComparisonsDamageCopyAndUnits) {
    int followed = 0, indexed = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed);
        Views now = RandomViews(rng, 1000 * seed);
        SideViewHistory compared, spanned;
        compared.Keep(now.Frame(false));
        spanned.Keep(now.Frame(true));
        for (int step = 0; step < 8; ++step) {
            const std::string what =
                "seed " + std::to_string(seed) + " step " + std::to_string(step);
            now = Next(rng, now);
            const SideViewFrame whole = now.Frame(false), spans = now.Frame(true);
            DamageRegion a, b;
            ASSERT_TRUE(compared.AddDamage(whole, kWidth, kHeight, a)) << what;
            ASSERT_TRUE(spanned.AddDamage(spans, kWidth, kHeight, b)) << what;
            EXPECT_FALSE(compared.FollowedSpans()) << what;
            ASSERT_TRUE(spanned.FollowedSpans()) << what;
            ++followed;
            ASSERT_EQ(BoxText(a), BoxText(b)) << what;
            for (int q = 0; q < 6; ++q) {
                const PixelBox box = RandomBox(rng);
                std::vector<int> previewA, combA, previewB, combB;
                compared.ListWithin(whole, box, kWidth, kHeight, previewA, combA);
                spanned.ListWithin(spans, box, kWidth, kHeight, previewB, combB);
                EXPECT_EQ(previewA, previewB) << what << " box " << BoxText(box);
                EXPECT_EQ(combA, combB) << what << " box " << BoxText(box);
                indexed += spanned.Indexed();
                EXPECT_FALSE(compared.Indexed()) << what;
            }
            compared.Keep(whole);
            spanned.Keep(spans);
            ASSERT_TRUE(SamePoints(compared.KeptPoints(), now.points)) << what;
            ASSERT_TRUE(SamePoints(spanned.KeptPoints(), now.points)) << what;
            ASSERT_TRUE(SameTeeth(compared.KeptTeeth(), now.teeth)) << what;
            ASSERT_TRUE(SameTeeth(spanned.KeptTeeth(), now.teeth)) << what;
        }
    }
    // Every step followed its spans, and the units came from the indexes.
    EXPECT_EQ(followed, 300 * 8);
    EXPECT_GT(indexed, followed);
}

// Spans that do not follow the kept frame are not used: the frame is
// compared whole, and the indexes are dropped until a frame follows again.
TEST(SideViewHistory, SpansThatDoNotFollowAreNotUsed) {
    std::mt19937 rng(7);
    Views first = RandomViews(rng, 50);
    while (first.points.size() < 20 || first.teeth.size() < 5)
        first = RandomViews(rng, 50);
    const Views second = Next(rng, first);

    struct Case {
        const char* name;
        void (*alter)(Views&);
    };
    const Case cases[] = {
        {"serial skipped", [](Views& v) { ++v.changes.serial; }},
        {"serial repeated", [](Views& v) { --v.changes.serial; }},
        {"unknown", [](Views& v) { v.changes.known = false; }},
        {"a point fewer", [](Views& v) { v.points.pop_back(); }},
        {"a tooth more", [](Views& v) { v.teeth.push_back(v.teeth.front()); }},
        {"closing changed", [](Views& v) { v.closed = !v.closed; }},
        {"spans out of order",
         [](Views& v) {
             v.changes.pointSpans = 2;
             v.changes.points[0] = {10, 12};
             v.changes.points[1] = {3, 5};
         }},
        {"span past the end",
         [](Views& v) {
             v.changes.pointSpans = 1;
             v.changes.points[0] = {0, static_cast<int>(v.points.size()) + 1};
         }},
    };
    for (const Case& c : cases) {
        Views altered = second;
        c.alter(altered);
        // Something outside the spans differs too: only a comparison sees it.
        altered.points[1].x += 40.0;
        SideViewHistory history, reference;
        history.Keep(first.Frame(true));
        reference.Keep(first.Frame(false));
        DamageRegion got, want;
        const SideViewFrame f = altered.Frame(true);
        ASSERT_TRUE(history.AddDamage(f, kWidth, kHeight, got)) << c.name;
        ASSERT_TRUE(reference.AddDamage(altered.Frame(false), kWidth, kHeight, want)) << c.name;
        EXPECT_FALSE(history.FollowedSpans()) << c.name;
        EXPECT_EQ(BoxText(got), BoxText(want)) << c.name;
        std::vector<int> preview, comb;
        history.ListWithin(f, {0, 0, kWidth - 1, kHeight - 1}, kWidth, kHeight, preview, comb);
        EXPECT_FALSE(history.Indexed()) << c.name;
        history.Keep(f);
        EXPECT_TRUE(SamePoints(history.KeptPoints(), altered.points)) << c.name;
        EXPECT_TRUE(SameTeeth(history.KeptTeeth(), altered.teeth)) << c.name;
    }

    // A forgotten frame is compared too, and a different comb scale, even
    // with the spans known, paints the frame whole.
    SideViewHistory history;
    history.Keep(first.Frame(true));
    history.Forget();
    DamageRegion box;
    ASSERT_TRUE(history.AddDamage(second.Frame(true), kWidth, kHeight, box));
    EXPECT_FALSE(history.FollowedSpans());
    history.Keep(second.Frame(true));
    Views rescaled = Next(rng, second);
    rescaled.scale = 2.0;
    EXPECT_FALSE(history.AddDamage(rescaled.Frame(true), kWidth, kHeight, box));
}

// Under zoom the side views are mapped to screen pixels again only within
// the spans of a computation that follows the one mapped last under the same
// map; the result is the whole mapping's, bit for bit.
TEST(SideViewHistory, ScreenCopiesFollowTheSpans) {
    const ViewMap zoomed{4.0, -310.0, 25.5}, other{2.0, 0.0, 0.0};
    for (unsigned seed = 1; seed <= 100; ++seed) {
        std::mt19937 rng(seed);
        Views now = RandomViews(rng, 1000 * seed);
        ScreenSideViews kept;
        MapSideViews(zoomed, now.Frame(true), kept);
        for (int step = 0; step < 6; ++step) {
            const std::string what =
                "seed " + std::to_string(seed) + " step " + std::to_string(step);
            now = Next(rng, now);
            // Every third step under another map, which maps everything.
            const ViewMap& map = step % 3 == 2 ? other : zoomed;
            const SideViewFrame got = MapSideViews(map, now.Frame(true), kept);
            ScreenSideViews fresh;
            const SideViewFrame want = MapSideViews(map, now.Frame(false), fresh);
            ASSERT_EQ(got.count, want.count) << what;
            ASSERT_EQ(got.teethCount, want.teethCount) << what;
            EXPECT_TRUE(SamePoints({got.points, got.points + (got.points ? got.count : 0)},
                                   {want.points, want.points + (want.points ? want.count : 0)}))
                << what;
            EXPECT_TRUE(SameTeeth({got.teeth, got.teeth + (got.teeth ? got.teethCount : 0)},
                                  {want.teeth, want.teeth + (want.teeth ? want.teethCount : 0)}))
                << what;
        }
    }
}

} // namespace
