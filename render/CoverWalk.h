// SPDX-License-Identifier: MIT
// What the culling pass works with while it walks the layers of one frame
// (render/CoverWalks.cpp walks each kind of layer).
#pragma once

#include "render/CoverCircle.h"
#include "render/CoverMask.h"
#include "render/CoverPass.h"
#include "render/PixelToGl.h"
#include "render/SceneList.h"

struct CullWalk {
    cover::Pass& pass;
    const SceneList& list;
    const PixelToGl& m;
    const cover::RunGeometry& geometry;
    cover::CoverMask& centres;       // canvas pixels with a circle later
    const cover::CircleShape* shape; // the marker circle's outline, when it can be moved
    SceneParts& out;
};
