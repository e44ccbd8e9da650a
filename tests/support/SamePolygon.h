// SPDX-License-Identifier: MIT
// Compares polygons record by record, bit for bit; a failure names the first
// index that differs and prints both records to 17 significant digits.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "editor/CurvePoint.h"

using Poly = std::vector<CurvePoint>;

// Both coordinates bit for bit (so 0 and -0 differ), and the flag.
inline bool SameBits(const CurvePoint& a, const CurvePoint& b) {
    return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
           std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y) &&
           a.bStatic == b.bStatic;
}

// A record at 17 significant digits, which tell every two doubles apart.
inline std::string Show(const CurvePoint& p) {
    std::ostringstream os;
    os.precision(17);
    os << "(" << p.x << ", " << p.y << (p.bStatic ? ", static)" : ")");
    return os.str();
}

// Whether got is want record for record, bit for bit; if not, the first
// differing index and both records there.
inline testing::AssertionResult SamePolygon(const Poly& got, const Poly& want) {
    const std::size_t common = std::min(got.size(), want.size());
    for (std::size_t i = 0; i < common; ++i)
        if (!SameBits(got[i], want[i]))
            return testing::AssertionFailure()
                   << "first difference at index " << i << ": got " << Show(got[i]) << ", want "
                   << Show(want[i]) << " (" << got.size() << " and " << want.size() << " records)";
    if (got.size() != want.size()) {
        const Poly& longer = got.size() > want.size() ? got : want;
        return testing::AssertionFailure()
               << "got " << got.size() << " records, want " << want.size() << "; the first "
               << common << " agree, then index " << common << " holds " << Show(longer[common])
               << " in " << (&longer == &got ? "got" : "want");
    }
    return testing::AssertionSuccess();
}
