// SPDX-License-Identifier: MIT
// Retained frames on the real Mesa GL: a host that keeps its framebuffer and
// draws every repaint through its retained canvas, as the canvas widget
// does, driven by seeded random mouse edits, must hold after any sequence
// exactly the picture a fresh full paint by the immediate back-end gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "app/commands/EditorSession.h"
#include "editor/CQuorvView.h"
#include "render/BatchedGl.h"
#include "render/ImmediateGl.h"
#include "render/Preview.h"
#include "render/RetainedCanvas.h"
#include "render/Scene.h"
#include "render/offscreen/OffscreenGl.h"
#include "support/NullHost.h"
#include "support/RecordingGl.h"
#include "tests/render/RandomEdits.h"
#include "tests/render/Scenes.h"

namespace {

// Two contexts: one holds the retained frame, the other paints afresh.
struct Contexts {
    std::unique_ptr<OffscreenGl> retained, fresh;
    std::string error;
};

Contexts& Gl() {
    static Contexts c = [] {
        Contexts made;
        Outcome a = OffscreenGl::Create(made.retained);
        Outcome b = a.ok ? OffscreenGl::Create(made.fresh) : a;
        if (!a.ok || !b.ok)
            made.error = a.ok ? b.reason : a.reason;
        return made;
    }();
    return c;
}

// Draws every repaint into the retained context's framebuffer.
class RetainedHost : public ViewHost {
  public:
    CQuorvView* view = nullptr;
    RetainedCanvas* canvas = nullptr;
    GlApi* gl = nullptr;
    int width = 0, height = 0;
    double scale = 1.0;   // device pixels to a canvas pixel, as on a scaled screen
    bool resized = false; // a new framebuffer at width x height, not drawn into yet

    int DeviceWidth() const { return static_cast<int>(std::lround(width * scale)); }
    int DeviceHeight() const { return static_cast<int>(std::lround(height * scale)); }

    void RedrawWindow() override {
        if (width < 1)
            return; // not started yet
        OffscreenGl& c = *Gl().retained;
        ASSERT_TRUE(c.Bind(DeviceWidth(), DeviceHeight()));
        if (resized) {
            // The mapping in canvas pixels, the viewport in device pixels.
            OnSize(*gl, *view, width, height);
            gl->Viewport(0, 0, DeviceWidth(), DeviceHeight());
            canvas->FrameLost();
            resized = false;
        }
        canvas->Draw(*gl, DeviceWidth(), DeviceHeight());
        c.Release();
    }
    void MessageBox(const std::string&, MessageIcon) override {}
    void SetDocumentTitle(const std::string&) override {}
    std::optional<std::string> AskOpenFileName() override { return std::nullopt; }
    std::optional<std::string> AskSaveFileName() override { return std::nullopt; }
};

struct Config {
    const char* name;
    bool markers, grid, previous;
    bool batched; // the retained frame's back-end
    // Views kept on through the whole sequence: the preview's scheme and
    // levels, the comb, and whether the polygon starts closed.
    int scheme = kPreviewNone;
    int levels = kDefaultPreviewLevels;
    bool comb = false;
    bool closed = false;
    double scale = 1.0; // device pixels to a canvas pixel

    bool SideViews() const { return scheme != kPreviewNone || comb; }
};

std::string ConfigName(const ::testing::TestParamInfo<Config>& p) {
    return p.param.name;
}

class RetainedFrameTest : public ::testing::TestWithParam<Config> {
  protected:
    RetainedHost host;
    EditorSession session{host};
    CQuorvView& view = session.view;
    RetainedCanvas canvas{view, session.sides};
    ImmediateGl immediate;
    BatchedGl batched;

    void SetUp() override {
        ASSERT_NE(Gl().retained, nullptr) << Gl().error;
        host.view = &view;
        host.canvas = &canvas;
        host.gl = GetParam().batched ? static_cast<GlApi*>(&batched) : &immediate;
        host.scale = GetParam().scale;
        view.State().m_bShowMarkers = GetParam().markers;
        view.State().m_bShowGrid = GetParam().grid;
        view.State().m_bShowPrevious = GetParam().previous;
    }

    void Start(int w, int h) {
        host.width = w;
        host.height = h;
        host.resized = true;
        canvas.Invalidate();
        host.RedrawWindow();
    }

