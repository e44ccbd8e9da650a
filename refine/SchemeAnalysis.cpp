// SPDX-License-Identifier: MIT
// The difference-scheme analysis of binary uniform masks.
#include "refine/SchemeAnalysis.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Poly = std::vector<double>;

constexpr int kMaxPower = 12; // the powers of a difference scheme tried
constexpr int kMaxOrder = 20;

double AbsSum(const Poly& a) {
    double s = 0;
    for (double c : a)
        s += std::fabs(c);
    return s;
}

// a(z) / (1 + z) when it divides exactly (within rounding).
bool DivideByOnePlusZ(const Poly& a, Poly& quotient) {
    if (a.size() < 2)
        return false;
    quotient.assign(a.size() - 1, 0);
    double carry = 0;
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
        quotient[i] = a[i] - carry;
        carry = quotient[i];
    }
    const double remainder = a.back() - carry;
    return std::fabs(remainder) <= 1e-11 * (1 + AbsSum(a));
}

// Whether the scheme of symbol c contracts: for some power L, the largest
// sum of |coefficients| of c(z) c(z^2) ... c(z^(2^(L-1))) over a residue
// class modulo 2^L is below 1.
bool Contracts(const Poly& c, int& power) {
    Poly product{1};
    std::size_t stride = 1;
    for (int level = 1; level <= kMaxPower; ++level) {
        Poly next(product.size() + (c.size() - 1) * stride, 0);
        for (std::size_t i = 0; i < product.size(); ++i)
            for (std::size_t k = 0; k < c.size(); ++k)
                next[i + k * stride] += product[i] * c[k];
        product = std::move(next);
        stride *= 2;
        double norm = 0;
        for (std::size_t r = 0; r < stride; ++r) {
            double s = 0;
            for (std::size_t i = r; i < product.size(); i += stride)
                s += std::fabs(product[i]);
            norm = std::max(norm, s);
        }
        if (norm < 1 - 1e-9) {
            power = level;
            return true;
        }
    }
    return false;
}

Poly Trimmed(const SchemeMask& mask, int& first) {
    std::size_t lo = 0;
    std::size_t hi = mask.a.size();
    while (lo < hi && mask.a[lo] == 0)
        ++lo;
    while (hi > lo && mask.a[hi - 1] == 0)
        --hi;
    first = mask.first + static_cast<int>(lo);
    return Poly(mask.a.begin() + static_cast<std::ptrdiff_t>(lo),
                mask.a.begin() + static_cast<std::ptrdiff_t>(hi));
}

int Reproduction(const Poly& a, int first) {
    // The shift s of the parameters: record i of the refined polygon sits at
    // (i - s) / 2 when point j sits at j. Both rules must place it alike.
    double shift[2] = {0, 0};
    double scale = 1;
    for (std::size_t k = 0; k < a.size(); ++k) {
        const int index = first + static_cast<int>(k);
        shift[((index % 2) + 2) % 2] += index * a[k];
        scale += std::fabs(index * a[k]);
    }
    if (std::fabs(shift[0] - shift[1]) > 1e-11 * scale)
        return 0;
    const double s = shift[0];
    int degree = 1;
    for (int q = 2; q <= kMaxOrder; ++q) {
        for (int r = 0; r < 2; ++r) {
            double moment = 0;
            double size = 0;
            for (std::size_t k = 0; k < a.size(); ++k) {
                const int index = first + static_cast<int>(k);
                if (((index % 2) + 2) % 2 != r)
                    continue;
                const double term = a[k] * std::pow(s - index, q);
                moment += term;
                size += std::fabs(term);
            }
            if (std::fabs(moment) > 1e-11 * (1 + size))
                return degree;
        }
        degree = q;
    }
    return degree;
}

} // namespace

SchemeAnalysis AnalyzeMask(const SchemeMask& mask) {
    SchemeAnalysis result;
    int first = 0;
    const Poly a = Trimmed(mask, first);
    if (a.empty())
        return result;
    result.support = static_cast<int>(a.size()) - 1;
    result.reproduction = Reproduction(a, first);

    Poly q = a;
    Poly quotient;
    bool shown = true;
    double factor = 1; // 2^k
    for (int k = 0; k <= kMaxOrder; ++k) {
        if (!DivideByOnePlusZ(q, quotient))
            break;
        q = quotient;
        result.generation = k;
        if (!shown)
            continue;
        Poly c = q;
        for (double& v : c)
            v *= factor;
        int power = 0;
        if (Contracts(c, power)) {
            result.continuity = k;
            result.contractionPower = power;
        } else {
            shown = false;
        }
        factor *= 2;
    }
    return result;
}

SchemeAnalysis AnalyzeFamily(Family family, const SchemeParameters& parameters) {
    return AnalyzeMask(MaskOf(family, parameters));
}
