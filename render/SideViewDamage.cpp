// SPDX-License-Identifier: MIT
// The damage of the preview and the comb between two retained frames: a
// comparison of the kept and the new arrays from both ends, the boxes of the
// lines in between, and the redraw of the lines that reach the box.
#include "render/SideViewDamage.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>

namespace {

// The same vertices: a preview point is drawn through its coordinates only.
bool Same(const CurvePoint& a, const CurvePoint& b) noexcept {
    return SameCoordinates(a, b);
}

bool Same(const CombTooth& a, const CombTooth& b) noexcept {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.tipX, b.tipX) &&
           SameBits(a.tipY, b.tipY) && a.line == b.line && a.inflection == b.inflection &&
           (!a.inflection ||
            (std::bit_cast<std::uint32_t>(a.markX) == std::bit_cast<std::uint32_t>(b.markX) &&
             std::bit_cast<std::uint32_t>(a.markY) == std::bit_cast<std::uint32_t>(b.markY)));
}

// The two ends of the vertex's own line (the tooth or the mark).
CurvePoint LineStart(const CombTooth& t) noexcept {
    return {t.LineX0(), t.LineY0(), false};
}

CurvePoint LineEnd(const CombTooth& t) noexcept {
    return {t.LineX1(), t.LineY1(), false};
}

CurvePoint Tip(const CombTooth& t) noexcept {
    return {t.tipX, t.tipY, false};
}

// The lines element k of an array brings into the frame: of the preview, its
// segment from point k-1; of the comb, its own line (where it has one) and
// the tip line from tooth k-1. Indices past the end bring none.
struct Damage {
    int width;
    int height;
    DamageRegion& region;

    // The pixels the line a-b may draw on the canvas: the polygon's rule
    // for its lines (render/PartialRedraw.h).
    void Line(CurvePoint a, CurvePoint b) const { region.AddLine(a, b, width, height); }
    void Lines(const CurvePoint* p, int n, int k) const {
        if (k >= 1 && k < n)
            Line(p[k - 1], p[k]);
    }
    void Lines(const CombTooth* t, int n, int k) const {
        if (k >= n)
            return;
        if (t[k].line)
            Line(LineStart(t[k]), LineEnd(t[k]));
        if (k >= 1)
            Line(Tip(t[k - 1]), Tip(t[k]));
    }
};

// Elements 0 .. prefix-1 alike in a and b, then the longest run alike at
// both ends that does not overlap it.
template <class T>
void CompareEnds(const T* a, int na, const T* b, int nb, int& prefix, int& suffix) {
    const int common = std::min(na, nb);
    int p = 0;
    while (p < common && Same(a[p], b[p]))
        ++p;
    int s = 0;
    while (s < common - p && Same(a[na - 1 - s], b[nb - 1 - s]))
        ++s;
    prefix = p;
    suffix = s;
}

// Of two arrays of n elements, the lines of every element of lo .. hi-1
// that differs, and of the element after it, in both.
template <class T>
void AddDiffering(const T* a, const T* b, int n, int lo, int hi, const Damage& d) {
    for (int i = lo; i < hi; ++i) {
        if (Same(a[i], b[i]))
            continue;
        d.Lines(a, n, i);
        d.Lines(a, n, i + 1);
        d.Lines(b, n, i);
        d.Lines(b, n, i + 1);
    }
}

// The lines of a (as kept) and b (as now) that are not the same in both. Of
// equal counts, an element that differs changes its own lines and the next
// element's; otherwise every element between the common ends does, and the
// first one after them, whose line from the changed part is new.
template <class T>
void AddChanged(const T* a, int na, const T* b, int nb, int prefix, int suffix, const Damage& d) {
    if (na == nb) {
        AddDiffering(a, b, na, prefix, na - suffix, d);
        return;
    }
    for (int k = prefix; k <= na - suffix; ++k)
        d.Lines(a, na, k);
    for (int k = prefix; k <= nb - suffix; ++k)
        d.Lines(b, nb, k);
}

