// SPDX-License-Identifier: MIT
// The canvas's paint: the scene list of the whole frame, the culling pass
// when the back-end wants one, and the drawing of what is left.
#include "render/Scene.h"

#include "render/CoverCuller.h"
#include "render/GlApi.h"
#include "render/PixelToGl.h"
#include "render/Preview.h"
#include "render/SceneList.h"
#include "render/ViewMapping.h"

namespace {

// The list, the culling pass's storage and its result, kept from paint to
// paint so that a paint allocates nothing once they have grown (the editor
// paints on one thread).
struct PaintScratch {
    SceneList list;
    CoverCuller culler;
    SceneParts parts;
    ScreenSideViews sideViews; // the side views in screen pixels, under zoom
};

PaintScratch& Scratch() {
    static PaintScratch scratch;
    return scratch;
}

// The scene in its order; the side views as given (in screen pixels), or
// computed and mapped here.
void PaintScene(GlApi& gl, const SceneInput& view, const SideViewFrame* views) {
    // A canvas without area has no pixels and no divisor for the conversion.
    if (!(view.State().m_halfWidth > 0.0f) || !(view.State().m_halfHeight > 0.0f))
        return;
    PaintScratch& s = Scratch();
    SideViewFrame computed;
    if (views == nullptr) {
        computed = MapSideViews(view.Map(), ComputeSideViews(view), s.sideViews);
        views = &computed;
    }
    ListWholeScene(view, views, s.list);
    gl.Clear(kGlColorBufferBit | kGlDepthBufferBit);
    std::optional<CullViewport> cull = gl.CullingViewport();
    if (cull && !cull->always && !CoverCuller::Pays(s.list, *cull))
        cull.reset();
    if (cull)
        s.culler.Run(s.list, *cull, s.parts);
    DrawSceneList(gl, s.list, cull ? &s.parts : nullptr);
    gl.Flush();
}

} // namespace

void OnSize(GlApi& gl, CQuorvView& view, int cx, int cy) {
    // Called only once the canvas's context is current.
    gl.LoadIdentity();
    gl.Viewport(0, 0, cx, cy);
    view.OnSize(cx, cy);
}

void OnDraw(GlApi& gl, const SceneInput& scene) {
    // Binding, swapping and releasing the context belong to the window layer
    // that calls this with the context current.
    DrawScene(gl, scene);
}

void DrawCircle(GlApi& gl, const CQuorvView& view, int cx, int cy, double r) {
    DrawCircleSegments(gl, PixelToGl{view.State().m_halfWidth, view.State().m_halfHeight}, cx, cy,
                       r, 0xFFFFFFFFu);
}

void DrawScene(GlApi& gl, const SceneInput& scene) {
    PaintScene(gl, scene, nullptr);
}

void DrawSceneWithSideViews(GlApi& gl, const SceneInput& scene, const SideViewFrame& views) {
    PaintScene(gl, scene, &views);
}
