// SPDX-License-Identifier: MIT
// The refinement preview and the drawing of both views beside the polygon.
#include "render/Preview.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "refine/SchemeTable.h"
#include "refine/Schemes.h"

namespace {

// Why a family member's next preview level cannot be made from p[0 .. n-1]:
// its input, its work or its result would not fit, or it needs a closed
// polygon; None when it can.
RefineRefusal FamilyLevelRefusal(const CurvePoint* p, int n, Family family,
                                 const SchemeParameters& parameters) {
    if (n > kMaxRefineInput ||
        FamilyBufferCount(p, n, family, parameters) > kFamilyPreviewRecords ||
        FamilyRefinedCount(p, n, family, parameters) > kMaxPoints)
        return RefineRefusal::Capacity;
    if (RowOf(family).closedOnly && !IsClosedPolygon(p, n))
        return RefineRefusal::NotClosed;
    return RefineRefusal::None;
}

bool IsScheme(int scheme) {
    return FindScheme(scheme) != nullptr;
}

// A scheme of the table or a family member.
bool IsPreviewOn(int scheme) {
    return IsScheme(scheme) || scheme == kPreviewFamily;
}

} // namespace

PreviewResult RefinePreview(const CurvePoint* p, int n, int scheme, int levels, CurvePoint* a,
                            CurvePoint* b) noexcept {
    PreviewResult r;
    r.points = p;
    r.count = n;
    for (int level = 1; level <= levels; ++level) {
        const RefineRefusal refusal = CheckRefinePolygon(r.points, r.count, scheme);
        const bool fits =
            refusal == RefineRefusal::None && RefinedCount(r.points, r.count, scheme) <= kMaxPoints;
        if (!fits) {
            if (level == 1) {
                r.refusal = refusal == RefineRefusal::None ? RefineRefusal::Capacity : refusal;
                r.points = nullptr;
                r.count = 0;
            }
            break;
        }
        // The rule is the press itself ("Butterfly" drops the static flags
        // as its button does), so the current polygon is only read.
        CurvePoint* out = r.points == a ? b : a;
        r.count = RefineRule(r.points, r.count, scheme, out);
        r.points = out;
        r.levels = level;
    }
    return r;
}

PreviewResult RefineFamilyPreview(const CurvePoint* p, int n, Family family,
                                  const SchemeParameters& parameters, int levels, CurvePoint* a,
                                  CurvePoint* b) noexcept {
    PreviewResult r;
    r.points = p;
    r.count = n;
    for (int level = 1; level <= levels; ++level) {
        const RefineRefusal refusal = FamilyLevelRefusal(r.points, r.count, family, parameters);
        if (refusal != RefineRefusal::None) {
            if (level == 1) {
                r.refusal = refusal;
                r.points = nullptr;
                r.count = 0;
            }
            break;
        }
        CurvePoint* out = r.points == a ? b : a;
        r.count = RefineFamily(r.points, r.count, family, parameters, out);
        r.points = out;
        r.levels = level;
    }
    return r;
}

SideViewBuffers::SideViewBuffers()
    : control(AllocatePointArray(kMaxRefineInput)), teeth(new CombTooth[kMaxPoints]) {
    frame.changes.serial = -1; // no frame yet
}

SideViewState::SideViewState() = default;
SideViewState::~SideViewState() = default;

SideViewBuffers& SideViews(const SceneInput& view) {
    if (!view.sides.m_pBuffers)
        view.sides.m_pBuffers = std::make_unique<SideViewBuffers>();
    return *view.sides.m_pBuffers;
}

