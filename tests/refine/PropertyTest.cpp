// SPDX-License-Identifier: MIT
// Properties over random polygons: the steps agree bit for bit with a plain
// reading of the rules, counts follow their formulas, closed polygons stay
// closed by an exact copy, and each reverse step undoes its forward step.
#include <string>
#include <vector>

#include "refine/RefineSupport.h"

namespace {

using Poly = std::vector<CurvePoint>;
using PropertyTest = RefineFixture;

int ExpectedCount(int scheme, const Poly& p) {
    const int n = static_cast<int>(p.size());
    if (n == 0)
        return 0;
    const bool closed = ref::Closed(p);
    int s = 0;
    for (const CurvePoint& q : p)
        s += q.bStatic;
    const int f = p.front().bStatic, l = p.back().bStatic;
    switch (scheme) {
    case SCHEME_SP3:
        return closed ? 2 * n - 1 + s : 2 * n - 2 + s;
    case SCHEME_SP4:
        return closed ? 2 * n - 1 + f : 2 * n - 3 + f + l;
    default:
        return 2 * n - 1;
    }
}

// Fractional coordinates of every magnitude and random static points, open
// and closed, short and a few hundred points long. RefineRule on buffers of
// its own agrees with the reference and writes no record past its count; the
// button gives the same polygon.
TEST_F(PropertyTest, ForwardMatchesTheRulesCountsAndClosure) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> coord(-5000, 5000);
    std::uniform_int_distribution<int> small(1, 40), large(200, 800);
    for (int round = 0; round < 600; ++round) {
        const int scheme = round % 3;
        const bool closed = scheme == SCHEME_BUTTERFLY || (round / 3) % 2 == 0;
        const int n = round % 10 == 0 ? large(rng) : small(rng) + (closed ? 0 : 1);
        // Static density from none to every point.
        std::bernoulli_distribution isStatic(scheme == SCHEME_BUTTERFLY ? 0.0 : (round % 7) / 6.0);
        Poly p;
        for (int i = 0; i < n; ++i)
            p.push_back({coord(rng), coord(rng), isStatic(rng)});
        if (closed)
            p.back() = {p.front().x, p.front().y, isStatic(rng)};
        SCOPED_TRACE(testing::Message() << "scheme " << scheme << " n " << n << " round " << round);
        ASSERT_EQ(CheckRefinePolygon(p.data(), n, scheme), RefineRefusal::None);
        const Poly got = ref::RuleResult(scheme, p);
        ASSERT_TRUE(ref::SamePolygon(got, ref::Forward(scheme, p)));
        ASSERT_EQ(int(got.size()), ExpectedCount(scheme, p));
        if (closed) {
            ASSERT_TRUE(ref::SameBits(got.back(), got.front())); // a copy, flag included
        }
        SetPoints(p);
        Refine(view, view.Log(), scheme);
        ASSERT_TRUE(ref::SamePolygon(Points(), got));
        ASSERT_TRUE(ref::SamePolygon(Previous(), p));
        if (closed) {
            ASSERT_TRUE(view.IsClosed());
        }
    }
}

TEST_F(PropertyTest, ReverseUndoesForwardOnWholeNumberPolygons) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> length(1, 60);
    for (int round = 0; round < 600; ++round) {
        const int scheme = round % 3;
        const bool closed = scheme == SCHEME_BUTTERFLY || (round / 3) % 2 == 0;
        int n = length(rng);
        if (!closed)
            n = std::max(n, scheme == SCHEME_SP4 ? 4 : 2);
        const Poly p = ref::RandomPolygon(rng, n, closed);
        SCOPED_TRACE(testing::Message()
                     << "scheme " << scheme << " n " << n << " closed " << closed);
        SetPoints(p);
        Refine(view, view.Log(), scheme);
        ASSERT_EQ(view.IsClosed(), closed);
        Unrefine(view, view.Log(), scheme);
        ASSERT_TRUE(ref::SamePolygon(Points(), p));
    }
}

} // namespace
