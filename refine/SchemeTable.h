// SPDX-License-Identifier: MIT
// Everything the program knows of each refinement scheme, in one table: its
// names and log prefixes, its two commands and their toolbar images, its
// forward and reverse rules, whether it needs a closed polygon and what it
// does with static points. Refine, Unrefine, the command table, the preview,
// the toolbar and the script runner all read it; a scheme is one row.
#pragma once

#include <span>
#include <string_view>

#include "editor/CurvePoint.h"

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
    int scheme;                   // its number: SCHEME_SP3 ... (editor/CQuorvView.h)
    std::string_view name;        // "sp3": the step's name in the history and the preview
    std::string_view reverseName; // "sp3 Reverse"
    const char* forwardLog;       // first line of a forward step's log entry
    const char* reverseLog;       // first line of a reverse step's log entry
    int forwardId;                // the toolbar commands
    int reverseId;
    std::string_view forwardIdName; // their identifier names, as scripts write them
    std::string_view reverseIdName;
    int forwardImage; // images of the toolbar strip (res/toolbar.bmp)
    int reverseImage;
    std::string_view menuText;   // the preview menu's entry ("sp&3")
    std::string_view scriptName; // the script runner's name ("sp3", "butterfly")
    std::string_view objectName; // the preview menu entry's object name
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

// The row whose forward or reverse command is `id` (reverse set to which);
// null when `id` is neither.
const SchemeRow* FindSchemeCommand(int id, bool& reverse) noexcept;
