// SPDX-License-Identifier: MIT
// The preview and the comb worked out again only where the control polygon
// changed: after every step of seeded edit sequences they are the same bits
// as a fresh refinement and a fresh comb, and whatever lies outside the
// stretches a computation reports is what the computation before it gave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "app/commands/EditorSession.h"
#include "editor/CQuorvView.h"
#include "render/Preview.h"
#include "support/RecordingHost.h"

namespace {

bool SameRecord(const CurvePoint& a, const CurvePoint& b) {
    return SameCoordinates(a, b) && a.bStatic == b.bStatic;
}

bool SameTooth(const CombTooth& a, const CombTooth& b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.tipX, b.tipX) &&
           SameBits(a.tipY, b.tipY) && SameBits(a.markX, b.markX) && SameBits(a.markY, b.markY) &&
           a.line == b.line && a.inflection == b.inflection;
}

// What one computation gave, copied.
struct Kept {
    bool points = false;
    std::vector<CurvePoint> preview;
    bool teeth = false;
    std::vector<CombTooth> comb;
    double scale = 0.0;
    bool closed = false;
};

Kept KeepFrame(const SideViewFrame& f) {
    Kept k;
    k.points = f.points != nullptr;
    if (f.points)
        k.preview.assign(f.points, f.points + f.count);
    k.teeth = f.teeth != nullptr;
    if (f.teeth)
        k.comb.assign(f.teeth, f.teeth + f.teethCount);
    k.scale = f.combScale;
    k.closed = f.combClosed;
    return k;
}

// Spans disjoint, increasing, non-empty and within `size` records.
::testing::AssertionResult WellFormed(const IndexSpan* spans, int count, int size) {
    if (count < 0 || count > SideViewChanges::kMaxSpans)
        return ::testing::AssertionFailure() << count << " spans";
    for (int k = 0; k < count; ++k) {
        const IndexSpan s = spans[k];
        if (s.lo < (k > 0 ? spans[k - 1].hi : 0) || s.hi <= s.lo || s.hi > size)
            return ::testing::AssertionFailure()
                   << "span " << k << " [" << s.lo << ", " << s.hi << ") of " << size;
    }
    return ::testing::AssertionSuccess();
}

bool Inside(const IndexSpan* spans, int count, int i) {
    for (int k = 0; k < count; ++k)
        if (i >= spans[k].lo && i < spans[k].hi)
            return true;
    return false;
}

// The view with a fresh refinement and a fresh comb to compare with.
class SideViewChangesTest : public ::testing::Test {
  protected:
    RecordingHost host;
    EditorSession session{host};
    CQuorvView& view = session.view;
    PointArray a = AllocatePointArray(kMaxPoints);
    PointArray b = AllocatePointArray(kMaxPoints);
    std::vector<CombTooth> teeth;

    // The frame against a fresh computation of the view as it is now.
    void ExpectFresh(const SideViewFrame& f) {
        const CurvePoint* poly = view.Model().m_points.get();
        int n = view.Model().m_nPoints;
        if (session.sides.m_nPreviewScheme != kPreviewNone) {
            const PreviewResult r = RefinePreview(poly, n, session.sides.m_nPreviewScheme,
                                                  session.sides.m_nPreviewLevels, a.get(), b.get());
            ASSERT_EQ(f.points == nullptr, r.points == nullptr);
            ASSERT_EQ(f.count, r.count);
            for (int i = 0; i < r.count; ++i)
                ASSERT_TRUE(SameRecord(f.points[i], r.points[i])) << "preview record " << i;
            poly = r.points;
            n = r.count;
        } else {
            ASSERT_EQ(f.points, nullptr);
        }
        if (!session.sides.m_bShowComb || poly == nullptr) {
            ASSERT_EQ(f.teethCount, 0);
            return;
        }
        CombOptions options;
        options.scale = std::ldexp(session.sides.m_dCombFit, session.sides.m_nCombLonger);
        options.spacing = std::ldexp(kCombSpacing, -session.sides.m_nCombDenser);
        options.longest =
            std::ldexp(kCombLongestKept * kCombLongestTooth, session.sides.m_nCombLonger);
        teeth.resize(static_cast<std::size_t>(n) + 1);
        double scale = 0.0;
        const int count =
            session.sides.m_dCombFit > 0.0 ? BuildComb(poly, n, teeth.data(), &scale, options) : 0;
        ASSERT_EQ(f.teethCount, count);
        for (int t = 0; t < count; ++t)
            ASSERT_TRUE(SameTooth(f.teeth[t], teeth[static_cast<std::size_t>(t)])) << "tooth " << t;
        if (count > 0) {
            ASSERT_TRUE(SameBits(f.combScale, scale));
        }
    }
};

