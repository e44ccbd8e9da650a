// SPDX-License-Identifier: MIT
// What one computation of the preview and the comb changed against the
// computation before it, so that a retained frame can work out its damage
// and follow its indexes without comparing every record.
#pragma once

// Records lo .. hi-1 of an array.
struct IndexSpan {
    int lo = 0;
    int hi = 0;
};

struct SideViewChanges {
    // This computation's number: increasing by one with every computation of
    // the side views in the process, never repeated.
    long long serial = 0;
    // True when the spans below name every record of the preview's points
    // and of the comb's teeth that may differ from what computation
    // serial - 1 gave, with the same counts, the same comb scale and the
    // same closing line. False: anything may differ (a consumer compares or
    // draws whole).
    bool known = false;
    static constexpr int kMaxSpans = 4;
    // Disjoint, increasing, within the arrays.
    int pointSpans = 0;
    IndexSpan points[kMaxSpans];
    int toothSpans = 0;
    IndexSpan teeth[kMaxSpans];
};