// Makes `kept` equal to now[0 .. count-1], copying only what lies between
// the common ends that CompareEnds found.
template <class T>
void CopyChanged(std::vector<T>& kept, const T* now, int count, bool compared, int prefix,
                 int suffix) {
    const auto n = static_cast<std::size_t>(count);
    if (!compared || now == nullptr) {
        kept.assign(now, now + n);
        return;
    }
    const std::size_t old = kept.size();
    const auto p = static_cast<std::size_t>(prefix);
    const auto s = static_cast<std::size_t>(suffix);
    // The kept suffix moves to where the new one is.
    if (n > old)
        kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(old - s), n - old, T{});
    else if (n < old)
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(p),
                   kept.begin() + static_cast<std::ptrdiff_t>(p + (old - n)));
    std::copy(now + p, now + (n - s), kept.begin() + static_cast<std::ptrdiff_t>(p));
}

// The line from the last tip back to the first, as it was and as it is,
// unless both frames have it between the same two teeth.
void AddClosing(const std::vector<CombTooth>& kept, bool keptClosed, const SideViewFrame& now,
                const Damage& d) {
    const int keptTeeth = static_cast<int>(kept.size());
    const bool keptClosing = keptClosed && keptTeeth >= 2;
    const bool closing = now.combClosed && now.teethCount >= 2;
    if (keptClosing && closing && Same(kept.front(), now.teeth[0]) &&
        Same(kept.back(), now.teeth[now.teethCount - 1]))
        return;
    if (keptClosing)
        d.Line(Tip(kept.back()), Tip(kept.front()));
    if (closing)
        d.Line(Tip(now.teeth[now.teethCount - 1]), Tip(now.teeth[0]));
}

int PointCount(const SideViewFrame& f) noexcept {
    return f.points != nullptr ? f.count : 0;
}

int ToothCount(const SideViewFrame& f) noexcept {
    return f.teeth != nullptr ? f.teethCount : 0;
}

// The lines that differ within the spans, as AddChanged finds them for
// arrays of equal counts: outside the spans the elements are the same.
template <class T>
void AddSpanned(const T* a, const T* b, int n, const IndexSpan* spans, int count, const Damage& d) {
    for (int s = 0; s < count; ++s)
        AddDiffering(a, b, n, spans[s].lo, spans[s].hi, d);
}

// The box on the tile index of preview unit u (its segment from point u - 1).
PixelBox PreviewUnitBox(const CurvePoint* p, int u, int width, int height) noexcept {
    return SegmentBox(p[u - 1], p[u], width, height);
}

// The box of comb unit u of `count` teeth: its own line and the tip line
// from tooth u - 1, or for u == count the closing line.
PixelBox CombUnitBox(const CombTooth* t, int count, int u, int width, int height) noexcept {
    if (u == count)
        return SegmentBox(Tip(t[count - 1]), Tip(t[0]), width, height);
    PixelBox b;
    if (t[u].line)
        b.Add(SegmentBox(LineStart(t[u]), LineEnd(t[u]), width, height));
    if (u >= 1)
        b.Add(SegmentBox(Tip(t[u - 1]), Tip(t[u]), width, height));
    return b;
}

// The comb's units: one per tooth, and the closing line's.
int CombUnits(int teeth, bool closed) noexcept {
    return teeth + (closed && teeth >= 2 ? 1 : 0);
}

// Appends units lo .. hi to the increasing list `units`, each once.
void AddUnits(std::vector<int>& units, int lo, int hi) {
    if (!units.empty())
        lo = std::max(lo, units.back() + 1);
    for (int u = lo; u <= hi; ++u)
        units.push_back(u);
}

} // namespace

bool SideViewHistory::Follows(const SideViewFrame& now) const noexcept {
    const SideViewChanges& c = now.changes;
    if (!m_kept || m_serial == 0 || !c.known || c.serial != m_serial + 1)
        return false;
    const int points = PointCount(now), teeth = ToothCount(now);
    if (points != static_cast<int>(m_points.size()) || teeth != static_cast<int>(m_teeth.size()) ||
        now.combClosed != m_combClosed || (teeth > 0 && !SameBits(now.combScale, m_combScale)))
        return false;
    return SpansWithin(c.points, c.pointSpans, points) && SpansWithin(c.teeth, c.toothSpans, teeth);
}

bool SideViewHistory::AddSpanDamage(const SideViewFrame& now, int width, int height,
                                    DamageRegion& damage) {
    const Damage d{width, height, damage};
    const SideViewChanges& c = now.changes;
    AddSpanned(m_points.data(), now.points, PointCount(now), c.points, c.pointSpans, d);
    AddSpanned(m_teeth.data(), now.teeth, ToothCount(now), c.teeth, c.toothSpans, d);
    AddClosing(m_teeth, m_combClosed, now, d);
    return true;
}

