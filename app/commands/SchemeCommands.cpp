// SPDX-License-Identifier: MIT
// The scheme commands, one row per scheme.
#include "app/commands/SchemeCommands.h"

#include <array>

#include "editor/Commands.h"
#include "refine/SchemeTable.h"

namespace {

// Keeps one constant table that is handed out whole as a span or searched by command id; both
// results point into the table itself, so they stay valid while the program runs.
constexpr std::array kSchemeCommands = {
    SchemeCommandRow{SCHEME_SP3, ID_SCHEME_SP3, ID_SCHEME_SP3_REVERSE, "ID_SCHEME_SP3",
                     "ID_SCHEME_SP3_REVERSE", 4, 5, "sp&3", "previewSp3"},
    SchemeCommandRow{SCHEME_SP4, ID_SCHEME_SP4, ID_SCHEME_SP4_REVERSE, "ID_SCHEME_SP4",
                     "ID_SCHEME_SP4_REVERSE", 6, 7, "sp&4", "previewSp4"},
    SchemeCommandRow{SCHEME_BUTTERFLY, ID_SCHEME_BUTTERFLY, ID_SCHEME_BUTTERFLY_REVERSE,
                     "ID_SCHEME_BUTTERFLY", "ID_SCHEME_BUTTERFLY_REVERSE", 8, 9, "&Butterfly",
                     "previewButterfly"},
};

} // namespace

std::span<const SchemeCommandRow> SchemeCommands() {
    return kSchemeCommands;
}

const SchemeCommandRow* FindSchemeCommand(int id, bool& reverse) noexcept {
    for (const SchemeCommandRow& row : kSchemeCommands) {
        if (row.forwardId == id || row.reverseId == id) {
            // ID_SCHEME_SP4_REVERSE gives the second row with true, ID_SCHEME_SP4 the same row
            // with false.
            reverse = row.reverseId == id;
            return &row;
        }
    }
    // `reverse` still holds the caller's value here, so it means something only after a non-null
    // result.
    return nullptr;
}
