// SPDX-License-Identifier: MIT
// Seeded random user actions on the canvas view, for the tests that compare
// retained frames with fresh paints.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "app/commands/CommandTable.h"
#include "app/commands/EditorSession.h"
#include "editor/CQuorvView.h"
#include "refine/SchemeTable.h"
#include "render/Preview.h"

// One random user action on a session's view of a w x h canvas; returns its
// name.
// Mostly mouse edits (drags, right clicks that add, insert or delete, left
// clicks that toggle a point's static flag, Remove last), now and then a
// change that repaints whole: with `toggles`, markers, grid and previous
// polygon switched; with `sideViews`, the preview and the comb; an sp3 step
// on small polygons. With `keepClosed`, the edits of a closed polygon leave
// its ends alone (a failed insert may still open it).
inline std::string RandomEdit(EditorSession& session, int w, int h, std::mt19937& rng,
                              bool sideViews, bool toggles = true, bool keepClosed = false) {
    CQuorvView& view = session.view;
    SideViewState& sides = session.sides;
    // Where the canvas shows a point: its screen pixel under zoom.
    const ViewMap map = view.Map();
    const auto onScreen = [&view, map](int i) {
        const CurvePoint p = view.Model().m_points[static_cast<std::size_t>(i)];
        return map.IsIdentity() ? p : map.ToScreen(p);
    };
    const auto pixelOf = [&onScreen](int i) {
        const PixelPos p = ToPixel(onScreen(i));
        return CPoint{p.x, p.y};
    };
    std::uniform_int_distribution<int> any(0, 99);
    const bool guard = keepClosed && view.Model().m_nPoints >= 4 && view.IsClosed();
    // An open polygon is closed again by an add onto its first point,
    // once a drag has put that point on a whole pixel (after a step it
    // may lie between pixels, where no copy of it lands).
    const bool reclose = keepClosed && !view.IsClosed();
    const CurvePoint first = view.Model().m_points[0];
    const bool dragFirst =
        reclose && (first.x != std::floor(first.x) || first.y != std::floor(first.y));
    const auto randIndex = [&] {
        if (dragFirst)
            return 0;
        return guard ? std::uniform_int_distribution<int>(1, view.Model().m_nPoints - 2)(rng)
                     : std::uniform_int_distribution<int>(0, view.Model().m_nPoints - 1)(rng);
    };
    // In long long: a point far off the canvas has its pixel at the limits
    // of int.
    const auto near = [&](CPoint p, int r) {
        std::uniform_int_distribution<int> d(-r, r);
        const auto onCanvas = [](int v, int step, int size) {
            return static_cast<int>(
                std::clamp<long long>(static_cast<long long>(v) + step, 0, size - 1));
        };
        const int dx = d(rng);
        const int dy = d(rng);
        return CPoint{onCanvas(p.x, dx, w), onCanvas(p.y, dy, h)};
    };
    const auto anywhere = [&] {
        return CPoint{std::uniform_int_distribution<int>(0, w - 1)(rng),
                      std::uniform_int_distribution<int>(0, h - 1)(rng)};
    };
    const int roll = any(rng);
    const int n = view.Model().m_nPoints;
    if (n >= 2 && roll < 40) {
        // A drag of a few steps, released near where it went, onto the
        // first point, or onto another point (both snap).
        view.State().m_bLeftMoves = true;
        const int k = randIndex();
        CPoint at = pixelOf(k);
        view.OnLButtonDown(0, at);
        const int steps = std::uniform_int_distribution<int>(1, 4)(rng);
        for (int s = 0; s < steps; ++s) {
            at = any(rng) < 10 ? anywhere() : near(at, 6);
            view.OnMouseMove(0, at);
        }
        const int end = any(rng);
        if (end < 25)
            at = near(pixelOf(0), 3);
        else if (end < 40)
            at = near(pixelOf(randIndex()), 3);
        view.OnLButtonUp(0, at);
        return "drag " + std::to_string(k);
    }
    if (roll < 60) {
        // Right click: add at the end, insert into a segment, or add a
        // copy of a point clicked on (closing onto the first one).
        view.State().m_bRightAdds = true;
        CPoint at = anywhere();
        if (n >= 2 && roll < (guard ? 54 : 48) && !reclose) {
            // Onto a segment's middle.
            const int k = std::uniform_int_distribution<int>(1, n - 1)(rng);
            const CurvePoint a = onScreen(k - 1);
            const CurvePoint b = onScreen(k);
            at = near({TruncToInt((a.x + b.x) / 2), TruncToInt((a.y + b.y) / 2)}, 2);
        } else if (n >= 1 && (roll < 52 || guard || reclose)) {
            at = pixelOf(0);
        }
        view.OnRButtonUp(0, at);
        return "add";
    }
    if (n >= 1 && roll < 72) {
        view.State().m_bRightAdds = false;
        const int k = randIndex();
        view.OnRButtonUp(0, guard ? pixelOf(k) : near(pixelOf(k), 2));
        view.State().m_bRightAdds = true;
        return "delete " + std::to_string(k);
    }
    if (n >= 1 && roll < 78 && !guard) {
        view.OnPointsRemoveLast();
        return "remove last";
    }
    if (n >= 1 && roll < 86) {
        view.State().m_bLeftMoves = false;
        view.OnLButtonDown(0, pixelOf(randIndex()));
        view.State().m_bLeftMoves = true;
        return "static";
    }
    if (toggles && roll < 89) {
        view.OnToggleMarkers();
        return "markers";
    }
    if (toggles && roll < 91) {
        view.OnToggleGrid();
        return "grid";
    }
    if (toggles && roll < 93) {
        view.OnTogglePrevious();
        return "previous";
    }
    if (sideViews && roll < 96) {
        const bool on = sides.m_nPreviewScheme == kPreviewNone;
        SetPreview(view, sides, on ? SCHEME_SP4 : kPreviewNone, 2);
        return "preview";
    }
    if (sideViews && roll < 98) {
        SetComb(view, sides, !sides.m_bShowComb);
        return "comb";
    }
    if (n >= 2 && n < 200) {
        RunCommand(session, ID_SCHEME_SP3);
        return "sp3";
    }
    view.State().m_bLeftMoves = true;
    view.OnLButtonDown(0, anywhere()); // may miss: nothing changes
    view.OnLButtonUp(0, anywhere());
    return "click";
}