bool SideViewHistory::AddDamage(const SideViewFrame& now, int width, int height,
                                DamageRegion& damage) {
    m_compared = false;
    m_follows = false;
    if (!m_kept)
        return false;
    if (Follows(now)) {
        m_follows = true;
        AddSpanDamage(now, width, height, damage);
        if (m_preview.valid && m_indexSerial == m_serial && m_indexWidth == width &&
            m_indexHeight == height) {
            try {
                FollowIndexes(now);
            } catch (const std::bad_alloc&) {
                // Short of memory: the units are listed by passes instead.
                DropIndexes();
                m_indexFailed = true;
            }
        } else {
            DropIndexes();
        }
        return true;
    }
    DropIndexes();
    m_indexFailed = false;
    const int keptPoints = static_cast<int>(m_points.size());
    const int keptTeeth = static_cast<int>(m_teeth.size());
    CompareEnds(m_points.data(), keptPoints, now.points, now.count, m_pointSpan.prefix,
                m_pointSpan.suffix);
    CompareEnds(m_teeth.data(), keptTeeth, now.teeth, now.teethCount, m_toothSpan.prefix,
                m_toothSpan.suffix);
    m_compared = true;
    if (keptTeeth > 0 && now.teethCount > 0 && !SameBits(m_combScale, now.combScale))
        return false;

    const Damage d{width, height, damage};
    AddChanged(m_points.data(), keptPoints, now.points, now.count, m_pointSpan.prefix,
               m_pointSpan.suffix, d);
    AddChanged(m_teeth.data(), keptTeeth, now.teeth, now.teethCount, m_toothSpan.prefix,
               m_toothSpan.suffix, d);
    AddClosing(m_teeth, m_combClosed, now, d);
    return true;
}

void SideViewHistory::FollowIndexes(const SideViewFrame& now) {
    const int w = m_indexWidth, h = m_indexHeight;
    const SideViewChanges& c = now.changes;
    // A point moves the segments into it and out of it.
    const int points = PointCount(now);
    m_units.clear();
    for (int s = 0; s < c.pointSpans; ++s)
        AddUnits(m_units, std::max(c.points[s].lo, 1), std::min(c.points[s].hi, points - 1));
    for (const int u : m_units) {
        m_preview.Remove(u, PreviewUnitBox(m_points.data(), u, w, h));
        m_preview.Insert(u, PreviewUnitBox(now.points, u, w, h));
    }
    // A tooth moves its own unit and the next one's tip line, and the
    // closing line at either end.
    const int teeth = ToothCount(now);
    const bool closing = CombUnits(teeth, now.combClosed) > teeth;
    m_units.clear();
    bool closingMoves = false;
    for (int s = 0; s < c.toothSpans; ++s) {
        const IndexSpan& span = c.teeth[s];
        if (span.lo == span.hi)
            continue;
        AddUnits(m_units, span.lo, std::min(span.hi, teeth - 1));
        closingMoves = closingMoves || span.lo == 0 || span.hi == teeth;
    }
    if (closing && closingMoves)
        AddUnits(m_units, teeth, teeth);
    for (const int u : m_units) {
        m_comb.Remove(u, CombUnitBox(m_teeth.data(), teeth, u, w, h));
        m_comb.Insert(u, CombUnitBox(now.teeth, teeth, u, w, h));
    }
    m_indexSerial = c.serial;
}

bool SideViewHistory::BuildIndexes(const SideViewFrame& now, int width, int height) {
    const CurvePoint* p = now.points;
    const CombTooth* t = now.teeth;
    const int teeth = ToothCount(now);
    bool built = false;
    try {
        built = m_preview.Build(
                    1, PointCount(now), width, height,
                    [p, width, height](int u) { return PreviewUnitBox(p, u, width, height); }) &&
                m_comb.Build(0, CombUnits(teeth, now.combClosed), width, height,
                             [t, teeth, width, height](int u) {
                                 return CombUnitBox(t, teeth, u, width, height);
                             });
    } catch (const std::bad_alloc&) {
        built = false; // short of memory: as with too many entries
    }
    if (!built) {
        DropIndexes();
        m_indexFailed = true;
        return false;
    }
    m_indexSerial = now.changes.serial;
    m_indexWidth = width;
    m_indexHeight = height;
    return true;
}

