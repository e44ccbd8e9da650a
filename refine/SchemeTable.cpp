// SPDX-License-Identifier: MIT
// The table of the refinement schemes, one row each.
#include "refine/SchemeTable.h"

#include <array>
#include <vector>

#include "editor/CQuorvView.h" // scheme numbers
#include "editor/Commands.h"
#include "refine/Schemes.h"

namespace {

// Rows sit in a compile-time array in scheme-number order, so a number lookup is a bounds check
// and an index, while a command id is found by scanning the rows. The spans and row pointers
// handed out refer to static storage and stay valid for the whole run. The command-name list is
// built from the same array on first use, so a new row reaches it without further edits.
constexpr std::array kSchemes = {
    SchemeRow{SCHEME_SP3, "sp3", "sp3 Reverse", "--->sp3\r\n", "--->sp3 Reverse\r\n", ID_SCHEME_SP3,
              ID_SCHEME_SP3_REVERSE, "ID_SCHEME_SP3", "ID_SCHEME_SP3_REVERSE", 4, 5, "sp&3", "sp3",
              "previewSp3", RefineSp3, RefinedCountSp3, UnrefineSp3, false, StaticPoints::Kept},
    SchemeRow{SCHEME_SP4, "sp4", "sp4 Reverse", "--->sp4\r\n", "--->sp4 Reverse\r\n", ID_SCHEME_SP4,
              ID_SCHEME_SP4_REVERSE, "ID_SCHEME_SP4", "ID_SCHEME_SP4_REVERSE", 6, 7, "sp&4", "sp4",
              "previewSp4", RefineSp4, RefinedCountSp4, UnrefineSp4, false, StaticPoints::Kept},
    SchemeRow{SCHEME_BUTTERFLY, "Butterfly", "Butterfly Reverse", "--->Butterfly\r\n",
              "--->Butterfly Reverse\r\n", ID_SCHEME_BUTTERFLY, ID_SCHEME_BUTTERFLY_REVERSE,
              "ID_SCHEME_BUTTERFLY", "ID_SCHEME_BUTTERFLY_REVERSE", 8, 9, "&Butterfly", "butterfly",
              "previewButterfly", RefineButterfly, RefinedCountButterfly, UnrefineButterfly, true,
              StaticPoints::Cleared},
};

// Scheme numbers are the rows' places, so that a number finds its row at once.
constexpr bool NumbersArePlaces() {
    for (std::size_t i = 0; i < kSchemes.size(); ++i)
        if (kSchemes[i].scheme != static_cast<int>(i))
            return false;
    return true;
}
// A row inserted or moved without renumbering stops the build here; otherwise FindScheme could
// return another scheme's row.
static_assert(NumbersArePlaces());

} // namespace

std::span<const SchemeRow> SchemeTable() {
    return kSchemes;
}

const SchemeRow* FindScheme(int scheme) noexcept {
    // With three rows, 0 to 2 pass, while -1 and 3 give null, which UnrefineRule and Unrefine test
    // for.
    if (scheme < 0 || scheme >= static_cast<int>(kSchemes.size()))
        return nullptr;
    return &kSchemes[static_cast<std::size_t>(scheme)];
}

const SchemeRow* FindSchemeCommand(int id, bool& reverse) noexcept {
    for (const SchemeRow& row : kSchemes) {
        if (row.forwardId == id || row.reverseId == id) {
            // Written only on a match, so the caller's value survives a null return.
            reverse = row.reverseId == id;
            return &row;
        }
    }
    return nullptr;
}

// The command table's rows for the schemes (editor/Commands.h).
std::span<const CommandName> SchemeCommandNames() {
    // Built on the first call and not changed afterwards, which keeps the returned span valid.
    // Three rows give six entries, a forward command directly before its reverse.
    static const std::vector<CommandName> names = [] {
        std::vector<CommandName> v;
        for (const SchemeRow& row : kSchemes) {
            v.push_back({row.forwardId, row.forwardIdName});
            v.push_back({row.reverseId, row.reverseIdName});
        }
        return v;
    }();
    return names;
}
