// SPDX-License-Identifier: MIT
// The refinement preview: equal bit for bit to pressing the scheme's button,
// never writing the workspace, stopping at the capacity, drawn with the comb
// between the previous and the current polygon, and said in the status bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "app/commands/CommandIds.h"
#include "render/PixelToGl.h"
#include "render/Preview.h"
#include "render/Scene.h"
#include "support/RecordingGl.h"
#include "support/SamePolygon.h"
#include "support/ViewFixture.h"

namespace {

int ButtonOf(int scheme) {
    return scheme == SCHEME_SP3   ? ID_SCHEME_SP3
           : scheme == SCHEME_SP4 ? ID_SCHEME_SP4
                                  : ID_SCHEME_BUTTERFLY;
}

class PreviewTest : public ViewFixture {
  protected:
    Poly Preview() {
        const PreviewResult r = ComputePreview(session.Scene());
        return r.points ? Poly(r.points, r.points + r.count) : Poly{};
    }
    std::vector<GlCall> Draw() {
        RecordingGl gl;
        DrawScene(gl, session.Scene());
        return gl.calls;
    }
    void SetPreview(int scheme, int levels) {
        session.sides.m_nPreviewScheme = scheme;
        session.sides.m_nPreviewLevels = levels;
    }
};

// Random polygons, open and closed, with and without static points, every
// scheme and one to five levels: the preview is what the presses leave.
TEST_F(PreviewTest, EqualsThePressesBitForBit) {
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> coord(-3000, 3000);
    std::uniform_int_distribution<int> length(1, 30), levelCount(1, 5);
    for (int round = 0; round < 300; ++round) {
        // The presses of the round before use the scratch array; the
        // preview must not.
        for (int i = 0; i < 4096; ++i)
            view.Model().m_work[i] = {-7.0, -7.0, true};
        const int scheme = round % 3;
        const bool closed = (round / 3) % 4 != 3; // Butterfly's open ones are refused
        const int levels = levelCount(rng);
        std::bernoulli_distribution isStatic((round % 5) / 4.0);
        Poly p;
        const int n = length(rng) + 1;
        for (int i = 0; i < n; ++i)
            p.push_back({std::round(coord(rng) * 8) / 8, coord(rng), isStatic(rng)});
        if (closed)
            p.back() = {p.front().x, p.front().y, isStatic(rng)};
        SCOPED_TRACE(testing::Message() << "round " << round << " scheme " << scheme << " n " << n
                                        << " levels " << levels);
        SetPoints(p);
        const Poly prev{Pt(1, 2), Pt(3, 4, true)};
        SetPrevious(prev);
        RecordingGl sizing;
        OnSize(sizing, view, 400, 300);
        session.sides.m_bShowComb = round % 2 == 0;
        SetPreview(scheme, levels);
        if (session.sides.m_bShowComb) {
            // Its scale fitted on the preview, as Fit Comb does; the fit's
            // repaint is not the preview's.
            OnCombFit(view, session.sides);
            host.repaints = 0;
        }

        const Poly preview = Preview();
        Draw(); // a paint computes it again
        ASSERT_TRUE(SamePolygon(Points(), p));
        ASSERT_TRUE(SamePolygon(Previous(), prev));
        for (int i = 0; i < 4096; ++i)
            ASSERT_TRUE(SameBits(view.Model().m_work[i], CurvePoint{-7.0, -7.0, true})) << i;
        ASSERT_TRUE(log.m_strLog.empty());
        ASSERT_EQ(host.repaints, 0);

        if (scheme == SCHEME_BUTTERFLY && !closed) {
            EXPECT_TRUE(preview.empty());
            EXPECT_EQ(ComputePreview(session.Scene()).refusal, RefineRefusal::NotClosed);
            continue;
        }
        EXPECT_EQ(ComputePreview(session.Scene()).levels, levels);
        for (int k = 0; k < levels; ++k)
            ASSERT_TRUE(Command(ButtonOf(scheme)));
        ASSERT_TRUE(SamePolygon(Points(), preview)) << "pressed against previewed";
        log.m_strLog.clear();
        host.repaints = 0;
    }
}

// Where the presses would pass the capacity, the preview stops after the
// last level that fits; when not even the first fits, it says why.
TEST_F(PreviewTest, StopsAtTheLastLevelThatFits) {
    struct Case {
        const char* name;
        int n;
        bool closed;
        int scheme;
        int levels;
        int wantLevels;
        int wantCount;
        RefineRefusal refusal;
        const char* status;
    };
    const Case cases[] = {
        {"sp4, 300000 open", 300'000, false, SCHEME_SP4, 4, 1, 599'997, RefineRefusal::None,
         "Preview: sp4, 1 of 4 levels, 599,997 points"},
        {"sp3, 250000 open", 250'000, false, SCHEME_SP3, 8, 2, 999'994, RefineRefusal::None,
         "Preview: sp3, 2 of 8 levels, 999,994 points"},
        {"sp4, 600000", 600'000, false, SCHEME_SP4, 1, 0, 0, RefineRefusal::Capacity,
         "Preview: sp4 would pass 1000000 points"},
        {"Butterfly, open", 20, false, SCHEME_BUTTERFLY, 3, 0, 0, RefineRefusal::NotClosed,
         "Preview: Butterfly needs a closed polygon"},
        {"Butterfly, closed", 11, true, SCHEME_BUTTERFLY, 3, 3, 81, RefineRefusal::None,
         "Preview: Butterfly, 3 levels, 81 points"},
        {"sp4, closed", 11, true, SCHEME_SP4, 4, 4, 161, RefineRefusal::None,
         "Preview: sp4, 4 levels, 161 points"},
        {"sp3, empty", 0, false, SCHEME_SP3, 2, 2, 0, RefineRefusal::None,
         "Preview: sp3, 2 levels, 0 points"},
    };
    for (const Case& c : cases) {
        FillPoints(c.n);
        for (int i = 0; i < c.n; i += 7) // a turn now and then
            view.Model().m_points[i].y += 1.0;
        if (c.closed)
            view.Model().m_points[c.n - 1] = view.Model().m_points[0];
        SetPreview(c.scheme, c.levels);
        const PreviewResult r = ComputePreview(session.Scene()); // as a paint does
        EXPECT_EQ(r.levels, c.wantLevels) << c.name;
        EXPECT_EQ(r.points ? r.count : 0, c.wantCount) << c.name;
        EXPECT_EQ(r.points == nullptr, c.refusal != RefineRefusal::None) << c.name;
        EXPECT_EQ(r.refusal, c.refusal) << c.name;
        EXPECT_EQ(PreviewStatusText(session.Scene()), c.status) << c.name;
    }
    session.sides.m_nPreviewScheme = kPreviewNone;
    EXPECT_EQ(PreviewStatusText(session.Scene()), "");
}

// The scene with the views on is the scene with them off, with the preview's
// and the comb's batches after the previous polygon and before the current
// one; turned off again, not one call differs. The preview follows an edit
// at the next paint.
TEST_F(PreviewTest, DrawnBetweenThePreviousAndTheCurrentPolygon) {
    SetPoints({Pt(40, 40), Pt(200, 60), Pt(260, 200), Pt(70, 180), Pt(40, 40)});
    SetPrevious({Pt(10, 10), Pt(300, 20), Pt(150, 250)});
    RecordingGl sizing;
    OnSize(sizing, view, 400, 300);
    const PixelToGl m{view.State().m_halfWidth, view.State().m_halfHeight};
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<GlCall> off = Draw();
        // Where the current polygon begins: the first marker colour (yellow).
        const auto split = std::find(off.begin(), off.end(), GlCall::Color(1.0f, 1.0f, 0.1f));
        ASSERT_NE(split, off.end());
        const long at = split - off.begin();

        SetPreview(SCHEME_SP4, 2);
        SetComb(view, session.sides, true); // fits the scale to this polygon
        const Poly preview = Preview();
        std::vector<CombTooth> teeth(preview.size());
        const int nTeeth =
            BuildComb(preview.data(), static_cast<int>(preview.size()), teeth.data());
        ASSERT_GT(nTeeth, 10);

        std::vector<GlCall> want(off.begin(), off.begin() + at);
        want.push_back(GlCall::Color(kPreviewRed, kPreviewGreen, kPreviewBlue));
        want.push_back(GlCall::Begin(kGlLines));
        for (std::size_t i = 1; i < preview.size(); ++i) {
            want.push_back(GlCall::Vertex(m.X(preview[i - 1].x), m.Y(preview[i - 1].y)));
            want.push_back(GlCall::Vertex(m.X(preview[i].x), m.Y(preview[i].y)));
        }
        want.push_back(GlCall::End());
        // The teeth, each followed by the tip line from the one before, and
        // the line closing the tips.
        want.push_back(GlCall::Color(kCombRed, kCombGreen, kCombBlue));
        want.push_back(GlCall::Begin(kGlLines));
        const auto tip = [&](int t) {
            return GlCall::Vertex(m.X(teeth[t].tipX), m.Y(teeth[t].tipY));
        };
        for (int t = 0; t < nTeeth; ++t) {
            ASSERT_TRUE(teeth[t].line) << t; // a tooth at every vertex of so short a polygon
            want.push_back(GlCall::Vertex(m.X(teeth[t].LineX0()), m.Y(teeth[t].LineY0())));
            want.push_back(GlCall::Vertex(m.X(teeth[t].LineX1()), m.Y(teeth[t].LineY1())));
            if (t >= 1) {
                want.push_back(tip(t - 1));
                want.push_back(tip(t));
            }
        }
        want.push_back(tip(nTeeth - 1));
        want.push_back(tip(0));
        want.push_back(GlCall::End());
        want.insert(want.end(), off.begin() + at, off.end());
        ASSERT_EQ(Draw(), want) << "pass " << pass;

        // A drag of the second point: the next paint previews the new polygon.
        view.OnLButtonDown(0, {200, 60});
        view.OnMouseMove(0, {220, 90});
        view.OnLButtonUp(0, {220, 90});
        ASSERT_EQ(view.Model().m_points[1].x, 220);
        SetPreview(kPreviewNone, 2);
        SetComb(view, session.sides, false);
        if (pass == 0) {
            // Off again: the very calls of a view that never had them on.
            EditorSession fresh(host);
            SetPolygon(fresh.view.Model(), Points());
            ::SetPrevious(fresh.view.Model(), Previous());
            OnSize(sizing, fresh.view, 400, 300);
            RecordingGl a, b;
            DrawScene(a, session.Scene());
            DrawScene(b, fresh.Scene());
            EXPECT_EQ(a.calls, b.calls);
            EXPECT_TRUE(fresh.sides.m_pBuffers == nullptr);
        }
    }
}

