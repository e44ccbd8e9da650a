// SPDX-License-Identifier: MIT
// The damage of the preview and the comb between two retained frames: a
// comparison of the kept and the new arrays from both ends, the boxes of the
// lines in between, and the redraw of the lines that reach the box.
#include "render/SideViewDamage.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace {

// The pixels the line a-b may draw on the canvas: the polygon's rule for
// its lines (render/PartialRedraw.h).
PixelBox LineBox(CurvePoint a, CurvePoint b, int width, int height) noexcept {
    return OnCanvas(SegmentBox(a, b, width, height), width, height);
}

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
    PixelBox& box;

    void Lines(const CurvePoint* p, int n, int k) const {
        if (k >= 1 && k < n)
            box.Add(LineBox(p[k - 1], p[k], width, height));
    }
    void Lines(const CombTooth* t, int n, int k) const {
        if (k >= n)
            return;
        if (t[k].line)
            box.Add(LineBox(LineStart(t[k]), LineEnd(t[k]), width, height));
        if (k >= 1)
            box.Add(LineBox(Tip(t[k - 1]), Tip(t[k]), width, height));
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

// The lines of a (as kept) and b (as now) that are not the same in both. Of
// equal counts, an element that differs changes its own lines and the next
// element's; otherwise every element between the common ends does, and the
// first one after them, whose line from the changed part is new.
template <class T>
void AddChanged(const T* a, int na, const T* b, int nb, int prefix, int suffix, const Damage& d) {
    if (na == nb) {
        for (int i = prefix; i < na - suffix; ++i) {
            if (Same(a[i], b[i]))
                continue;
            d.Lines(a, na, i);
            d.Lines(a, na, i + 1);
            d.Lines(b, nb, i);
            d.Lines(b, nb, i + 1);
        }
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

} // namespace

bool SideViewHistory::AddDamage(const SideViewFrame& now, int width, int height, PixelBox& damage) {
    m_compared = false;
    if (!m_kept)
        return false;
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
    // The line from the last tip back to the first.
    const bool keptClosing = m_combClosed && keptTeeth >= 2;
    const bool closing = now.combClosed && now.teethCount >= 2;
    if (keptClosing && closing && Same(m_teeth.front(), now.teeth[0]) &&
        Same(m_teeth.back(), now.teeth[now.teethCount - 1]))
        return true;
    if (keptClosing)
        damage.Add(LineBox(Tip(m_teeth.back()), Tip(m_teeth.front()), width, height));
    if (closing)
        damage.Add(LineBox(Tip(now.teeth[now.teethCount - 1]), Tip(now.teeth[0]), width, height));
    return true;
}

void SideViewHistory::Keep(const SideViewFrame& now) {
    CopyChanged(m_points, now.points, now.count, m_compared, m_pointSpan.prefix,
                m_pointSpan.suffix);
    CopyChanged(m_teeth, now.teeth, now.teethCount, m_compared, m_toothSpan.prefix,
                m_toothSpan.suffix);
    m_combClosed = now.combClosed;
    m_combScale = now.combScale;
    m_kept = true;
    m_compared = false;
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