namespace {

// The same bits, the static flag included.
bool SameRecord(const CurvePoint& a, const CurvePoint& b) noexcept {
    return SameCoordinates(a, b) && a.bStatic == b.bStatic;
}

// The points of the view's polygon that differ from the control polygon the
// preview last read, which then takes their values: all when the count or a
// static flag changed (or the polygon is too large for any preview). When
// the view's journal says only drags changed it since, only their points
// are looked at; otherwise every point.
SpanList ControlChanges(SideViewBuffers& s, const SceneInput& view) noexcept {
    const CurvePoint* p = view.Model().m_points.get();
    const int n = view.Model().m_nPoints;
    CurvePoint* kept = s.control.get();
    const unsigned long long since = s.journalSerial;
    s.journalSerial = view.Model().m_journal.Serial();
    if (n != s.controlCount || n > kMaxRefineInput) {
        s.controlCount = n <= kMaxRefineInput ? n : -1;
        if (s.controlCount > 0)
            std::copy(p, p + n, kept);
        return SpanList{};
    }
    SpanList changed = SpanList::None();
    bool flags = false;
    int moved[EditJournal::kKept];
    int count = 0;
    if (view.Model().m_journal.MovedSince(since, moved, count)) {
        for (int k = 0; k < count; ++k) {
            const int i = moved[k];
            // A drag of a point past the end (the polygon shrank under
            // it) changed nothing.
            if (i < 0 || i >= n || SameRecord(p[i], kept[i]))
                continue;
            flags = flags || p[i].bStatic != kept[i].bStatic;
            kept[i] = p[i];
            changed.Add(i, i + 1);
        }
        return flags ? SpanList{} : changed;
    }
    for (int i = 0; i < n; ++i) {
        if (SameRecord(p[i], kept[i]))
            continue;
        const int lo = i;
        for (; i < n && !SameRecord(p[i], kept[i]); ++i) {
            flags = flags || p[i].bStatic != kept[i].bStatic;
            kept[i] = p[i];
        }
        changed.Add(lo, i);
    }
    return flags ? SpanList{} : changed;
}

bool AnyStatic(const CurvePoint* p, int n) noexcept {
    for (int i = 0; i < n; ++i)
        if (p[i].bStatic)
            return true;
    return false;
}

// Every level of the member refined whole, each into its own storage.
PreviewResult RefreshFamilyLevels(SideViewBuffers& s, const CurvePoint* p, int n,
                                  const SideViewState& sides) {
    const Family family = sides.m_previewFamily;
    const SchemeParameters& parameters = sides.m_previewParameters;
    PreviewResult r;
    r.points = p;
    r.count = n;
    s.familyKept = false;
    for (int level = 1; level <= sides.m_nPreviewLevels; ++level) {
        const RefineRefusal refusal = FamilyLevelRefusal(r.points, r.count, family, parameters);
        if (refusal != RefineRefusal::None) {
            if (level == 1) {
                r.refusal = refusal;
                r.points = nullptr;
                r.count = 0;
            }
            break;
        }
        std::vector<CurvePoint>& out = s.familyLevels[level];
        const auto room =
            static_cast<std::size_t>(FamilyBufferCount(r.points, r.count, family, parameters));
        if (out.size() < room)
            out.resize(room);
        r.count = RefineFamily(r.points, r.count, family, parameters, out.data());
        r.points = out.data();
        r.levels = level;
        s.familyCounts[level] = r.count;
    }
    // Kept for a drag unless static points are kept by other rules ("sp3"'s
    // and "sp4"'s, for degree 2 and 3): a member that clears them reads
    // none, and its levels have none.
    if (r.points != nullptr &&
        (FamilyStatics(family, parameters) == StaticPoints::Cleared || !AnyStatic(p, n))) {
        s.familyKept = true;
        if (!SameMember(s.familyOf, s.familyParameters, family, parameters)) {
            s.familyOf = family;
            s.familyParameters = parameters;
        }
        s.familyAsked = sides.m_nPreviewLevels;
    }
    return r;
}

// The levels brought up to date where the control polygon changed, when
// each level's change stays local; otherwise refined whole.
PreviewResult UpdateFamilyPreview(SideViewBuffers& s, const CurvePoint* p, int n,
                                  const SideViewState& sides, const SpanList& changed) {
    const bool kept = !changed.all && s.familyKept && s.familyAsked == sides.m_nPreviewLevels &&
                      s.last.points != nullptr && s.lastScheme == kPreviewFamily &&
                      SameMember(s.familyOf, s.familyParameters, sides.m_previewFamily,
                                 sides.m_previewParameters);
    if (kept && changed.count == 0)
        return s.last;
    if (!kept || changed.count != 1) {
        s.previewChanged.Add(SpanList{});
        return RefreshFamilyLevels(s, p, n, sides);
    }
    const Family family = sides.m_previewFamily;
    const SchemeParameters& parameters = sides.m_previewParameters;
    if (s.familyScratch.size() < static_cast<std::size_t>(FamilyWindowScratch()))
        s.familyScratch.resize(static_cast<std::size_t>(FamilyWindowScratch()));
    int a = changed.at[0].lo;
    int b = changed.at[0].hi;
    const CurvePoint* in = p;
    int count = n;
    const bool closed = IsClosedPolygon(p, n);
    // A level whose change is not local leaves the earlier ones rewritten,
    // which the whole refinement then writes again.
    for (int level = 1; level <= s.last.levels; ++level) {
        int lo = 0;
        int hi = 0;
        if (!FamilyWindow(in, count, family, parameters, a, b, lo, hi)) {
            s.previewChanged.Add(SpanList{});
            return RefreshFamilyLevels(s, p, n, sides);
        }
        CurvePoint* out = s.familyLevels[level].data();
        const int outCount = s.familyCounts[level];
        hi = std::min(hi, outCount);
        RewriteFamilyWindow(in, count, family, parameters, lo, hi, out, s.familyScratch.data());
        if (closed && outCount > 0)
            out[outCount - 1] = out[0];
        in = out;
        count = outCount;
        a = lo;
        b = hi;
    }
    SpanList result = SpanList::None();
    result.Add(a, b);
    if (closed && count > 0)
        result.Add(count - 1, count);
    s.previewChanged.Add(result);
    return s.last;
}

} // namespace

