// SPDX-License-Identifier: MIT
// The views drawn beside the polygon: the refinement preview (a scheme and a
// number of presses) and the curvature comb (its scale and density), with
// the buffers they are computed into. Whoever owns a canvas view owns one
// of these beside it; neither ever writes the workspace, the log or the
// document.
#pragma once

#include <memory>

#include "refine/SchemeFamilies.h"

// The refinement preview: a scheme number or none, and how many presses.
inline constexpr int kPreviewNone = -1;
inline constexpr int kMinPreviewLevels = 1;
inline constexpr int kMaxPreviewLevels = 8;
inline constexpr int kDefaultPreviewLevels = 4;
// The preview's scheme when it previews a member of a family
// (refine/SchemeFamilies.h): m_previewFamily with m_previewParameters.
inline constexpr int kPreviewFamily = 1000;

// The comb's density: at most one tooth every this many pixels along the
// polygon at the default, and the doublings its scale and its density take
// at most either way.
inline constexpr double kCombSpacing = 3.0;
inline constexpr int kMaxCombSteps = 8;

class SideViewBuffers;

struct SideViewState {
    SideViewState();
    SideViewState(const SideViewState&) = delete;
    SideViewState& operator=(const SideViewState&) = delete;
    ~SideViewState();

    // Both off at start.
    int m_nPreviewScheme = kPreviewNone;
    int m_nPreviewLevels = kDefaultPreviewLevels;
    bool m_bShowComb = false;
    Family m_previewFamily = Family::FourPoint;
    SchemeParameters m_previewParameters;

    // The comb's scale and density, kept through edits and steps: the factor
    // from curvature to pixels fitted to the comb's polygon when the comb is
    // switched on or fitted (the longest tooth kCombLongestTooth pixels; 0
    // when that polygon did not turn: no teeth until the next fit), doubled
    // m_nCombLonger times (halved when
    // negative); and a tooth at every k-th vertex, k the smallest that
    // leaves kCombSpacing pixels of polygon between teeth on average, halved
    // m_nCombDenser times (doubled when negative), worked out on every paint.
    int m_nCombLonger = 0;
    int m_nCombDenser = 0;
    double m_dCombFit = 0.0;

    // Made the first time either view is computed.
    std::unique_ptr<SideViewBuffers> m_pBuffers;
};
