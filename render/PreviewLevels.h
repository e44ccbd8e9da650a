// SPDX-License-Identifier: MIT
// The preview's levels, each kept in storage of its own, so that when only
// the coordinates of some control points changed each level is worked out
// again only where it reads them: the same records, bit for bit, as
// RefinePreview gives afresh.
#pragma once

#include <vector>

#include "editor/Workspace.h"
#include "refine/SchemeTable.h"
#include "render/SideViewState.h"
#include "render/SpanList.h"

struct PreviewResult;

class PreviewLevels {
  public:
    // Makes the storage (left uninitialised): every level of every preview
    // fits in it, about as much as two arrays of kMaxPoints points.
    PreviewLevels();
    PreviewLevels(const PreviewLevels&) = delete;
    PreviewLevels& operator=(const PreviewLevels&) = delete;

    // Refines p[0 .. n-1] as RefinePreview does. `changed` names the records
    // of p that may differ from the input of the last call (all: anything);
    // the stretches of the result that may differ from the last call's
    // result are stored in `resultChanged` (all when anything may: a count,
    // a static flag, the closing of a level, the scheme or the levels
    // changed, or there was no last result).
    PreviewResult Update(const CurvePoint* p, int n, int scheme, int levels,
                         const SpanList& changed, SpanList& resultChanged);

    // Forgets the last result: the next Update refines every level.
    void Forget() noexcept { m_valid = false; }

    // Records the storage holds, for the whole preview.
    static std::size_t Capacity() noexcept;

  private:
    struct Level {
        int offset = 0; // in m_store (level 0: the input, not stored)
        int count = 0;
        bool closed = false;
        std::vector<int> statics; // indices of the static records ("sp3" only), increasing
    };
    PreviewResult Refresh(const CurvePoint* p, int n, int scheme, int levels);
    bool UpdateLevels(const CurvePoint* p, const SpanList& changed, SpanList& resultChanged);
    bool Keep(Level& level, const CurvePoint* records) noexcept;

    PointArray m_store;
    Level m_levels[kMaxPreviewLevels + 1];
    bool m_valid = false; // the levels are those of the last Update's input
    bool m_statics = false;
    int m_scheme = kPreviewNone;
    int m_asked = 0;
    int m_reached = 0;
};