    // The retained frame against a fresh paint of the view as it is now.
    void ExpectFresh(const std::string& where) {
        OffscreenGl& r = *Gl().retained;
        const int dw = host.DeviceWidth(), dh = host.DeviceHeight();
        ASSERT_TRUE(r.Bind(dw, dh));
        const RgbaImage kept = r.Read();
        r.Release();
        OffscreenGl& f = *Gl().fresh;
        ASSERT_TRUE(f.Bind(dw, dh));
        immediate.LoadIdentity();
        immediate.Viewport(0, 0, dw, dh);
        OnDraw(immediate, session.Scene());
        const RgbaImage fresh = f.Read();
        f.Release();
        long long differing = 0;
        int fx = -1, fy = -1;
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x)
                if (!(kept.At(x, y) == fresh.At(x, y)) && differing++ == 0) {
                    fx = x;
                    fy = y;
                }
        ASSERT_EQ(differing, 0) << where << ": first difference at (" << fx << ", " << fy << ")";
    }

    // One random user action (see RandomEdit); returns its name.
    std::string Act(std::mt19937& rng, bool sideViews, bool toggles = true,
                    bool keepClosed = false) {
        return RandomEdit(session, host.width, host.height, rng, sideViews, toggles, keepClosed);
    }
};

TEST_P(RetainedFrameTest, RandomEditsAtSmallSizes) {
    const Config& c = GetParam();
    long long partial = 0, previewed = 0;
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        std::mt19937 rng(seed);
        // Closed polygons are spread wider, so that clicks meant for a
        // segment or a point seldom hit another point.
        const int grow = c.closed ? 3 : 1;
        const int w = (60 + static_cast<int>(seed % 3) * 37) * grow,
                  h = (50 + static_cast<int>(seed % 2) * 41) * grow;
        const int n = 12 + static_cast<int>(seed) * 5;
        FillRandomWalk(view.Model().m_points.get(), n, w, h, seed, 6.0 * grow, 0.2);
        view.Model().m_nPoints = n;
        // A first point on a whole pixel: a click or a snap onto it makes an
        // exact copy, which closes the polygon.
        view.Model().m_points[0].x = std::floor(view.Model().m_points[0].x);
        view.Model().m_points[0].y = std::floor(view.Model().m_points[0].y);
        if (c.closed)
            view.Model().m_points[static_cast<std::size_t>(view.Model().m_nPoints++)] =
                view.Model().m_points[0];
        FillRandomWalk(view.Model().m_prevPoints.get(), 30, w, h, seed + 100, 8.0);
        view.Model().m_nPrevPoints = 30;
        view.State().m_bShowMarkers = c.markers;
        view.State().m_bShowGrid = c.grid;
        view.State().m_bShowPrevious = c.previous;
        host.width = 0;
        SetPreview(view, session.sides, c.scheme, c.levels);
        SetComb(view, session.sides, c.comb);
        Start(w, h);
        const long long before = canvas.PartialFrames();
        for (int step = 0; step < 120; ++step) {
            // Without views of their own, every other sequence turns the
            // preview and the comb on and off.
            const std::string what = Act(rng, !c.SideViews() && seed % 2 == 0, true, c.closed);
            if (ComputePreview(session.Scene()).points != nullptr)
                ++previewed;
            ExpectFresh("seed " + std::to_string(seed) + " step " + std::to_string(step) + " (" +
                        what + ", " + std::to_string(view.Model().m_nPoints) + " points)");
            if (HasFatalFailure())
                return;
        }
        partial += canvas.PartialFrames() - before;
    }
    // Most edits must have been partial frames, or nothing was tested.
    EXPECT_GT(partial, 300) << "partial " << partial << ", full " << canvas.FullFrames();
    // With the preview on, it must have been drawn (not refused) often.
    if (c.scheme != kPreviewNone) {
        EXPECT_GT(previewed, 30) << "steps with a preview";
    }
}

// At the capacity, with the canvas's batched back-end: the edits only, the
// picture compared once at the end of each sequence.
class RetainedMillionTest : public RetainedFrameTest {};

