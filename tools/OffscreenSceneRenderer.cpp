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
    Outcome RenderPng(CQuorvView& view, int width, int height, const std::string& path) override {
        if (!m_context) {
            if (const Outcome made = OffscreenGl::Create(m_context); !made.ok)
                return Outcome::Failure("render: no offscreen OpenGL context: " + made.reason);
            // An unknown QUORV_RENDERER is reported on standard error here.
            MakeRendererFromEnv(m_gl);
        }
        const std::optional<RgbaImage> image = m_context->Render(view, width, height, *m_gl);
        if (!image)
            return Outcome::Failure("render: cannot draw " + std::to_string(width) + " x " +
                                    std::to_string(height) + " pixels with " +
                                    m_context->RendererName());
        if (!WritePng(*image, path))
            return Outcome::Failure("render: cannot write " + path);
        return {};
    }

  private:
    std::unique_ptr<OffscreenGl> m_context;
    std::unique_ptr<GlApi> m_gl;
};
} // namespace

std::unique_ptr<SceneRenderer> MakeSceneRenderer() {
    return std::make_unique<OffscreenSceneRenderer>();
}
