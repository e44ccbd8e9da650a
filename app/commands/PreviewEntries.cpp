// SPDX-License-Identifier: MIT
// The preview menu's scheme entries.
#include "app/commands/PreviewEntries.h"

#include <array>

#include "refine/SchemeTable.h"
#include "render/SideViewState.h"

namespace {

constexpr std::array kPreviewEntries = {
    PreviewEntry{SCHEME_SP3, "sp&3", "previewSp3"},
    PreviewEntry{SCHEME_SP4, "sp&4", "previewSp4"},
    PreviewEntry{SCHEME_BUTTERFLY, "&Butterfly", "previewButterfly"},
    // The member Curve > Scheme Family... chose; the window names it.
    PreviewEntry{kPreviewFamily, "Scheme Famil&y Member", "previewFamily"},
};

} // namespace

std::span<const PreviewEntry> PreviewEntries() {
    return kPreviewEntries;
}
