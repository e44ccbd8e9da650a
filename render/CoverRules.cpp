// SPDX-License-Identifier: MIT
// The culling pass's rules read out for one primitive, and the calibration
// scene that holds the line rules against the running GL.
#include <algorithm>
#include <cmath>
#include <random>

#include "render/CoverCuller.h"
#include "render/CoverPass.h"

using namespace cover;

namespace {

// A pass over nothing, to read what its rules say of one primitive.
struct Probe {
    // The initialisers run in member order: f is built first, then Empty reads its origin and pass
    // keeps a reference to it.
    explicit Probe(const CullViewport& viewport) : f(FrameOf(viewport)), pass(Empty(f), f) {}
    // A cover of one tile at the viewport's corner: the rules read only
    // its origin, and nothing is added to it.
    static CoverMask& Empty(const Frame& f) {
        // Pass holds the mask by reference, so it has to outlive this call. One is kept per
        // thread, and each new Probe resets it.
        thread_local std::vector<std::uint64_t> store;
        thread_local CoverMask set;
        set.Reset(store, f.vx0 - kMargin, f.vy0 - kMargin, 1, 1);
        return set;
    }
    // Both ends are inclusive, so a box whose first column or row lies past its last adds nothing,
    // as RectCertain gives for a sliver that holds no pixel centre.
    static void Push(std::vector<CoverCuller::Pixel>& out, const Box& b) {
        for (long long y = b.y0; y <= b.y1; ++y)
            for (long long x = b.x0; x <= b.x1; ++x)
                out.push_back({x, y});
    }
    // Has to stay declared before pass. A copied Probe would have a pass still referring to the f
    // of the one it was copied from.
    Frame f;
    Pass pass;
};

} // namespace

CoverCuller::RulePixels CoverCuller::LinePixels(const CullViewport& viewport, float x0, float y0,
                                                float x1, float y1) {
    Probe probe(viewport);
    RulePixels out;
    Pass& pass = probe.pass;
    const WindowPoint a = pass.W(x0, y0), b = pass.W(x1, y1);
    // Tested before Near, as in LineCovered: a line without length lights nothing however far off
    // it is, so both lists stay empty and anywhere stays false.
    if (a.x == b.x && a.y == b.y)
        return out;
    // The pass never counts such a line as covered, so no pixel list is given for it.
    if (!probe.f.Near(a.x, a.y) || !probe.f.Near(b.x, b.y)) {
        out.anywhere = true;
        return out;
    }
    // LineCovered passes box tests here that can settle many pixels at once; answering false
    // leaves each pixel to the last callback, which answers true as for a covered one.
    const auto never = [](const Box&) { return false; };
    pass.Lines().ForPossible<false>(a, b, kSlack, never, never, [&](long long x, long long y) {
        out.may.push_back({x, y});
        return true;
    });
    // The same walk that AddLine uses; it yields nothing unless both ends are inside the viewport,
    // so may can be filled while certain is empty.
    pass.ForCertainInViewport(a, b, [&](long long x, long long y) {
        out.certain.push_back({x, y});
    });
    return out;
}

CoverCuller::RulePixels CoverCuller::RectPixels(const CullViewport& viewport, float x0, float y0,
                                                float x1, float y1) {
    Probe probe(viewport);
    RulePixels out;
    Pass& pass = probe.pass;
    // The corners are not sorted: the first has to be the low one on both axes.
    const WindowPoint a = pass.W(x0, y0), b = pass.W(x1, y1);
    if (!probe.f.Near(a.x, a.y) || !probe.f.Near(b.x, b.y)) {
        out.anywhere = true;
        return out;
    }
    // With edges at 2.5 and 5.5 and a slack between 0 and 1, columns 2 to 5 may light but only 3
    // and 4 are certain.
    Probe::Push(out.may, Pass::RectMay(probe.f, a.x, a.y, b.x, b.y));
    Probe::Push(out.certain, Pass::RectCertain(probe.f, a.x, a.y, b.x, b.y));
    return out;
}

CoverCuller::RulePixels CoverCuller::DotPixels(const CullViewport& viewport, float x, float y) {
    Probe probe(viewport);
    RulePixels out;
    Pass& pass = probe.pass;
    const WindowPoint p = pass.W(x, y);
    if (!probe.f.Near(p.x, p.y)) {
        out.anywhere = true;
        return out;
    }
    // A point at x = 7 exactly gives columns 6 and 7, so neither is certain.
    const Box may = Pass::DotMay(p);
    Probe::Push(out.may, may);
    if (may.x0 == may.x1 && may.y0 == may.y1 && probe.f.InsidePixel(may.x0, may.y0))
        out.certain.push_back({may.x0, may.y0});
    return out;
}

