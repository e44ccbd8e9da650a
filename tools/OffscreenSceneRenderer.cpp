// SPDX-License-Identifier: MIT
// The `render` line with real OpenGL: a windowless context made on first
// use, the canvas's resize and paint into its framebuffer through the GL
// back-end QUORV_RENDERER chooses (as the window does), and a PNG file.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <optional>

#include "app/commands/EditorSession.h"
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

// Whether the driver has its reserve: true without a limit or when the size
// in use cannot be read (the first field of /proc/self/statm, in pages).
bool RoomForDriver() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return true;
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    char text[96];
    const ssize_t got = ::read(fd, text, sizeof text);
    ::close(fd);
    std::size_t pages = 0;
    ssize_t i = 0;
    for (; i < got && text[i] >= '0' && text[i] <= '9'; ++i)
        pages = pages * 10 + static_cast<std::size_t>(text[i] - '0');
    if (i == 0)
        return true;
    const std::size_t inUse = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const auto cap = static_cast<std::size_t>(limit.rlim_cur);
    return inUse <= cap && cap - inUse >= kDriverReserve;
}

// While the driver starts and draws its first frame, a crash or an abort of
// its own (short of memory despite the reserve) ends the run with the
// reason and status 1. Only async-signal-safe calls.
class DriverStartGuard {
  public:
    DriverStartGuard() {
        struct sigaction action {};
        action.sa_handler = &Crashed;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGSEGV, &action, &m_segv);
        ::sigaction(SIGBUS, &action, &m_bus);
        ::sigaction(SIGABRT, &action, &m_abrt);
    }
    ~DriverStartGuard() {
        ::sigaction(SIGSEGV, &m_segv, nullptr);
        ::sigaction(SIGBUS, &m_bus, nullptr);
        ::sigaction(SIGABRT, &m_abrt, nullptr);
    }
    DriverStartGuard(const DriverStartGuard&) = delete;
    DriverStartGuard& operator=(const DriverStartGuard&) = delete;

  private:
    static void Crashed(int) {
        static const char text[] =
            "quorv-script: render: the GL driver failed (not enough memory?)\n";
        [[maybe_unused]] const ssize_t written = ::write(2, text, sizeof text - 1);
        std::_Exit(1);
    }
    struct sigaction m_segv {};
    struct sigaction m_bus {};
    struct sigaction m_abrt {};
};

class OffscreenSceneRenderer : public SceneRenderer {
  public:
    Outcome RenderPng(EditorSession& session, int width, int height,
                      const std::string& path) override {
        if (m_context && !RoomForDriver())
            return ShortOfMemory();
        std::optional<DriverStartGuard> guard;
        if (!m_context) {
            guard.emplace();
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
            const DriverStartGuard guard;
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
