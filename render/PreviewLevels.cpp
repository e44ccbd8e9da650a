// SPDX-License-Identifier: MIT
// The preview's levels, refined whole or again only where their input
// changed.
#include "render/PreviewLevels.h"

#include <algorithm>
#include <new>

#include "refine/SchemeUnits.h"
#include "refine/Schemes.h"
#include "render/Preview.h"

namespace {

// Every level but the first has at least twice its input's records less
// three (each scheme adds a point on every edge), so levels 1 .. k hold
// fewer than twice the last one's records plus 3k: the capacity below holds
// every preview RefinePreview makes.
constexpr std::size_t kStoreCapacity =
    2 * static_cast<std::size_t>(kMaxPoints) + 3 * static_cast<std::size_t>(kMaxPreviewLevels);

// The smallest polygon whose levels are worked out again in stretches; a
// smaller one is refined whole.
constexpr int kLeastIncremental = 4;

} // namespace

PreviewLevels::PreviewLevels() : m_store(AllocatePointArray(kStoreCapacity)) {}

std::size_t PreviewLevels::Capacity() noexcept {
    return kStoreCapacity;
}

bool PreviewLevels::Keep(Level& level, const CurvePoint* records) noexcept {
    level.statics.clear();
    try {
        for (int i = 0; i < level.count; ++i)
            if (records[i].bStatic)
                level.statics.push_back(i);
    } catch (const std::bad_alloc&) {
        std::vector<int>().swap(level.statics);
        return false;
    }
    return true;
}

PreviewResult PreviewLevels::Refresh(const CurvePoint* p, int n, int scheme, int levels) {
    m_valid = false;
    m_scheme = scheme;
    m_asked = levels;
    m_reached = 0;
    PreviewResult r;
    r.points = p;
    r.count = n;
    m_levels[0].offset = 0;
    m_levels[0].count = n;
    m_levels[0].closed = IsClosedPolygon(p, n);
    std::size_t offset = 0;
    for (int level = 1; level <= levels; ++level) {
        // As RefinePreview: the press itself, stopped where it would be
        // refused or pass the capacity.
        const RefineRefusal refusal = CheckRefinePolygon(r.points, r.count, scheme);
        const int count =
            refusal == RefineRefusal::None ? RefinedCount(r.points, r.count, scheme) : 0;
        const bool fits = refusal == RefineRefusal::None && count <= kMaxPoints &&
                          offset + static_cast<std::size_t>(count) <= kStoreCapacity;
        if (!fits) {
            if (level == 1) {
                r.refusal = refusal == RefineRefusal::None ? RefineRefusal::Capacity : refusal;
                r.points = nullptr;
                r.count = 0;
            }
            break;
        }
        CurvePoint* out = m_store.get() + offset;
        r.count = RefineRule(r.points, r.count, scheme, out);
        r.points = out;
        r.levels = level;
        Level& kept = m_levels[level];
        kept.offset = static_cast<int>(offset);
        kept.count = r.count;
        kept.closed = IsClosedPolygon(out, r.count);
        offset += static_cast<std::size_t>(r.count);
    }
    m_reached = r.levels;
    // "sp3" places each record by the static points before it: the inputs'
    // are kept. Short of memory the levels are refined whole next time.
    bool kept = true;
    if (scheme == SCHEME_SP3)
        for (int level = 0; level < m_reached && kept; ++level)
            kept = Keep(m_levels[level], level == 0 ? p : m_store.get() + m_levels[level].offset);
    m_valid = kept && m_reached > 0 && n >= kLeastIncremental;
    return r;
}

bool PreviewLevels::UpdateLevels(const CurvePoint* p, const SpanList& changed,
                                 SpanList& resultChanged) {
    SpanList in = changed;
    for (int level = 1; level <= m_reached; ++level) {
        const Level& from = m_levels[level - 1];
        const Level& to = m_levels[level];
        const CurvePoint* input = level == 1 ? p : m_store.get() + from.offset;
        CurvePoint* out = m_store.get() + to.offset;
        SpanList written = SpanList::None();
        for (int k = 0; k < in.count; ++k) {
            UnitStretch units[2];
            const int stretches = UnitsReading(m_scheme, from.count, from.closed, in.at[k].lo,
                                               in.at[k].hi - 1, units);
            for (int u = 0; u < stretches; ++u) {
                int before = 0;
                if (m_scheme == SCHEME_SP3)
                    before = static_cast<int>(
                        std::lower_bound(from.statics.begin(), from.statics.end(), units[u].lo) -
                        from.statics.begin());
                const int start = UnitStart(m_scheme, input, units[u].lo, before);
                const int end = RefineUnits(m_scheme, input, from.count, from.closed, units[u].lo,
                                            units[u].hi, before, out);
                written.Add(start, end);
                // The closing copy is the first record again.
                if (units[u].lo == 0 && from.closed) {
                    out[to.count - 1] = out[0];
                    written.Add(to.count - 1, to.count);
                }
            }
        }
        // A level whose ends changed may have closed or opened, which
        // changes the levels after it.
        if (written.count > 0 &&
            (written.at[0].lo == 0 || written.at[written.count - 1].hi == to.count) &&
            IsClosedPolygon(out, to.count) != to.closed)
            return false;
        in = written;
    }
    resultChanged = in;
    return true;
}

PreviewResult PreviewLevels::Update(const CurvePoint* p, int n, int scheme, int levels,
                                    const SpanList& changed, SpanList& resultChanged) {
    if (m_valid && !changed.all && scheme == m_scheme && levels == m_asked &&
        n == m_levels[0].count) {
        const Level& top = m_levels[m_reached];
        PreviewResult r;
        r.points = m_store.get() + top.offset;
        r.count = top.count;
        r.levels = m_reached;
        if (changed.Empty()) {
            resultChanged = SpanList::None();
            return r;
        }
        const bool ends = changed.at[0].lo == 0 || changed.at[changed.count - 1].hi == n;
        if ((!ends || IsClosedPolygon(p, n) == m_levels[0].closed) &&
            UpdateLevels(p, changed, resultChanged))
            return r;
    }
    resultChanged = SpanList{};
    return Refresh(p, n, scheme, levels);
}
