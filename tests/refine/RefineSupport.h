// SPDX-License-Identifier: MIT
// Helpers of the refinement tests: a log display that notes when it was
// shown, a bit-for-bit comparison of polygons, the steps of refine/Schemes.h
// run on buffers of their own, a reference implementation of the steps
// written as plainly as the rules read (scratch arrays W and U, every step in
// its order), and random polygons.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "editor/CQuorvView.h"
#include "editor/LogView.h"
#include "refine/RefineStep.h"
#include "refine/SchemeTable.h"
#include "refine/Schemes.h"
#include "support/SamePolygon.h"
#include "support/ViewFixture.h"

// Notes the host's repaint count each time the log shows its text, so that a
// test can tell whether a step repainted before or after logging.
struct RepaintOrderDisplay : LogDisplay {
    const RecordingHost* host = nullptr;
    std::vector<int> repaintsAtShow;
    void ShowText(const std::string&) override { repaintsAtShow.push_back(host->repaints); }
    void InsertAtTop(const std::string&) override { repaintsAtShow.push_back(host->repaints); }
};

class RefineFixture : public ViewFixture {
  protected:
    RepaintOrderDisplay display;
    RefineFixture() {
        display.host = &host;
        log.SetDisplay(&display);
        display.repaintsAtShow.clear();
    }
};

namespace ref {

using ::Poly;
using ::SameBits;
using ::SamePolygon;
using ::Show;

// A record no step computes, placed behind a step's output to show whether
// the step wrote past the count it reports.
inline const CurvePoint kGuard{std::nan("1"), -7.0, true};

// RefineRule on p, into a buffer of RefinedCount records and a guard record
// after them; the count returned and the guard are checked.
inline Poly RuleResult(int scheme, const Poly& p) {
    const int n = static_cast<int>(p.size());
    const int count = RefinedCount(p.data(), n, scheme);
    Poly out(static_cast<std::size_t>(count) + 1, kGuard);
    EXPECT_EQ(RefineRule(p.data(), n, scheme, out.data()), count);
    EXPECT_TRUE(SameBits(out.back(), kGuard)) << "written past the count: " << Show(out.back());
    out.pop_back();
    return out;
}

// UnrefineRule on p, into a buffer of n records and a guard record after
// them; the result is cut to the count returned.
inline Poly UnruleResult(int scheme, const Poly& p) {
    const int n = static_cast<int>(p.size());
    Poly out(p.size() + 1, kGuard);
    const int count = UnrefineRule(p.data(), n, scheme, out.data());
    EXPECT_TRUE(SameBits(out.back(), kGuard)) << "written past the input's length";
    EXPECT_TRUE(count >= 0 && count <= n) << count;
    out.resize(static_cast<std::size_t>(std::clamp(count, 0, n)));
    return out;
}

inline bool Closed(const Poly& p) {
    return !p.empty() && p.front().x == p.back().x && p.front().y == p.back().y;
}

inline CurvePoint Lin(double wa, const CurvePoint& a, double wb, const CurvePoint& b) {
    return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, false};
}

