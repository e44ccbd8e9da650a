// SPDX-License-Identifier: MIT
// The table of the refinement schemes, one row each.
#include "refine/SchemeTable.h"

#include <array>

#include "refine/Schemes.h"

namespace {

constexpr std::array kSchemes = {
    SchemeRow{SCHEME_SP3, "sp3", "sp3 Reverse", "--->sp3\r\n", "--->sp3 Reverse\r\n", "sp3",
              RefineSp3, RefinedCountSp3, UnrefineSp3, false, StaticPoints::Kept},
    SchemeRow{SCHEME_SP4, "sp4", "sp4 Reverse", "--->sp4\r\n", "--->sp4 Reverse\r\n", "sp4",
              RefineSp4, RefinedCountSp4, UnrefineSp4, false, StaticPoints::Kept},
    SchemeRow{SCHEME_BUTTERFLY, "Butterfly", "Butterfly Reverse", "--->Butterfly\r\n",
              "--->Butterfly Reverse\r\n", "butterfly", RefineButterfly, RefinedCountButterfly,
              UnrefineButterfly, true, StaticPoints::Cleared},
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
