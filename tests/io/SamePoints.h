// Compares two polygons record by record; a failure names the first point
// that differs and prints both records to 17 significant digits.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/CurvePoint.h"

inline std::string DescribePoint(const CurvePoint& p) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.17g, %.17g%s)", p.x, p.y, p.bStatic ? ", static" : "");
    return text;
}

// Same count, and every record the same in x, y and the static flag.
inline ::testing::AssertionResult SamePoints(const std::vector<CurvePoint>& expected,
                                             const std::vector<CurvePoint>& actual) {
    const std::size_t n = std::min(expected.size(), actual.size());
    std::size_t i = 0;
    while (i < n && expected[i].x == actual[i].x && expected[i].y == actual[i].y &&
           expected[i].bStatic == actual[i].bStatic)
        ++i;
    if (i == n && expected.size() == actual.size())
        return ::testing::AssertionSuccess();
    const auto at = [i](const std::vector<CurvePoint>& v) {
        return i < v.size() ? DescribePoint(v[i]) : std::string("nothing");
    };
    return ::testing::AssertionFailure()
           << actual.size() << " points, expected " << expected.size() << "; point " << i << " is "
           << at(actual) << ", expected " << at(expected);
}