// The comb shows where the curvature jumps: after four levels of "sp4" a
// closed square's teeth change smoothly, after four of "Butterfly" they jump
// at the old corners.
TEST_F(PreviewTest, Sp4CombIsSmootherThanButterflyComb) {
    SetPoints({Pt(100, 100), Pt(300, 100), Pt(300, 300), Pt(100, 300), Pt(100, 100)});
    auto largestJump = [&](int scheme) {
        SetPreview(scheme, 4);
        const Poly p = Preview();
        EXPECT_EQ(p.size(), 65u);
        std::vector<CombTooth> teeth(p.size());
        const int n = BuildComb(p.data(), static_cast<int>(p.size()), teeth.data());
        EXPECT_EQ(n, 64);
        double jump = 0;
        for (int i = 0; i < n; ++i) {
            const CombTooth& a = teeth[(i + n - 1) % n];
            const CombTooth& b = teeth[i];
            jump = std::max(jump, std::abs(std::hypot(b.tipX - b.x, b.tipY - b.y) -
                                           std::hypot(a.tipX - a.x, a.tipY - a.y)));
        }
        return jump;
    };
    const double sp4 = largestJump(SCHEME_SP4);
    const double butterfly = largestJump(SCHEME_BUTTERFLY);
    std::printf("largest jump between neighbouring teeth: sp4 %.3f px, Butterfly %.3f px\n", sp4,
                butterfly);
    EXPECT_LT(sp4 * 3, butterfly);
}

} // namespace