int CoverCuller::CalibrationRounds(const CullViewport& area) {
    const long long cells = static_cast<long long>(area.width / kCalibrationCell) *
                            static_cast<long long>(area.height / kCalibrationCell);
    // About kLines lines in all, in at most kMostRounds rounds.
    constexpr long long kLines = 3000, kMostRounds = 64;
    // Rounded up: 700 cells take 5 rounds (3500 lines), while 10 cells would need 300 and stop at
    // 64.
    return cells <= 0
               ? 0
               : static_cast<int>(std::min<long long>((kLines + cells - 1) / cells, kMostRounds));
}

std::vector<CoverCuller::CalibrationLine> CoverCuller::CalibrationScene(const CullViewport& area,
                                                                        int round) {
    // Seeded by the round alone, so a round repeats its lines within one build; the distributions'
    // results may differ between standard libraries.
    std::mt19937 rng(0x0CA11B7u + static_cast<unsigned>(round));
    std::uniform_int_distribution<int> pick(0, 9);
    // Inverts the viewport transform: window 150 with origin 0 and size 200 gives 0.5.
    const auto ndc = [](double window, double origin, int size) {
        return static_cast<float>((window - origin) / (size * 0.5) - 1.0);
    };
    // Window positions on the grids of the points users give once refined
    // (whole pixels, halves, quarters, eighths, sixteenths) or anywhere.
    const auto position = [&](double centre, double reach, int grid) {
        // On grid 4, 10.3 becomes 41 / 4 = 10.25.
        const double v = centre + std::uniform_real_distribution<double>(-reach, reach)(rng);
        return grid == 0 ? v : std::round(v * grid) / grid;
    };
    const int grids[] = {1, 2, 4, 8, 16, 0};
    std::vector<CalibrationLine> out;
    // Whole cells only, matching the count in CalibrationRounds; a strip narrower than a cell gets
    // no line.
    const int cols = area.width / kCalibrationCell, rows = area.height / kCalibrationCell;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            const long long cx = area.x + static_cast<long long>(i) * kCalibrationCell;
            const long long cy = area.y + static_cast<long long>(j) * kCalibrationCell;
            const double mx = static_cast<double>(cx) + kCalibrationCell / 2.0;
            const double my = static_cast<double>(cy) + kCalibrationCell / 2.0;
            const int grid = grids[std::uniform_int_distribution<int>(0, 5)(rng)];
            double x0 = position(mx, 1.0, grid), y0 = position(my, 1.0, grid);
            const double reach = pick(rng) < 6 ? 3.0 : 8.0;
            double x1 = position(mx, reach, grid), y1 = position(my, reach, grid);
            // Of ten equally likely picks, two follow an axis, two run at 45 degrees, three are
            // short diagonals and three stay as drawn.
            switch (pick(rng)) {
            case 0: // along an axis
                y1 = y0;
                break;
            case 1:
                x1 = x0;
                break;
            case 2: // at 45 degrees, where a rasteriser may take either axis
            case 3:
                y1 = y0 + (x1 - x0) * (pick(rng) < 5 ? 1 : -1);
                break;
            case 4: // at 45 degrees inside one pixel, ends on its diamond
            case 5:
            case 6: {
                // At least 1/16, so the line always has length. The start stays in its pixel, but
                // 12/16 plus 8/16 carries the end into the next.
                const double d = std::uniform_int_distribution<int>(1, 15)(rng) / 16.0;
                x0 = std::floor(x0) + std::uniform_int_distribution<int>(0, 15)(rng) / 16.0;
                y0 = std::floor(y0) + std::uniform_int_distribution<int>(0, 15)(rng) / 16.0;
                x1 = x0 + d * (pick(rng) < 5 ? 1 : -1);
                y1 = y0 + d * (pick(rng) < 5 ? 1 : -1);
                break;
            }
            default:
                break;
            }
            const double ox = area.x, oy = area.y;
            out.push_back({ndc(x0, ox, area.width), ndc(y0, oy, area.height),
                           ndc(x1, ox, area.width), ndc(y1, oy, area.height), cx, cy});
        }
    return out;
}
