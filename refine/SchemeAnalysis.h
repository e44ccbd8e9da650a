// SPDX-License-Identifier: MIT
// What a binary uniform scheme's mask tells of its limit curves, worked out
// from the mask alone:
// - continuity: the largest k for which the limit is shown to be C^k by the
//   difference-scheme method: the mask's symbol a(z) has the factor
//   (1 + z)^(k+1), and the scheme of 2^k a(z) / (1 + z)^(k+1), the one that
//   maps the k-th divided differences of a polygon to those of the refined
//   polygon, contracts (some power of it has infinity norm below 1). -1 when
//   not even convergence is shown. It is a lower bound: a limit may be
//   smoother than the method shows.
// - support: the width of the basic limit function's support, in steps of
//   the coarse polygon (the span of the mask, less one).
// - reproduction: the largest degree p such that samples of every
//   polynomial of degree p at the coarse parameters refine to its samples at
//   the refined ones (with the scheme's own shift); 0 when only constants
//   are.
// - generation: the largest degree p whose polynomials the limit curves
//   span (the factor (1 + z)^(p+1) of the symbol).
#pragma once

#include "refine/SchemeFamilies.h"

struct SchemeAnalysis {
    int continuity = -1;
    int support = 0;
    int reproduction = -1;
    int generation = -1;
    int contractionPower = 0; // the power of the last difference scheme shown to contract
};

// For a mask whose two rules each sum to 1.
SchemeAnalysis AnalyzeMask(const SchemeMask& mask);
SchemeAnalysis AnalyzeFamily(Family family, const SchemeParameters& parameters);