// The frame's changes against the frame before it.
void ExpectChangesAgainst(const SideViewFrame& f, const Kept& was) {
    const SideViewChanges& c = f.changes;
    if (!c.known)
        return;
    ASSERT_EQ(f.points != nullptr, was.points);
    ASSERT_EQ(f.count, static_cast<int>(was.preview.size()));
    ASSERT_EQ(f.teeth != nullptr, was.teeth);
    ASSERT_EQ(f.teethCount, static_cast<int>(was.comb.size()));
    ASSERT_TRUE(SameBits(f.combScale, was.scale));
    ASSERT_EQ(f.combClosed, was.closed);
    ASSERT_TRUE(WellFormed(c.points, c.pointSpans, f.count));
    ASSERT_TRUE(WellFormed(c.teeth, c.toothSpans, f.teethCount));
    for (int i = 0; i < f.count; ++i) {
        if (!Inside(c.points, c.pointSpans, i)) {
            ASSERT_TRUE(SameRecord(f.points[i], was.preview[static_cast<std::size_t>(i)]))
                << "unreported change of preview record " << i;
        }
    }
    for (int t = 0; t < f.teethCount; ++t) {
        if (!Inside(c.teeth, c.toothSpans, t)) {
            ASSERT_TRUE(SameTooth(f.teeth[t], was.comb[static_cast<std::size_t>(t)]))
                << "unreported change of tooth " << t;
        }
    }
}

struct Sequences {
    int cases;
    int steps;
};

// Thousands of cases in the soak run, a few hundred otherwise.
Sequences SequencesToRun() {
    if (std::getenv("QUORV_SIDEVIEW_SOAK") != nullptr)
        return {3000, 60};
    return {250, 30};
}