PreviewResult ComputePreview(const SceneInput& view) {
    if (!IsPreviewOn(view.sides.m_nPreviewScheme))
        return {};
    SideViewBuffers& s = SideViews(view);
    const CurvePoint* p = view.Model().m_points.get();
    const int n = view.Model().m_nPoints;
    if (view.sides.m_nPreviewScheme == kPreviewFamily) {
        // The levels of a table scheme are refined whole when it comes back.
        const SpanList changed = ControlChanges(s, view);
        s.levels.Forget();
        s.last = UpdateFamilyPreview(s, p, n, view.sides, changed);
        s.lastScheme = kPreviewFamily;
        if (!SameMember(s.lastFamily, s.lastParameters, view.sides.m_previewFamily,
                        view.sides.m_previewParameters)) {
            s.lastFamily = view.sides.m_previewFamily;
            s.lastParameters = view.sides.m_previewParameters;
        }
        s.lastLevels = view.sides.m_nPreviewLevels;
        return s.last;
    }
    SpanList changed;
    s.last = s.levels.Update(p, n, view.sides.m_nPreviewScheme, view.sides.m_nPreviewLevels,
                             ControlChanges(s, view), changed);
    s.previewChanged.Add(changed);
    s.lastScheme = view.sides.m_nPreviewScheme;
    s.lastLevels = view.sides.m_nPreviewLevels;
    return s.last;
}

std::string PreviewStatusText(const SceneInput& view) {
    const int scheme = view.sides.m_nPreviewScheme;
    if (!IsPreviewOn(scheme))
        return {};
    const bool family = scheme == kPreviewFamily;
    const std::string name =
        family ? MemberName(view.sides.m_previewFamily, view.sides.m_previewParameters)
               : std::string(FindScheme(scheme)->name);
    // Normally the paint has just computed it; otherwise it is computed now.
    const SideViewBuffers* s = view.sides.m_pBuffers.get();
    const PreviewResult r =
        s && s->lastScheme == scheme &&
                (!family || SameMember(s->lastFamily, s->lastParameters, view.sides.m_previewFamily,
                                       view.sides.m_previewParameters))
            ? s->last
            : ComputePreview(view);
    std::string text = "Preview: ";
    text += name;
    switch (r.refusal) {
    case RefineRefusal::NotClosed:
        return text + " needs a closed polygon";
    case RefineRefusal::Capacity:
        return text + " would pass " + std::to_string(kMaxPoints) + " points";
    case RefineRefusal::None:
        break;
    }
    const int chosen = view.sides.m_pBuffers ? view.sides.m_pBuffers->lastLevels : r.levels;
    text += ", " + std::to_string(r.levels);
    if (r.levels < chosen)
        text += " of " + std::to_string(chosen);
    text += chosen == 1 ? " level, " : " levels, ";
    text += WithThousands(r.count) + (r.count == 1 ? " point" : " points");
    return text;
}

std::string WithThousands(long long n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    return n < 0 ? "-" + digits : digits;
}