// One forward step, literally: first pass into W, the closing copy W[2n-2],
// the result sequence R, then the closing copy of R's first element.
inline Poly Forward(int scheme, const Poly& P) {
    const int n = static_cast<int>(P.size());
    const bool closed = Closed(P);
    Poly W(2 * n + 2, CurvePoint{-1, -1, false}), U(2 * n + 2, CurvePoint{-1, -1, false});
    Poly R;
    if (scheme == SCHEME_BUTTERFLY) {
        for (int i = 0; i <= n - 2; ++i) {
            const int im1 = i == 0 ? n - 2 : i - 1;
            const int ip1 = i == n - 2 ? 0 : i + 1;
            const int ip2 = i == n - 3 ? 0 : (i == n - 2 ? 1 : i + 2);
            W[2 * i] = P[i];
            const auto f = [&](double CurvePoint::*c) {
                return ((0.5625 * (P[ip1].*c) - 0.0625 * (P[ip2].*c)) - 0.0625 * (P[im1].*c)) +
                       0.5625 * (P[i].*c);
            };
            W[2 * i + 1] = {f(&CurvePoint::x), f(&CurvePoint::y), false};
        }
        for (int j = 0; j <= 2 * n - 3; ++j)
            R.push_back(W[j]);
    } else {
        for (int i = 0; i <= n - 2; ++i) {
            W[2 * i] = Lin(0.75, P[i], 0.25, P[i + 1]);
            W[2 * i + 1] = Lin(0.25, P[i], 0.75, P[i + 1]);
        }
        if (closed && n >= 2)
            W[2 * n - 2] = W[0];
        if (scheme == SCHEME_SP3) {
            for (int k = 0; k <= n - 2; ++k) {
                if (P[k].bStatic)
                    R.push_back(P[k]);
                R.push_back(W[2 * k]);
                R.push_back(W[2 * k + 1]);
            }
            if (n >= 1 && P[n - 1].bStatic)
                R.push_back(P[n - 1]);
        } else {
            for (int j = 0; j <= n - 2; ++j) {
                U[2 * j] = {(W[2 * j].x + W[2 * j + 1].x) * 0.5,
                            (W[2 * j].y + W[2 * j + 1].y) * 0.5, false};
                if (closed || j < n - 2)
                    U[2 * j + 1] = {(W[2 * j + 1].x + W[2 * j + 2].x) * 0.5,
                                    (W[2 * j + 1].y + W[2 * j + 2].y) * 0.5, false};
            }
            for (int k = 1; k <= n - 1; ++k)
                if (P[k].bStatic)
                    U[2 * k - 1] = P[k];
            if (n >= 1 && P[0].bStatic)
                R.push_back(P[0]);
            const int lastU = closed ? 2 * n - 3 : 2 * n - 4;
            for (int j = 0; j <= lastU; ++j)
                R.push_back(U[j]);
            if (!closed && n >= 2 && P[n - 1].bStatic)
                R.push_back(P[n - 1]);
        }
    }
    if (closed) {
        if (R.empty())
            R.push_back(P[0]);
        else
            R.push_back(R.front());
    }
    return R;
}

// One reverse step, literally, for the polygons its formulas cover.
inline Poly Reverse(int scheme, const Poly& P) {
    const int n = static_cast<int>(P.size());
    const int h = n / 2;
    const bool closed = Closed(P);
    Poly out;
    const auto lin3 = [](double a, const CurvePoint& p, double b, const CurvePoint& q, double c,
                         const CurvePoint& r) {
        return CurvePoint{a * p.x + b * q.x + c * r.x, a * p.y + b * q.y + c * r.y, false};
    };
    if (scheme == SCHEME_SP3) {
        for (int d = 0; d <= h - 1; ++d)
            out.push_back(Lin(1.5, P[2 * d], -0.5, P[2 * d + 1]));
        out.push_back(Lin(1.5, P[2 * h - 1], -0.5, P[2 * h - 2]));
    } else if (scheme == SCHEME_SP4) {
        Poly W(h + 1);
        for (int d = 1; d <= h - 1; ++d)
            W[d] = lin3(0.5, P[2 * d - 2], -2, P[2 * d - 1], 2.5, P[2 * d]);
        if (closed) {
            W[0] = lin3(0.5, P[n - 3], -2, P[n - 2], 2.5, P[0]);
            out.push_back(W[h - 1]);
            for (int k = 1; k <= h; ++k)
                out.push_back(W[k - 1]);
        } else {
            out.resize(h + 2);
            out[h + 1] = Lin(2, P[2 * h], -1, W[h - 1]);
            out[1] = Lin(2, P[2], -1, W[1]);
            out[0] = Lin(2, P[0], -1, out[1]);
            for (int k = 2; k <= h; ++k)
                out[k] = W[k - 1];
        }
    } else {
        for (int d = 0; d <= h; ++d) {
            out.push_back(P[2 * d]);
            out.back().bStatic = false;
        }
    }
    return out;
}

// Whole-number points in [0, 1000]; an open polygon whose ends differ, or a
// closed one of n points (n-1 distinct ones and the closing copy).
inline Poly RandomPolygon(std::mt19937& rng, int n, bool closed) {
    std::uniform_int_distribution<int> c(0, 1000);
    Poly p;
    for (int i = 0; i < n; ++i)
        p.push_back({double(c(rng)), double(c(rng)), false});
    if (closed && n >= 1)
        p.back() = p.front();
    else if (n >= 2 && p.front().x == p.back().x && p.front().y == p.back().y)
        p.back().x += 1;
    return p;
}

} // namespace ref