void SideViewHistory::DropIndexes() noexcept {
    m_preview.valid = false;
    m_comb.valid = false;
    m_indexSerial = 0;
}

void SideViewHistory::Forget() noexcept {
    m_serial = 0;
    DropIndexes();
    m_indexFailed = false;
}

void SideViewHistory::ListWithin(const SideViewFrame& now, const PixelBox& box, int width,
                                 int height, std::vector<int>& previewUnits,
                                 std::vector<int>& combUnits) {
    const bool indexed = m_follows && m_preview.valid && m_comb.valid &&
                         m_indexSerial == now.changes.serial && m_indexWidth == width &&
                         m_indexHeight == height;
    if (!indexed && (!m_follows || m_indexFailed || !BuildIndexes(now, width, height))) {
        ListSideViewsWithin(now, box, previewUnits, combUnits);
        return;
    }
    const auto mayMeet = [&box](CurvePoint a, CurvePoint b) { return SegmentMayMeet(a, b, box); };
    const CurvePoint* p = now.points;
    m_preview.Query(
        box, [p, &mayMeet](int u) { return mayMeet(p[u - 1], p[u]); }, previewUnits);
    const CombTooth* t = now.teeth;
    const int count = ToothCount(now);
    m_comb.Query(
        box,
        [t, count, &mayMeet](int k) {
            if (k == count)
                return mayMeet(Tip(t[count - 1]), Tip(t[0]));
            return (t[k].line && mayMeet(LineStart(t[k]), LineEnd(t[k]))) ||
                   (k >= 1 && mayMeet(Tip(t[k - 1]), Tip(t[k])));
        },
        combUnits);
}

void SideViewHistory::Keep(const SideViewFrame& now) {
    if (m_follows || Follows(now)) {
        // The same counts: only the spans are copied.
        const SideViewChanges& c = now.changes;
        for (int s = 0; s < c.pointSpans; ++s)
            std::copy(now.points + c.points[s].lo, now.points + c.points[s].hi,
                      m_points.begin() + c.points[s].lo);
        for (int s = 0; s < c.toothSpans; ++s)
            std::copy(now.teeth + c.teeth[s].lo, now.teeth + c.teeth[s].hi,
                      m_teeth.begin() + c.teeth[s].lo);
    } else {
        CopyChanged(m_points, now.points, now.count, m_compared, m_pointSpan.prefix,
                    m_pointSpan.suffix);
        CopyChanged(m_teeth, now.teeth, now.teethCount, m_compared, m_toothSpan.prefix,
                    m_toothSpan.suffix);
    }
    m_combClosed = now.combClosed;
    m_combScale = now.combScale;
    m_kept = true;
    m_serial = now.changes.serial;
    // The indexes stay only when they follow this frame.
    if (m_indexSerial != m_serial)
        DropIndexes();
    m_compared = false;
    m_follows = false;
}

bool SpansWithin(const IndexSpan* spans, int count, int n) noexcept {
    if (count < 0 || count > SideViewChanges::kMaxSpans)
        return false;
    int end = 0;
    for (int s = 0; s < count; ++s) {
        if (spans[s].lo < end || spans[s].hi < spans[s].lo || spans[s].hi > n)
            return false;
        end = spans[s].hi;
    }
    return true;
}

void ListSideViewsWithin(const SideViewFrame& views, const PixelBox& box,
                         std::vector<int>& previewUnits, std::vector<int>& combUnits) {
    const auto mayMeet = [&box](CurvePoint a, CurvePoint b) { return SegmentMayMeet(a, b, box); };
    previewUnits.clear();
    combUnits.clear();
    const CurvePoint* p = views.points;
    for (int i = 1; p != nullptr && i < views.count; ++i)
        if (mayMeet(p[i - 1], p[i]))
            previewUnits.push_back(i);
    const CombTooth* t = views.teeth;
    const int count = t != nullptr ? views.teethCount : 0;
    for (int k = 0; k < count; ++k)
        if ((t[k].line && mayMeet(LineStart(t[k]), LineEnd(t[k]))) ||
            (k >= 1 && mayMeet(Tip(t[k - 1]), Tip(t[k]))))
            combUnits.push_back(k);
    if (views.combClosed && count >= 2 && mayMeet(Tip(t[count - 1]), Tip(t[0])))
        combUnits.push_back(count);
}