std::string CombStatusText(const SceneInput& view) {
    if (!view.sides.m_bShowComb)
        return {};
    const int z = view.sides.m_nCombLonger;
    const std::string power = std::to_string(1 << (z < 0 ? -z : z));
    std::string text = "Comb: scale " + (z < 0 ? "1/" + power : power) + "x";
    const SideViewBuffers* s = view.sides.m_pBuffers.get();
    if (s == nullptr || !s->combShown)
        return text + ", no teeth";
    if (s->combStride == 1)
        return text + ", a tooth at every vertex";
    return text + ", a tooth every " + WithThousands(s->combStride) + " vertices";
}

std::string SideViewStatusText(const SceneInput& view) {
    const std::string preview = PreviewStatusText(view);
    const std::string comb = CombStatusText(view);
    if (preview.empty())
        return comb.empty() ? "Ready" : comb;
    return comb.empty() ? preview : preview + "; " + comb;
}

namespace {

// Whether frame `now` has the shape of `was`, so that its changes can be
// told as spans: the same counts, the same scale and the same closing line.
bool SameShape(const SideViewFrame& was, const SideViewFrame& now) noexcept {
    return (was.points == nullptr) == (now.points == nullptr) && was.count == now.count &&
           (was.teeth == nullptr) == (now.teeth == nullptr) && was.teethCount == now.teethCount &&
           SameBits(was.combScale, now.combScale) && was.combClosed == now.combClosed;
}

// Copies at most kMaxSpans spans of `from` to `to`, `count` taking their
// number; false when `from` says anything may have changed.
bool CopySpans(SpanList from, IndexSpan* to, int& count) noexcept {
    if (from.all)
        return false;
    from.AtMost(SideViewChanges::kMaxSpans);
    std::copy(from.at, from.at + from.count, to);
    count = from.count;
    return true;
}

} // namespace

SideViewFrame ComputeSideViews(const SceneInput& view) {
    static std::atomic<long long> computations{0};
    SideViewFrame f;
    f.changes.serial = ++computations;
    const bool preview = IsPreviewOn(view.sides.m_nPreviewScheme);
    if (!preview && !view.sides.m_bShowComb) {
        if (view.sides.m_pBuffers) {
            view.sides.m_pBuffers->frame = f;
            view.sides.m_pBuffers->previewChanged = SpanList{};
            view.sides.m_pBuffers->combOfPreview = false;
            view.sides.m_pBuffers->combOfControl = false;
        }
        return f;
    }
    SideViewBuffers& buffers = SideViews(view);
    // The comb follows the previewed polygon, or the current one when there
    // is no preview; a refused preview has neither.
    const CurvePoint* poly = view.Model().m_points.get();
    int n = view.Model().m_nPoints;
    SpanList pointsChanged = SpanList::None();
    if (preview) {
        const PreviewResult r = ComputePreview(view);
        poly = r.points;
        n = r.count;
        f.points = poly;
        f.count = n;
        pointsChanged = buffers.previewChanged;
    } else {
        // The copy of the control polygon now follows the comb's input:
        // the levels, refined from an older one, are refined whole next.
        buffers.levels.Forget();
    }
    buffers.previewChanged = SpanList::None();
    const SpanList controlChanged = preview ? SpanList{} : ControlChanges(buffers, view);
    // The teeth buffer holds one tooth for every point a polygon may have.
    buffers.combShown = false;
    SpanList teethChanged = SpanList::None();
    bool combOfPreview = false, combOfControl = false;
    if (view.sides.m_bShowComb && poly != nullptr && n <= kMaxPoints) {
        // The scale is fitted when the comb is switched on or fitted, and
        // kept, never by a paint: what is drawn does not depend on when the
        // frames were painted. The stride follows the polygon's mean edge,
        // which a drag changes little; the teeth the kept scale makes longer
        // than twice the fitted longest are cut.
        CombOptions options;
        options.scale = std::ldexp(view.sides.m_dCombFit, view.sides.m_nCombLonger);
        options.spacing = std::ldexp(kCombSpacing, -view.sides.m_nCombDenser);
        options.longest =
            std::ldexp(kCombLongestKept * kCombLongestTooth, view.sides.m_nCombLonger);
        CombTooth* teeth = buffers.teeth.get();
        // The changes of the preview (or of the control polygon) since the
        // last frame are those since the teeth were last built on it;
        // without them the builder compares.
        const bool sameInput = buffers.frame.teeth != nullptr &&
                               (preview ? buffers.combOfPreview : buffers.combOfControl);
        const SpanList* changed =
            sameInput ? (preview ? &pointsChanged : &controlChanged) : nullptr;
        f.teethCount = view.sides.m_dCombFit > 0.0
                           ? buffers.comb.Update(poly, n, teeth, &f.combScale, options,
                                                 &buffers.combStride, changed, teethChanged)
                           : 0;
        if (!(view.sides.m_dCombFit > 0.0))
            teethChanged = SpanList{};
        f.teeth = teeth;
        f.combClosed = n >= 2 && IsClosedPolygon(poly, n);
        buffers.combShown = f.teethCount > 0;
        combOfPreview = preview && view.sides.m_dCombFit > 0.0;
        combOfControl = !preview && view.sides.m_dCombFit > 0.0;
    }
    f.changes.known = buffers.frame.changes.serial == f.changes.serial - 1 &&
                      SameShape(buffers.frame, f) &&
                      CopySpans(pointsChanged, f.changes.points, f.changes.pointSpans) &&
                      CopySpans(teethChanged, f.changes.teeth, f.changes.toothSpans);
    if (!f.changes.known) {
        f.changes.pointSpans = 0;
        f.changes.toothSpans = 0;
    }
    buffers.frame = f;
    buffers.combOfPreview = combOfPreview;
    buffers.combOfControl = combOfControl;
    return f;
}