TEST_P(RetainedMillionTest, RandomEditsAtAMillionPoints) {
    const Config& c = GetParam();
    constexpr int kW = 500, kH = 400;
    struct Scene {
        const char* name;
        bool circle;
    };
    // With the preview on, a quarter of the capacity: two levels fill it.
    const int n = c.scheme != kPreviewNone ? kMaxPoints / 4 : kMaxPoints - 10;
    for (const Scene s : {Scene{"random walk", false}, Scene{"dense circle", true}}) {
        if (s.circle)
            FillDenseCircle(view.Model().m_points.get(), n, kW * 0.5, kH * 0.5, 180.0);
        else
            FillRandomWalk(view.Model().m_points.get(), n, kW, kH, 11);
        view.Model().m_nPoints = n;
        FillRandomWalk(view.Model().m_prevPoints.get(), kMaxPoints / 2, kW, kH, 5, 3.0);
        view.Model().m_nPrevPoints = kMaxPoints / 2;
        view.State().m_bShowMarkers = c.markers;
        view.State().m_bShowGrid = c.grid;
        view.State().m_bShowPrevious = c.previous;
        SetPreview(view, session.sides, c.scheme, c.levels);
        SetComb(view, session.sides, c.comb);
        Start(kW, kH);
        std::mt19937 rng(s.circle ? 7 : 8);
        const long long before = canvas.PartialFrames();
        std::string done;
        int drags = 0, fullDrags = 0;
        for (int step = 0; step < 30; ++step) {
            const long long full = canvas.FullFrames();
            const std::string what = Act(rng, false, false);
            done += what + "; ";
            if (what.rfind("drag", 0) == 0) {
                ++drags;
                fullDrags += canvas.FullFrames() != full;
            }
        }
        ExpectFresh(std::string(s.name) + ": " + done);
        // A drag is never a full frame. A sparse comb's teeth move along
        // after a point added or taken away, so those edits may be.
        EXPECT_GT(drags, 5) << s.name;
        EXPECT_EQ(fullDrags, 0) << s.name << ": " << done;
        if (!c.comb) {
            EXPECT_GT(canvas.PartialFrames() - before, 20) << s.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Views, RetainedFrameTest,
                         ::testing::Values(Config{"AllBatched", true, true, true, true},
                                           Config{"AllImmediate", true, true, true, false},
                                           Config{"MarkersOff", false, true, true, true},
                                           Config{"Bare", true, false, false, true},
                                           Config{"BareMarkersOff", false, false, false, false}),
                         ConfigName);
// The preview of each scheme at a low and a high level, the comb alone and
// on the preview, "Butterfly" on closed polygons and on open ones (refused
// until an edit closes the polygon).
INSTANTIATE_TEST_SUITE_P(
    SideViews, RetainedFrameTest,
    ::testing::Values(
        Config{"Sp3Level1", true, true, true, true, SCHEME_SP3, 1},
        Config{"Sp3Levels4Immediate", true, true, true, false, SCHEME_SP3, 4},
        Config{"Sp4Level1MarkersOff", false, true, true, true, SCHEME_SP4, 1},
        Config{"Sp4Levels5", true, false, true, true, SCHEME_SP4, 5},
        Config{"ButterflyClosed", true, true, true, true, SCHEME_BUTTERFLY, 2, false, true},
        Config{"ButterflyClosedLevels5", true, true, false, true, SCHEME_BUTTERFLY, 5, false, true},
        Config{"ButterflyOpen", true, true, true, true, SCHEME_BUTTERFLY, 3},
        Config{"Comb", true, true, true, true, kPreviewNone, 1, true},
        Config{"CombClosedImmediate", false, true, true, false, kPreviewNone, 1, true, true},
        Config{"Sp4Levels3Comb", true, true, true, true, SCHEME_SP4, 3, true},
        Config{"ButterflyClosedComb", true, false, false, true, SCHEME_BUTTERFLY, 3, true, true}),
    ConfigName);
// Screens scaled by 2 and by 1.5: the damage in canvas pixels, the
// scissor box and the frame in device pixels.
INSTANTIATE_TEST_SUITE_P(
    Scaled, RetainedFrameTest,
    ::testing::Values(
        Config{"Scale2", true, true, true, true, kPreviewNone, 1, false, false, 2.0},
        Config{"Scale1_5MarkersOff", false, true, true, true, kPreviewNone, 1, false, false, 1.5},
        Config{"Scale1_5Immediate", true, true, true, false, kPreviewNone, 1, false, false, 1.5},
        Config{"Scale1_25Sp4Comb", true, true, true, true, SCHEME_SP4, 2, true, false, 1.25}),
    ConfigName);
INSTANTIATE_TEST_SUITE_P(
    Views, RetainedMillionTest,
    ::testing::Values(Config{"AllBatched", true, true, true, true},
                      Config{"MarkersOff", false, true, true, true},
                      Config{"Bare", true, false, false, true},
                      Config{"Sp4Levels2", true, true, true, true, SCHEME_SP4, 2},
                      Config{"Sp4Levels2Comb", true, false, true, true, SCHEME_SP4, 2, true}),
    ConfigName);

// The partial frame's calls: the scissor box around the change, a clear
// inside it, and only the primitives that reach it.
TEST(RetainedFrameCalls, ScissoredRedrawOfADragStep) {
    NullHost host;
    EditorSession session(host);
    CQuorvView& view = session.view;
    RetainedCanvas canvas(view, session.sides);
    RecordingGl gl;
    OnSize(gl, view, 200, 100);
    const CurvePoint pts[] = {{20, 20, false}, {40, 20, false}, {150, 80, false}, {180, 80, false}};
    for (int i = 0; i < 4; ++i)
        view.Model().m_points[static_cast<std::size_t>(i)] = pts[i];
    view.Model().m_nPoints = 4;
    view.State().m_bShowGrid = false;
    EXPECT_FALSE(canvas.Draw(gl));
    view.OnLButtonDown(0, {180, 80});
    view.OnMouseMove(0, {182, 81});
    gl.calls.clear();
    EXPECT_TRUE(canvas.Draw(gl));
    ASSERT_GE(gl.calls.size(), 3u);
    EXPECT_EQ(gl.calls[0], GlCall::Enable(kGlScissorTest));
    ASSERT_EQ(gl.calls[1].op, GlCall::Op::Scissor);
    // Columns and rows around the moved point and its segment from (150, 80).
    const int* b = gl.calls[1].i;
    EXPECT_LE(b[0], 150 - 2);
    EXPECT_GE(b[0] + b[2] - 1, 182 + 3);
    EXPECT_LT(b[2], 60);
    EXPECT_LT(b[3], 20);
    EXPECT_EQ(gl.calls[2], GlCall::Clear(kGlColorBufferBit | kGlDepthBufferBit));
    EXPECT_EQ(gl.calls.back(), GlCall::Disable(kGlScissorTest));
    // Units 2 and 3 only: two segments, two squares.
    int rects = 0;
    for (const GlCall& call : gl.calls)
        rects += call.op == GlCall::Op::Rectf;
    EXPECT_EQ(rects, 2);
    // A toggle makes the next frame whole.
    view.OnToggleGrid();
    EXPECT_FALSE(canvas.Draw(gl));
    EXPECT_EQ(canvas.PartialFrames(), 1);
    EXPECT_EQ(canvas.FullFrames(), 2);
}

// The columns a partial frame's scissor boxes span, and how many vertices it
// drew in the preview's colour; -1 columns when the frame was not partial.
struct PartialDraw {
    int x0 = -1, x1 = -1;
    int previewVertices = 0;
    bool comb = false; // lines in the comb's colour were drawn
};

PartialDraw Inspect(const RecordingGl& gl) {
    PartialDraw d;
    float colour[3] = {0, 0, 0};
    for (const GlCall& call : gl.calls) {
        if (call.op == GlCall::Op::Scissor) {
            d.x0 = d.x0 < 0 ? call.i[0] : std::min(d.x0, call.i[0]);
            d.x1 = std::max(d.x1, call.i[0] + call.i[2] - 1);
        } else if (call.op == GlCall::Op::Color3f) {
            std::copy(call.f, call.f + 3, colour);
            d.comb = d.comb ||
                     (colour[0] == kCombRed && colour[1] == kCombGreen && colour[2] == kCombBlue);
        } else if (call.op == GlCall::Op::Vertex2f && colour[0] == kPreviewRed &&
                   colour[1] == kPreviewGreen && colour[2] == kPreviewBlue) {
            ++d.previewVertices;
        }
    }
    return d;
}

// With the preview and the comb on, a drag step or an insert on a long wave
// redraws a box around the edit, with the preview's segments inside it only;
// the copy of the side views kept after an insert still lines up with the
// next frame's.
TEST(RetainedFrameCalls, SideViewsDamageTheEditedSpan) {
    NullHost host;
    EditorSession session(host);
    CQuorvView& view = session.view;
    RetainedCanvas canvas(view, session.sides);
    RecordingGl gl;
    OnSize(gl, view, 800, 200);
    // 20 points 38 pixels apart, with one sharp peak that keeps the comb's
    // scale wherever the wave is edited gently.
    for (int i = 0; i < 20; ++i)
        view.Model().m_points[static_cast<std::size_t>(i)] = {
            20.0 + 38.0 * i, 100.0 + 30.0 * std::sin(0.7 * i), false};
    view.Model().m_points[3].y = 10.0;
    view.Model().m_nPoints = 20;
    view.State().m_bShowGrid = false;
    SetPreview(view, session.sides, SCHEME_SP4, 3);
    SetComb(view, session.sides, true);
    EXPECT_FALSE(canvas.Draw(gl));
    const int fullVertices = Inspect(gl).previewVertices;
    ASSERT_GT(fullVertices, 200);

    const auto expectLocal = [&](const char* what, double x) {
        gl.calls.clear();
        ASSERT_TRUE(canvas.Draw(gl)) << what;
        const PartialDraw d = Inspect(gl);
        // sp4 moves the refined points of two control segments on either
        // side; the teeth there are short beside the peak's.
        EXPECT_LE(d.x0, x) << what;
        EXPECT_GE(d.x1, x) << what;
        EXPECT_GE(d.x0, x - 3 * 38.0) << what;
        EXPECT_LE(d.x1, x + 3 * 38.0) << what;
        EXPECT_GT(d.previewVertices, 0) << what;
        EXPECT_LT(d.previewVertices, fullVertices / 3) << what;
        EXPECT_TRUE(d.comb) << what;
    };
    const CurvePoint p = view.Model().m_points[12];
    view.OnLButtonDown(0, {static_cast<int>(p.x), static_cast<int>(p.y)});
    view.OnMouseMove(0, {static_cast<int>(p.x) + 3, static_cast<int>(p.y) + 2});
    expectLocal("drag", p.x);
    view.OnLButtonUp(0, {static_cast<int>(p.x) + 3, static_cast<int>(p.y) + 2});
    expectLocal("release", p.x);
    // A right click in the middle of segment 15-16 inserts a point there.
    const CurvePoint a = view.Model().m_points[15], b = view.Model().m_points[16];
    const CPoint middle{static_cast<int>((a.x + b.x) / 2), static_cast<int>((a.y + b.y) / 2)};
    view.OnRButtonUp(0, middle);
    ASSERT_EQ(view.Model().m_nPoints, 21);
    expectLocal("insert", middle.x);
    const CurvePoint q = view.Model().m_points[18];
    view.OnLButtonDown(0, {static_cast<int>(q.x), static_cast<int>(q.y)});
    view.OnMouseMove(0, {static_cast<int>(q.x) - 2, static_cast<int>(q.y) + 1});
    expectLocal("drag after the insert", q.x);
    EXPECT_EQ(canvas.FullFrames(), 1);
    EXPECT_EQ(canvas.PartialFrames(), 4);
}

// The comb keeps its scale through a drag, even one that changes its
// longest tooth, so the frame stays partial; fitting the scale again, or
// doubling it, moves every tooth and paints the frame whole.
TEST(RetainedFrameCalls, TheCombKeepsItsScaleThroughADrag) {
    NullHost host;
    EditorSession session(host);
    CQuorvView& view = session.view;
    RetainedCanvas canvas(view, session.sides);
    RecordingGl gl;
    OnSize(gl, view, 800, 600);
    // A sharp turn at point 1, gentle ones after it.
    const CurvePoint pts[] = {{100, 100, false}, {130, 100, false}, {102, 104, false},
                              {110, 140, false}, {140, 160, false}, {170, 150, false},
                              {190, 120, false}, {200, 90, false}};
    for (int i = 0; i < 8; ++i)
        view.Model().m_points[static_cast<std::size_t>(i)] = pts[i];
    view.Model().m_nPoints = 8;
    SetComb(view, session.sides, true);
    EXPECT_FALSE(canvas.Draw(gl));
    const double fitted = session.sides.m_dCombFit;
    EXPECT_GT(fitted, 0.0);
    // Point 1 turns less sharply: the longest tooth's curvature changes.
    view.OnLButtonDown(0, {130, 100});
    view.OnMouseMove(0, {125, 110});
    EXPECT_TRUE(canvas.Draw(gl));
    view.OnLButtonUp(0, {125, 110});
    EXPECT_TRUE(canvas.Draw(gl));
    EXPECT_EQ(session.sides.m_dCombFit, fitted);
    OnCombFit(view, session.sides);
    EXPECT_FALSE(canvas.Draw(gl));
    EXPECT_NE(session.sides.m_dCombFit, fitted);
    OnCombLonger(view, session.sides);
    EXPECT_FALSE(canvas.Draw(gl));
    EXPECT_EQ(canvas.PartialFrames(), 2);
    EXPECT_EQ(canvas.FullFrames(), 3);
}

} // namespace
