// SPDX-License-Identifier: MIT
// The pixel helpers of a control point.
#include "editor/CurvePoint.h"

#include <climits>
#include <cmath>

int TruncToInt(double v) noexcept {
    if (std::isnan(v))
        return 0;
    if (v >= 2147483648.0)
        return INT_MAX;
    if (v <= -2147483649.0)
        return INT_MIN;
    return static_cast<int>(v);
}
