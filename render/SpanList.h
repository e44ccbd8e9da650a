// SPDX-License-Identifier: MIT
// What changed in an array since it was last read: a few stretches of
// records, or anything.
#pragma once

#include <algorithm>

#include "render/SideViewChanges.h"

struct SpanList {
    static constexpr int kMax = 8;
    bool all = true; // anything may have changed (the spans say nothing)
    int count = 0;   // disjoint, increasing, none empty
    IndexSpan at[kMax];

    static SpanList None() noexcept {
        SpanList s;
        s.all = false;
        return s;
    }
    bool Empty() const noexcept { return !all && count == 0; }

    // Adds records lo .. hi-1, joining the spans it meets or touches; when
    // there would be more than kMax, the two nearest are joined with what
    // lies between (the spans may then name records that did not change).
    void Add(int lo, int hi) noexcept {
        if (all || lo >= hi)
            return;
        int i = 0;
        while (i < count && at[i].hi < lo)
            ++i;
        int j = i;
        while (j < count && at[j].lo <= hi) {
            lo = std::min(lo, at[j].lo);
            hi = std::max(hi, at[j].hi);
            ++j;
        }
        // Spans i .. j-1 become the one span.
        if (j == i) {
            if (count == kMax) {
                JoinNearest();
                Add(lo, hi);
                return;
            }
            std::copy_backward(at + i, at + count, at + count + 1);
            ++count;
        } else {
            std::copy(at + j, at + count, at + i + 1);
            count -= j - i - 1;
        }
        at[i] = {lo, hi};
    }
    void Add(const SpanList& other) noexcept {
        if (other.all) {
            all = true;
            count = 0;
            return;
        }
        for (int k = 0; k < other.count; ++k)
            Add(other.at[k].lo, other.at[k].hi);
    }
    // Joins spans until at most `most` are left.
    void AtMost(int most) noexcept {
        while (count > most)
            JoinNearest();
    }

  private:
    void JoinNearest() noexcept {
        int best = 0;
        for (int k = 1; k + 1 < count; ++k)
            if (at[k + 1].lo - at[k].hi < at[best + 1].lo - at[best].hi)
                best = k;
        at[best].hi = at[best + 1].hi;
        std::copy(at + best + 2, at + count, at + best + 1);
        --count;
    }
};