void SetPreview(CQuorvView& view, SideViewState& sides, int scheme, int levels) {
    if ((scheme != kPreviewNone && !IsPreviewOn(scheme)) || levels < kMinPreviewLevels ||
        levels > kMaxPreviewLevels)
        return;
    sides.m_nPreviewScheme = scheme;
    sides.m_nPreviewLevels = levels;
    if (sides.m_pBuffers)
        sides.m_pBuffers->lastScheme = kPreviewNone; // computed again by the paint
    view.Repaint();
}

void SetFamilyPreview(CQuorvView& view, SideViewState& sides, Family family,
                      const SchemeParameters& parameters, int levels) {
    if (!ParameterProblem(family, parameters).empty() || levels < kMinPreviewLevels ||
        levels > kMaxPreviewLevels)
        return;
    sides.m_nPreviewScheme = kPreviewFamily;
    sides.m_previewFamily = family;
    sides.m_previewParameters = parameters;
    sides.m_nPreviewLevels = levels;
    if (sides.m_pBuffers)
        sides.m_pBuffers->lastScheme = kPreviewNone; // computed again by the paint
    view.Repaint();
}

namespace {

// Fits the comb's scale to the polygon it follows now, whether or not a
// paint comes before the next edit: the previewed polygon when the preview
// is on (computed here if need be), else the current one.
void FitComb(const CQuorvView& view, SideViewState& sides) {
    sides.m_nCombLonger = 0;
    sides.m_dCombFit = 0.0;
    const CurvePoint* poly = view.Model().m_points.get();
    int n = view.Model().m_nPoints;
    if (IsPreviewOn(sides.m_nPreviewScheme)) {
        const PreviewResult r = ComputePreview(SceneInput{view, sides});
        poly = r.points;
        n = r.count;
    }
    if (poly != nullptr)
        sides.m_dCombFit = CombFitScale(poly, n);
}

// One more step of `steps` toward `by`, within kMaxCombSteps either way.
bool Step(int& steps, int by) {
    const int next = steps + by;
    if (next < -kMaxCombSteps || next > kMaxCombSteps)
        return false;
    steps = next;
    return true;
}

} // namespace

void SetComb(CQuorvView& view, SideViewState& sides, bool show) {
    const bool on = show && !sides.m_bShowComb;
    sides.m_bShowComb = show;
    if (on)
        FitComb(view, sides);
    view.Repaint();
}

void OnCombFit(CQuorvView& view, SideViewState& sides) {
    FitComb(view, sides);
    view.Repaint();
}

void OnCombLonger(CQuorvView& view, SideViewState& sides) {
    if (Step(sides.m_nCombLonger, 1))
        view.Repaint();
}

void OnCombShorter(CQuorvView& view, SideViewState& sides) {
    if (Step(sides.m_nCombLonger, -1))
        view.Repaint();
}

void OnCombDenser(CQuorvView& view, SideViewState& sides) {
    if (Step(sides.m_nCombDenser, 1))
        view.Repaint();
}

void OnCombSparser(CQuorvView& view, SideViewState& sides) {
    if (Step(sides.m_nCombDenser, -1))
        view.Repaint();
}
