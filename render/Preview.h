// SPDX-License-Identifier: MIT
// The live refinement preview: the polygon that pressing a scheme's button a
// number of times would make from the current one, computed with the same
// kernels into buffers of its own (on every paint, again only where the
// polygon changed), and drawn with the curvature comb between the previous
// and the current polygon.
#pragma once

#include <string>
#include <vector>

#include "editor/Workspace.h"
#include "refine/Schemes.h"
#include "render/CurvatureComb.h"
#include "render/PreviewLevels.h"
#include "render/SceneColours.h"
#include "render/SceneInput.h"
#include "render/SideViewChanges.h"
#include "render/SideViewState.h"

class GlApi;
struct PixelToGl;

struct PreviewResult {
    const CurvePoint* points = nullptr; // the previewed polygon; null when none
    int count = 0;
    int levels = 0; // presses made: the number asked for, or fewer near the capacity
    // Why not even the first press could be made (points is then null).
    RefineRefusal refusal = RefineRefusal::None;
};

// Refines p[0 .. n-1] with `scheme` up to `levels` times, exactly as that many
// presses of the scheme's button would, alternating between a and b (each of
// kMaxPoints records). Stops before a press that would be refused or whose
// result would hold more than kMaxPoints points. The input is only read; with
// no press made, the result is the input itself.
PreviewResult RefinePreview(const CurvePoint* p, int n, int scheme, int levels, CurvePoint* a,
                            CurvePoint* b) noexcept;
// The same for a family member, a and b each of kFamilyPreviewRecords.
inline constexpr int kFamilyPreviewRecords = kMaxPoints + 16;
PreviewResult RefineFamilyPreview(const CurvePoint* p, int n, Family family,
                                  const SchemeParameters& parameters, int levels, CurvePoint* a,
                                  CurvePoint* b) noexcept;

// The storage of the two views, made on first use.
SideViewBuffers& SideViews(const SceneInput& view);

// The preview of the view's current polygon as it is now; points is null
// when the preview is off or refused.
PreviewResult ComputePreview(const SceneInput& view);

// What the status bar's message pane says about the preview as it was last
// computed: "Preview: sp4, 4 levels, 161 points" ("3 of 4 levels" when
// fewer presses fit than were chosen), or why there is none
// ("Preview: Butterfly needs a closed polygon"); empty when the preview is off.
std::string PreviewStatusText(const SceneInput& view);

// What the message pane says about the comb: "Comb: scale 2x, a tooth every
// 4 vertices"; empty when it is off.
std::string CombStatusText(const SceneInput& view);

// The message pane's text for both views: the preview's, the comb's after
// it, or "Ready" when both are off.
std::string SideViewStatusText(const SceneInput& view);

// A count with a comma between each group of three digits: "799,979".
std::string WithThousands(long long n);

// What the preview and the comb draw in one paint, in the view's buffers
// (valid until they are computed again).
struct SideViewFrame {
    const CurvePoint* points = nullptr; // the previewed polygon; null when off or refused
    int count = 0;
    const CombTooth* teeth = nullptr; // the comb's teeth; none when the comb is off
    int teethCount = 0;
    bool combClosed = false; // the line through the tips closes back to the first
    double combScale = 0.0;  // the comb's factor from curvature to pixels
    SideViewChanges changes; // against the computation before this one
};

// Storage of the preview and the comb, made once per view.
class SideViewBuffers {
  public:
    SideViewBuffers();

    PreviewLevels levels; // the preview's levels, each kept
    // The control polygon as the preview (or, without it, the comb) last
    // read it (controlCount < 0: none), to find which of its points a paint
    // finds changed.
    PointArray control;
    int controlCount = -1;
    unsigned long long journalSerial = 0; // the view's edit journal when it was read
    SpanList previewChanged;              // the preview's records changed since the last frame
    std::unique_ptr<CombTooth[]> teeth;   // one per point at most
    CombBuilder comb;                     // builds the teeth, again only where the polygon changed
    PreviewResult last;                   // the preview as last computed
    int lastScheme = kPreviewNone;
    // The family member last previewed (when lastScheme is kPreviewFamily).
    Family lastFamily = Family::FourPoint;
    SchemeParameters lastParameters;
    // A family member's levels (1 .. reached), each kept, so that a drag
    // brings them up to date only where they read the moved points.
    std::vector<CurvePoint> familyLevels[kMaxPreviewLevels + 1];
    std::vector<CurvePoint> familyScratch;
    int familyCounts[kMaxPreviewLevels + 1] = {};
    bool familyKept = false; // the levels are of familyOf with familyParameters
    Family familyOf = Family::FourPoint;
    SchemeParameters familyParameters;
    int familyAsked = 0;
    int lastLevels = 0;     // the levels it was asked for
    int combStride = 1;     // the comb's stride as last worked out
    bool combShown = false; // the last paint drew a comb
    // The last frame ComputeSideViews gave, which the next one's changes
    // are told against.
    SideViewFrame frame;
    bool combOfPreview = false; // its teeth were built on the preview's result
    bool combOfControl = false; // its teeth were built on the control polygon
};

// The preview and the comb of the view's current polygon as they are now;
// empty when both are off.
SideViewFrame ComputeSideViews(const SceneInput& view);

// The whole scene as DrawScene paints it, with the side views
// already computed for this paint (render/Scene.cpp) and, under zoom, mapped
// to screen pixels (render/ViewMapping.h).
void DrawSceneWithSideViews(GlApi& gl, const SceneInput& view, const SideViewFrame& views);

// --- the side views' commands ---------------------------------------------
// Set the views and repaint. A scheme other than the table's and
// kPreviewNone, or levels outside 1 .. 8, change nothing. Switching the comb
// on fits its scale to the polygon it follows at that moment.
void SetPreview(CQuorvView& view, SideViewState& sides, int scheme, int levels);
// The preview of a family member; a parameter that makes none
// (ParameterProblem) or levels outside 1 .. 8 change nothing.
void SetFamilyPreview(CQuorvView& view, SideViewState& sides, Family family,
                      const SchemeParameters& parameters, int levels);
void SetComb(CQuorvView& view, SideViewState& sides, bool show);
// The comb's scale fitted again (and its doublings undone), doubled or
// halved; its teeth made twice as dense or half as dense. Each repaints;
// beyond kMaxCombSteps either way they change nothing.
void OnCombFit(CQuorvView& view, SideViewState& sides);
void OnCombLonger(CQuorvView& view, SideViewState& sides);
void OnCombShorter(CQuorvView& view, SideViewState& sides);
void OnCombDenser(CQuorvView& view, SideViewState& sides);
void OnCombSparser(CQuorvView& view, SideViewState& sides);
