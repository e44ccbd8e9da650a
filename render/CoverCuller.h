// SPDX-License-Identifier: MIT
// The culling pass of the scene list: from the last primitive back to the
// first, it leaves out every primitive whose pixels later primitives
// certainly paint over, so that drawing what is left gives the same picture.
//
// It keeps the set of window pixels that the primitives after the current
// one certainly light. A primitive is left out only when every pixel it
// could light is in that set. Both sets are worked out with a slack wider
// than the rasteriser's sub-pixel snapping and float rounding, so "certain"
// and "could" hold for any rasteriser that follows the GL rules (a filled
// rectangle lights the pixels whose centres lie inside it, a point the pixel
// it falls in, a one-pixel line one pixel in each column, or row, it
// crosses). Where a rule cannot be sure (an edge near a pixel centre, a
// primitive beyond the viewport or near its border, coordinates that are
// not numbers) the primitive is drawn and adds nothing to the set. Every
// test is clipped to the viewport first, so the pass costs in proportion to
// the primitives and the viewport, never to the coordinates.
//
// One rule needs no pixels: a marker circle whose centre pixel comes again
// later is left out, since its vertices depend on the centre alone and the
// later circle draws exactly the same pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "render/GlApi.h"
#include "render/SceneLayers.h"
#include "render/SceneList.h"

// Window pixels x0 .. x1, y0 .. y1 (inclusive, rows counted upwards as the
// viewport's): the only pixels a frame draws, as under a scissor box.
struct CullClip {
    long long x0 = 0, y0 = 0, x1 = -1, y1 = -1;
};

class CoverCuller {
  public:
    // Fills `out` with what to draw of every unit of `list`, drawn into
    // `viewport`. The list and the viewport are only read. With `clip`, a
    // primitive is left out too when every pixel it could light inside the
    // clip is certainly lit later: the pixels outside count as covered.
    void Run(const SceneList& list, const CullViewport& viewport, SceneParts& out,
             const CullClip* clip = nullptr);

    // Whether the pass may pay for itself on `list`: its markers could fill
    // the viewport, or at least a quarter of its polygon's segments are
    // short. Few points spread over the canvas and joined by long lines
    // cover little, and looking costs more than drawing what it would
    // leave out. Drawing everything is always the same picture.
    // On a GL that does not rasterise in software (viewport.softwareRaster
    // false) only a primitive's submission is saved: PaysOnAGpu.
    static bool Pays(const SceneList& list, const CullViewport& viewport);
    static bool PaysOnAGpu(const SceneList& list, const CullViewport& viewport);

    // How many primitives of each kind `parts` leaves in (for tests and
    // benchmarks; a circle drawn in part counts as drawn).
    using Drawn = CullCounts;
    static Drawn Count(const SceneList& list, const SceneParts& parts);

    // The window pixels the pass's rules say one primitive drawn alone into
    // `viewport` may light and certainly lights (`anywhere`: the rules do
    // not bound it, and the pass draws it whatever is covered), from the
    // vertices as sent: to hold the rules against a running GL.
    struct Pixel {
        long long x = 0, y = 0;
    };
    struct RulePixels {
        bool anywhere = false;
        std::vector<Pixel> may, certain;
    };
    static RulePixels LinePixels(const CullViewport& viewport, float x0, float y0, float x1,
                                 float y1);
    static RulePixels RectPixels(const CullViewport& viewport, float x0, float y0, float x1,
                                 float y1);
    static RulePixels DotPixels(const CullViewport& viewport, float x, float y);

    // The line rules go beyond what the GL promises (a line's pixels may
    // stray a pixel from the diamond-exit rule's): they are held against
    // the running GL by a calibration scene of lines at the positions where
    // rasterisers part ways, each line alone in a cell of its own. Drawn
    // into `area` (at least kCalibrationArea pixels along each axis) in
    // `rounds` rounds; LinesHold says whether every round's pixels lie
    // between what the rules call certain and what they allow.
    static constexpr int kCalibrationCell = 24;
    // The sub-pixel bits (GL_SUBPIXEL_BITS) the square and dot rules need:
    // a grid step no wider than the slack less the float rounding.
    static constexpr int kLeastSubpixelBits = 8;
    static constexpr int kCalibrationArea = 8 * kCalibrationCell;
    struct CalibrationLine {
        float x0, y0, x1, y1;   // normalised coordinates, as the scene sends them
        long long cellX, cellY; // the cell's bottom left window pixel
    };
    static int CalibrationRounds(const CullViewport& area);
    static std::vector<CalibrationLine> CalibrationScene(const CullViewport& area, int round);
    // `lit(x, y)`: whether the window pixel was lit.
    template <class Lit>
    static bool LinesHold(const CullViewport& area, const std::vector<CalibrationLine>& lines,
                          Lit&& lit);

  private:
    std::vector<std::uint64_t> m_cover;   // window pixels certainly lit later, one bit each
    std::vector<std::uint64_t> m_centres; // canvas pixels with a circle later, one bit each
};

template <class Lit>
bool CoverCuller::LinesHold(const CullViewport& area, const std::vector<CalibrationLine>& lines,
                            Lit&& lit) {
    constexpr int c = kCalibrationCell;
    std::vector<char> may(static_cast<std::size_t>(c * c));
    for (const CalibrationLine& l : lines) {
        const RulePixels r = LinePixels(area, l.x0, l.y0, l.x1, l.y1);
        std::fill(may.begin(), may.end(), char{0});
        for (const Pixel& q : r.may)
            if (q.x >= l.cellX && q.x < l.cellX + c && q.y >= l.cellY && q.y < l.cellY + c)
                may[static_cast<std::size_t>((q.y - l.cellY) * c + (q.x - l.cellX))] = 1;
        for (long long y = 0; y < c; ++y)
            for (long long x = 0; x < c; ++x)
                if (!r.anywhere && !may[static_cast<std::size_t>(y * c + x)] &&
                    lit(l.cellX + x, l.cellY + y))
                    return false;
        for (const Pixel& q : r.certain)
            if (!lit(q.x, q.y))
                return false;
    }
    return true;
}
