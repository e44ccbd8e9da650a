// SPDX-License-Identifier: MIT
// The preview menu's entry for each refinement scheme, one per row of the
// scheme table, in its order, and one for the chosen family member.
#pragma once

#include <span>
#include <string_view>

struct PreviewEntry {
    int scheme;                  // the scheme table's number
    std::string_view menuText;   // "sp&3"
    std::string_view objectName; // "previewSp3"
};

std::span<const PreviewEntry> PreviewEntries();
