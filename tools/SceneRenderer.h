// How the runner's `render` line draws the scene: real OpenGL offscreen when
// the build has it, otherwise a renderer that says it cannot.
#pragma once

#include <memory>
#include <string>

class CQuorvView;

class SceneRenderer {
  public:
    virtual ~SceneRenderer() = default;
    // Draws the view's scene at width x height and writes it to `path` as a
    // PNG; false with the reason in `error` when it could not.
    virtual bool RenderPng(CQuorvView& view, int width, int height, const std::string& path,
                           std::string& error) = 0;
};

// The renderer this build of the runner offers.
std::unique_ptr<SceneRenderer> MakeSceneRenderer();
