// SPDX-License-Identifier: MIT
// The `render` line with real OpenGL: a windowless context made on first
// use, the canvas's resize and paint into its framebuffer through the GL
// back-end QUORV_RENDERER chooses (as the window does), and a PNG file.

#include <cstddef>
#include <cstdlib>
#include <optional>

#include "app/commands/EditorSession.h"
#include "app/process/ProcessSetup.h"
#include "render/GlApi.h"
#include "render/RendererFactory.h"
#include "render/RetainedCanvas.h"
#include "render/Scene.h"
#include "render/offscreen/OffscreenGl.h"
#include "render/offscreen/PngWriter.h"
#include "tools/SceneRenderer.h"

namespace {

// What the GL driver is left of the address space under a limit (prlimit
// --as, ulimit -v) before it is started: Mesa's software rasteriser takes up
// to about 250 MB on its start and first frames, and where it runs out it
// dereferences what it failed to get.
constexpr std::size_t kDriverReserve = std::size_t{256} << 20;

// What the driver's guard says when the driver crashes or aborts in its
// start or its first frames.
constexpr const char* kDriverFailed =
    "quorv-script: render: the GL driver failed (not enough memory?)\n";

bool RoomForDriver() {
    return AddressSpaceLeft(kDriverReserve);
}

class OffscreenSceneRenderer : public SceneRenderer {
  public:
    Outcome RenderPng(EditorSession& session, int width, int height,
                      const std::string& path) override {
        if (m_context && !RoomForDriver())
            return ShortOfMemory();
        std::optional<GlDriverGuard> guard;
        if (!m_context) {
            guard.emplace(kDriverFailed);
            if (const Outcome made = StartDriver(); !made.ok)
                return made;
        }
        const std::optional<RgbaImage> image =
            m_context->Render(session.view, session.sides, width, height, *m_gl);
        guard.reset();
        if (!image)
            return Outcome::Failure("render: cannot draw " + std::to_string(width) + " x " +
                                    std::to_string(height) + " pixels with " +
                                    m_context->RendererName());
        if (!WritePng(*image, path))
            return Outcome::Failure("render: cannot write " + path);
        return {};
    }

    Outcome RepaintRetained(EditorSession& session, int width, int height) override {
        if (m_context && !RoomForDriver())
            return ShortOfMemory();
        if (const Outcome made = MakeContext(); !made.ok)
            return made;
        if (!m_canvas || &m_canvas->View() != &session.view) {
            m_canvas = std::make_unique<RetainedCanvas>(session.view, session.sides);
            m_hasFrame = false;
        }
        if (!m_context->Bind(width, height))
            return CannotDraw(width, height);
        // A new size is a new framebuffer, with nothing in it to build on.
        if (!m_hasFrame || width != m_frameWidth || height != m_frameHeight) {
            m_canvas->FrameLost();
            OnSize(*m_gl, session.view, width, height);
        }
        m_canvas->Draw(*m_gl);
        m_context->Release();
        m_hasFrame = true;
        m_frameWidth = width;
        m_frameHeight = height;
        return {};
    }

    Outcome WriteRetainedPng(EditorSession& session, int width, int height,
                             const std::string& path) override {
        // Nothing repainted yet at this size: the frame is painted first.
        if (!m_hasFrame || width != m_frameWidth || height != m_frameHeight)
            if (const Outcome drawn = RepaintRetained(session, width, height); !drawn.ok)
                return drawn;
        if (!m_context->Bind(width, height))
            return CannotDraw(width, height);
        const RgbaImage image = m_context->Read();
        m_context->Release();
        if (!WritePng(image, path))
            return Outcome::Failure("render: cannot write " + path);
        return {};
    }

    long long PartialFrames() const override { return m_canvas ? m_canvas->PartialFrames() : 0; }
    long long FullFrames() const override { return m_canvas ? m_canvas->FullFrames() : 0; }

    void ForgetView(EditorSession& session) override {
        if (m_canvas && &m_canvas->View() == &session.view) {
            m_canvas.reset();
            m_hasFrame = false;
        }
    }

  private:
    Outcome MakeContext() {
        if (!m_context) {
            const GlDriverGuard guard(kDriverFailed);
            return StartDriver();
        }
        return {};
    }
    // The context and the GL back-end, with the driver's reserve kept.
    Outcome StartDriver() {
        if (!RoomForDriver())
            throw GlDriverShortOfMemory("not enough memory for the GL driver");
        if (const Outcome made = OffscreenGl::Create(m_context); !made.ok)
            return Outcome::Failure("render: no offscreen OpenGL context: " + made.reason);
        // An unknown QUORV_RENDERER is reported on standard error here.
        MakeRendererFromEnv(m_gl);
        return {};
    }
    // A draw the driver would have no room for: it runs out inside and
    // crashes instead of saying so.
    static Outcome ShortOfMemory() {
        return Outcome::Failure("render: not enough memory for the GL driver");
    }
    Outcome CannotDraw(int width, int height) {
        return Outcome::Failure("render: cannot draw " + std::to_string(width) + " x " +
                                std::to_string(height) + " pixels with " +
                                m_context->RendererName());
    }

    std::unique_ptr<RetainedCanvas> m_canvas; // the frame of the view last repainted
    bool m_hasFrame = false;                  // the framebuffer holds the canvas's last frame
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    std::unique_ptr<OffscreenGl> m_context;
    std::unique_ptr<GlApi> m_gl;
};
} // namespace

std::unique_ptr<SceneRenderer> MakeSceneRenderer() {
    return std::make_unique<OffscreenSceneRenderer>();
}
