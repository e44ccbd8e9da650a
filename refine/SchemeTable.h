// SPDX-License-Identifier: MIT
// The mathematics of each refinement scheme, in one table: its names and log
// prefixes, its forward and reverse rules, whether it needs a closed polygon
// and what it does with static points. Refine, Unrefine, the preview, the
// command table, the script runner and the Python module all read it; a
// scheme is one row. What the window shows of a scheme (its buttons and
// menu entries) is the command table's (app/commands/).
#pragma once

#include <span>
#include <string_view>

#include "editor/CurvePoint.h"

// Scheme numbers: each is its row's place in the table.
enum : int {
    SCHEME_SP3 = 0,
    SCHEME_SP4 = 1,
    SCHEME_BUTTERFLY = 2,
};

// What a forward step does with static points.
enum class StaticPoints {
    Kept,    // held in place ("sp3", "sp4")
    Cleared, // its command clears every flag before the step ("Butterfly")
};

// A forward rule: the refined polygon before its closing copy, written to out
// (which does not overlap in); returns the count written.
using ForwardRule = int (*)(const CurvePoint* in, int n, bool closed, CurvePoint* out) noexcept;
// How many records the forward rule writes, closing copy included.
using ForwardCount = int (*)(const CurvePoint* in, int n, bool closed) noexcept;
// A reverse rule: the coarse polygon, unflagged, at most n records.
using ReverseRule = int (*)(const CurvePoint* in, int n, bool closed, CurvePoint* out) noexcept;

struct SchemeRow {
    int scheme;                   // its number: SCHEME_SP3 ...
    std::string_view name;        // "sp3": the step's name in the history and the preview
    std::string_view reverseName; // "sp3 Reverse"
    const char* forwardLog;       // first line of a forward step's log entry
    const char* reverseLog;       // first line of a reverse step's log entry
    std::string_view scriptName;  // as scripts and Python name it ("sp3", "butterfly")
    ForwardRule refine;
    ForwardCount refinedCount;
    ReverseRule unrefine;
    bool closedOnly; // refuses a polygon that is not closed
    StaticPoints statics;
};

// Every scheme, in scheme number and toolbar order.
std::span<const SchemeRow> SchemeTable();

// The row of a scheme number; null for any other value.
const SchemeRow* FindScheme(int scheme) noexcept;