// Seeded sequences: polygons of 3 to a few thousand control points, open and
// closed, with and without static points, each scheme (or none) at levels
// 1 .. 8, the comb on or off at varied scales and densities; each step a
// drag of a random vertex (the ends of a closed polygon too), now and then
// another edit, an option change, a status text computed between frames or a
// point written directly.
TEST_F(SideViewChangesTest, MatchFreshComputationsAndReportEveryChange) {
    const Sequences run = SequencesToRun();
    long long drags = 0, known = 0;
    for (int c = 0; c < run.cases; ++c) {
        std::mt19937 rng(static_cast<std::uint32_t>(9000 + c));
        const auto roll = [&rng](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(rng);
        };
        // Mostly small polygons; the preview kept within about 100,000 points.
        const int n = roll(0, 9) < 7 ? roll(3, 60) : roll(61, 3000);
        const bool closed = roll(0, 2) > 0;
        const int statics = roll(0, 3) == 0 ? roll(1, 30) : 0;
        for (int i = 0; i < n; ++i)
            view.Model().m_points[static_cast<std::size_t>(i)] = {static_cast<double>(roll(0, 799)),
                                                                  static_cast<double>(roll(0, 599)),
                                                                  roll(0, 99) < statics};
        if (closed)
            view.Model().m_points[static_cast<std::size_t>(n - 1)] = view.Model().m_points[0];
        view.Model().m_nPoints = n;
        const int scheme = roll(-1, 2);
        int most = 1;
        while (most < kMaxPreviewLevels && (n + 2) << (most + 1) <= 100'000)
            ++most;
        SetPreview(view, session.sides, scheme, roll(1, most));
        session.sides.m_nCombLonger = roll(-2, 2);
        session.sides.m_nCombDenser = roll(-2, 3);
        SetComb(view, session.sides, roll(0, 3) > 0);
        SCOPED_TRACE(testing::Message() << "case " << c << ": " << n << " points, scheme " << scheme
                                        << ", " << session.sides.m_nPreviewLevels << " levels");
        SideViewFrame f = ComputeSideViews(session.Scene());
        ASSERT_NO_FATAL_FAILURE(ExpectFresh(f));
        Kept was = KeepFrame(f);
        for (int step = 0; step < run.steps; ++step) {
            SCOPED_TRACE(testing::Message() << "step " << step);
            const int what = roll(0, 99);
            const int count = view.Model().m_nPoints;
            bool drag = false;
            if (what < 70 && count > 0) {
                // A drag step of a vertex, the ends now and then; or a few
                // of them, of several vertices, before the next frame.
                const int moves = roll(0, 4) == 0 ? roll(2, 12) : 1;
                drag = true;
                for (int m = 0; m < moves; ++m) {
                    const int k =
                        roll(0, 9) == 0 ? (roll(0, 1) ? 0 : count - 1) : roll(0, count - 1);
                    const CurvePoint p = view.Model().m_points[static_cast<std::size_t>(k)];
                    const double x = roll(0, 4) == 0 ? roll(0, 799) : p.x + roll(-3, 3);
                    const double y = roll(0, 4) == 0 ? roll(0, 599) : p.y + roll(-3, 3);
                    view.Model().Edits().MoveDragged(k, x, y);
                    drag = drag && k > 0 && k < count - 1;
                }
            } else if (what < 74 && count > 3) {
                view.Model().Edits().RemovePoint(roll(0, count - 1));
            } else if (what < 78) {
                view.Model().Edits().AppendPoint(
                    {static_cast<double>(roll(0, 799)), static_cast<double>(roll(0, 599)), false});
            } else if (what < 81 && count > 0) {
                view.Model().Edits().ToggleStatic(roll(0, count - 1));
            } else if (what < 83 && count > 1) {
                // Closes the polygon, or opens it.
                view.Model().Edits().MoveDragged(count - 1, view.Model().m_points[0].x + roll(0, 1),
                                                 view.Model().m_points[0].y);
            } else if (what < 84) {
                SetPreview(view, session.sides, roll(-1, 2), roll(1, most));
            } else if (what < 86 && count > 0) {
                // The preview off for a frame with a drag, and back as it was.
                const int shown = session.sides.m_nPreviewScheme,
                          levels = session.sides.m_nPreviewLevels;
                SetPreview(view, session.sides, kPreviewNone, levels);
                view.Model().Edits().MoveDragged(roll(0, count - 1), roll(0, 799), roll(0, 599));
                const SideViewFrame between = ComputeSideViews(session.Scene());
                ASSERT_NO_FATAL_FAILURE(ExpectFresh(between));
                ASSERT_NO_FATAL_FAILURE(ExpectChangesAgainst(between, was));
                was = KeepFrame(between);
                SetPreview(view, session.sides, shown, levels);
            } else if (what < 89) {
                SetComb(view, session.sides, !session.sides.m_bShowComb);
            } else if (what < 92) {
                switch (roll(0, 4)) {
                case 0:
                    OnCombFit(view, session.sides);
                    break;
                case 1:
                    OnCombLonger(view, session.sides);
                    break;
                case 2:
                    OnCombShorter(view, session.sides);
                    break;
                case 3:
                    OnCombDenser(view, session.sides);
                    break;
                default:
                    OnCombSparser(view, session.sides);
                }
            } else if (what < 96 && count > 0) {
                // The status bar's text computes the preview between frames.
                view.Model().Edits().MoveDragged(roll(0, count - 1), roll(0, 799), roll(0, 599));
                SideViewStatusText(session.Scene());
            } else if (what < 98 && count > 0) {
                // Written behind the edits' back: nothing is recorded, so
                // the next computation compares the whole polygon.
                view.Model().m_points[static_cast<std::size_t>(roll(0, count - 1))].y += roll(1, 5);
            }
            // else: a frame with nothing changed
            f = ComputeSideViews(session.Scene());
            ASSERT_NO_FATAL_FAILURE(ExpectFresh(f));
            ASSERT_NO_FATAL_FAILURE(ExpectChangesAgainst(f, was));
            if (drag && f.points != nullptr && view.Model().m_nPoints >= 8) {
                ++drags;
                known += f.changes.known;
            }
            was = KeepFrame(f);
        }
        view.Model().Edits().Forget();
    }
    // A drag of a vertex between the ends changes no count: nearly always
    // the stretches are known (not when a tooth appears or goes, the
    // stride changes, or a level closes or opens).
    EXPECT_GT(drags, 0);
    EXPECT_GE(known * 10, drags * 9) << known << " of " << drags << " drag steps known";
}

// A drag step of a point far from the ends of a large polygon changes a
// short stretch of the preview and of the comb, and says so.
TEST_F(SideViewChangesTest, DragStepChangesAShortStretch) {
    struct Case {
        int scheme;
        bool closed;
        int index; // the dragged point; from the end when negative
    };
    const Case cases[] = {
        {SCHEME_SP4, false, 5000}, {SCHEME_SP3, false, 5000},    {SCHEME_BUTTERFLY, true, 5000},
        {SCHEME_SP4, true, 1},     {SCHEME_BUTTERFLY, true, -1}, {kPreviewNone, false, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scheme " << c.scheme << " point " << c.index);
        const int n = 10'001;
        for (int i = 0; i < n; ++i) {
            const double angle = 6.283185307179586 * i / (n - 1);
            view.Model().m_points[static_cast<std::size_t>(i)] = {
                400 + 300 * std::cos(angle), 300 + 200 * std::sin(3 * angle), i % 1000 == 7};
        }
        view.Model().m_points[static_cast<std::size_t>(n - 1)] = view.Model().m_points[0];
        if (!c.closed)
            view.Model().m_points[static_cast<std::size_t>(n - 1)].x += 1;
        view.Model().m_nPoints = n;
        SetPreview(view, session.sides, c.scheme, 4);
        SetComb(view, session.sides, false);
        SetComb(view, session.sides, true);
        const SideViewFrame before = ComputeSideViews(session.Scene());
        ASSERT_GT(before.teethCount, 0);
        const Kept was = KeepFrame(before);
        const int k = c.index < 0 ? n - 1 + c.index : c.index;
        view.Model().Edits().MoveDragged(k,
                                         view.Model().m_points[static_cast<std::size_t>(k)].x + 2,
                                         view.Model().m_points[static_cast<std::size_t>(k)].y - 1);
        const SideViewFrame f = ComputeSideViews(session.Scene());
        ASSERT_NO_FATAL_FAILURE(ExpectFresh(f));
        ASSERT_TRUE(f.changes.known);
        ASSERT_NO_FATAL_FAILURE(ExpectChangesAgainst(f, was));
        // Four levels reach about 2^4 records of each side of the point; the
        // closed polygon's second and last but one reach around its ends.
        const auto total = [](const IndexSpan* s, int count) {
            int records = 0;
            for (int i = 0; i < count; ++i)
                records += s[i].hi - s[i].lo;
            return records;
        };
        EXPECT_GT(total(f.changes.teeth, f.changes.toothSpans), 0);
        EXPECT_LE(total(f.changes.points, f.changes.pointSpans), 200);
        EXPECT_LE(total(f.changes.teeth, f.changes.toothSpans), 200);
        if (c.scheme != kPreviewNone) {
            EXPECT_GT(total(f.changes.points, f.changes.pointSpans), 0);
            EXPECT_EQ(f.changes.pointSpans, c.closed && c.index != 5000 ? 2 : 1);
        }
        view.Model().Edits().Forget();
    }
}

// The largest previews each scheme makes, near the capacity at their last
// level, fit in the levels' storage with every level kept: the same levels,
// count and bits as a fresh refinement.
TEST_F(SideViewChangesTest, LargestPreviewsKeepEveryLevel) {
    struct Case {
        int scheme;
        int n;
        bool closed;
        bool statics;
        int levels;
    };
    // Each count the largest whose last level still fits.
    const Case cases[] = {
        {SCHEME_SP3, 62'501, false, false, 4},
        {SCHEME_SP4, 3'909, false, false, 8},
        {SCHEME_SP4, 31'250, true, true, 5},
        {SCHEME_BUTTERFLY, 15'625, true, false, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scheme " << c.scheme << ", " << c.n << " points");
        for (int i = 0; i < c.n; ++i)
            view.Model().m_points[static_cast<std::size_t>(i)] = {
                static_cast<double>(i % 640), static_cast<double>((i * 7) % 480),
                c.statics && i % 97 == 5};
        if (c.closed)
            view.Model().m_points[static_cast<std::size_t>(c.n - 1)] = view.Model().m_points[0];
        view.Model().m_nPoints = c.n;
        SetComb(view, session.sides, false);
        SetPreview(view, session.sides, c.scheme, c.levels);
        const SideViewFrame f = ComputeSideViews(session.Scene());
        ASSERT_NO_FATAL_FAILURE(ExpectFresh(f));
        EXPECT_EQ(SideViews(session.Scene()).last.levels, c.levels);
        EXPECT_GT(f.count, kMaxPoints / 2);
        // One more point and the last level passes the capacity.
        view.Model().m_points[static_cast<std::size_t>(c.n)] =
            view.Model().m_points[static_cast<std::size_t>(c.n - 1)];
        view.Model().m_points[static_cast<std::size_t>(c.n - 1)] = {1.5, 2.5, false};
        view.Model().m_nPoints = c.n + 1;
        ASSERT_NO_FATAL_FAILURE(ExpectFresh(ComputeSideViews(session.Scene())));
        EXPECT_EQ(SideViews(session.Scene()).last.levels, c.levels - 1);
    }
}

} // namespace
