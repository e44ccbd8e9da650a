// SPDX-License-Identifier: MIT
// What the window shows of each refinement scheme: its two toolbar commands
// with their identifier names and images, and its entry in the preview menu.
// One row per row of the scheme table, in its order.
#pragma once

#include <span>
#include <string_view>

struct SchemeCommandRow {
    int scheme;    // the scheme table's number
    int forwardId; // the toolbar commands
    int reverseId;
    std::string_view forwardIdName; // their identifier names, as scripts write them
    std::string_view reverseIdName;
    int forwardImage; // images of the toolbar strip (res/toolbar.bmp)
    int reverseImage;
    std::string_view menuText;   // the preview menu's entry ("sp&3")
    std::string_view objectName; // the preview menu entry's object name
};

std::span<const SchemeCommandRow> SchemeCommands();

// The row whose forward or reverse command is `id` (reverse set to which);
// null when `id` is neither.
const SchemeCommandRow* FindSchemeCommand(int id, bool& reverse) noexcept;
