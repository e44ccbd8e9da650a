// The renderer of a build without the offscreen OpenGL library: every
// `render` line fails with this reason instead of writing a picture.
#include "tools/SceneRenderer.h"

namespace {
class NoSceneRenderer : public SceneRenderer {
  public:
    bool RenderPng(CQuorvView&, int, int, const std::string&, std::string& error) override {
        error = "render: this build has no offscreen OpenGL renderer";
        return false;
    }
};
} // namespace

std::unique_ptr<SceneRenderer> MakeSceneRenderer() {
    return std::make_unique<NoSceneRenderer>();
}
