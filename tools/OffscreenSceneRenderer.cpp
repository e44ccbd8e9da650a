// The `render` line with real OpenGL: a windowless context made on first
// use, the canvas's resize and paint into its framebuffer through the GL
// back-end QUORV_RENDERER chooses (as the window does), and a PNG file.
#include <optional>

#include "render/GlApi.h"
#include "render/RendererFactory.h"
#include "render/offscreen/OffscreenGl.h"
#include "render/offscreen/PngWriter.h"
#include "tools/SceneRenderer.h"

namespace {
class OffscreenSceneRenderer : public SceneRenderer {
  public:
    bool RenderPng(CQuorvView& view, int width, int height, const std::string& path,
                   std::string& error) override {
        if (!m_context) {
            std::string reason;
            m_context = OffscreenGl::Create(&reason);
            if (!m_context) {
                error = "render: no offscreen OpenGL context: " + reason;
                return false;
            }
            // An unknown QUORV_RENDERER is reported on standard error here.
            m_gl = MakeRendererFromEnv();
        }
        const std::optional<RgbaImage> image = m_context->Render(view, width, height, *m_gl);
        if (!image) {
            error = "render: cannot draw " + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels with " + m_context->RendererName();
            return false;
        }
        if (!WritePng(*image, path)) {
            error = "render: cannot write " + path;
            return false;
        }
        return true;
    }

  private:
    std::unique_ptr<OffscreenGl> m_context;
    std::unique_ptr<GlApi> m_gl;
};
} // namespace

std::unique_ptr<SceneRenderer> MakeSceneRenderer() {
    return std::make_unique<OffscreenSceneRenderer>();
}
