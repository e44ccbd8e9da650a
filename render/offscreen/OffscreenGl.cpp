// SPDX-License-Identifier: MIT
// EGL surfaceless context plus a framebuffer object. EGL is reached through
// GLVND's libEGL and GL through libOpenGL, which dispatch to Mesa.
#include "render/offscreen/OffscreenGl.h"

// Draws a view's scene into an image in memory, with no window. Create makes an EGL context and
// leaves it not current; Bind makes it current and attaches a framebuffer, which is kept for as
// long as size and depth choice stay the same. Render goes through a whole picture: bind, resize,
// paint, read back, release. Read and Finish act on the current context, so Bind must have
// succeeded before them. The macro has to stand before the GL headers, or glext.h declares no
// prototypes for the framebuffer calls.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>

#include "editor/CQuorvView.h"
#include "render/GlApi.h"
#include "render/Scene.h"

namespace {

// eglGetError reports on the thread's latest EGL call, so this must run before any further EGL
// call replaces the code. Sixteen characters are ample for the eight hex digits of a 32-bit value
// and the terminator.
Outcome EglFailure(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "%x", static_cast<unsigned>(eglGetError()));
    return Outcome::Failure(std::string(what) + " (EGL error 0x" + code + ")");
}

EGLDisplay SurfacelessDisplay() {
    // The entry point belongs to an extension, so it is looked up at run time; without it the
    // caller gets EGL_NO_DISPLAY.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

} // namespace

Outcome OffscreenGl::Create(std::unique_ptr<OffscreenGl>& context) {
    // The context the caller held is destroyed first, and the pointer stays empty on every failure
    // below.
    context.reset();
    EGLDisplay dpy = SurfacelessDisplay();
    if (dpy == EGL_NO_DISPLAY)
        return EglFailure("no surfaceless EGL display");
    if (!eglInitialize(dpy, nullptr, nullptr))
        return EglFailure("eglInitialize failed");
    if (!eglBindAPI(EGL_OPENGL_API)) {
        Outcome failed = EglFailure("desktop OpenGL not available through EGL");
        eglTerminate(dpy);
        return failed;
    }
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    // eglChooseConfig can succeed and still match nothing, so the count is tested as well as the
    // result.
    EGLint count = 0;
    // Without a config the context is created config-less where supported.
    if (!eglChooseConfig(dpy, configAttribs, &config, 1, &count) || count < 1)
        config = EGL_NO_CONFIG_KHR;
    // No version asked for: a compatibility context with the GL 1.1 calls.
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, nullptr);
    if (ctx == EGL_NO_CONTEXT) {
        Outcome failed = EglFailure("eglCreateContext failed");
        eglTerminate(dpy);
        return failed;
    }
    // The constructor is private, which rules out make_unique. From here the object owns the
    // context, and its destructor cleans up if the next step fails.
    std::unique_ptr<OffscreenGl> gl(new OffscreenGl);
    gl->m_display = dpy;
    gl->m_context = ctx;
    // A trial run: it shows now, rather than at the first Bind, whether the context can be current
    // without a surface. The call after it lets go again, so that the thread is left with no
    // current context.
    if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx))
        return EglFailure("eglMakeCurrent without a surface failed");
    eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    context = std::move(gl);
    return {};
}

OffscreenGl::~OffscreenGl() {
    if (m_display == nullptr)
        return;
    // GL names can be deleted only while their context is current. If that fails, they go with the
    // context.
    if (m_fbo != 0 && eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context))
        DeleteFramebuffer();
    // A context that is still current would only be marked for deletion, so it is let go before it
    // is destroyed.
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_context)
        eglDestroyContext(m_display, m_context);
    // The display is shared by every context of the process; terminating it
    // would pull it from under other OffscreenGl objects, so it stays.
}

// Needs the context current. Zeroing the names makes a second call harmless and keeps Bind from
// taking the old framebuffer for a match.
void OffscreenGl::DeleteFramebuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (m_fbo)
        glDeleteFramebuffers(1, &m_fbo);
    if (m_colour)
        glDeleteRenderbuffers(1, &m_colour);
    if (m_depth)
        glDeleteRenderbuffers(1, &m_depth);
    m_fbo = m_colour = m_depth = 0;
    m_width = m_height = 0;
}

bool OffscreenGl::Bind(int width, int height, bool depth) {
    if (width < 1 || height < 1)
        return false;
    if (!eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context))
        return false;
    // Asking for 640 x 480 twice with the same depth choice binds the same framebuffer again,
    // contents included; a width of 641 rebuilds it.
    if (m_fbo != 0 && width == m_width && height == m_height && depth == m_hasDepth) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        return true;
    }
    DeleteFramebuffer();
    glGenFramebuffers(1, &m_fbo);
    glGenRenderbuffers(1, &m_colour);
    // Without depth, m_depth stays 0 from DeleteFramebuffer, and the next deletion skips it.
    if (depth)
        glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
    // No alpha channel, as the canvas asks for none: the picture reads back
    // opaque.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, width, height);
    if (depth) {
        glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
    if (depth)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // An incomplete framebuffer is dropped at once; the size is recorded only on success, so a
    // later Bind starts afresh.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        DeleteFramebuffer();
        return false;
    }
    m_width = width;
    m_height = height;
    m_hasDepth = depth;
    return true;
}

// The context and its framebuffer live on, ready for the next Bind.
void OffscreenGl::Release() {
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void OffscreenGl::Finish() {
    glFinish();
}

RgbaImage OffscreenGl::Read() {
    RgbaImage img;
    img.width = m_width;
    img.height = m_height;
    // The cast comes first so that the product is not worked out in int: 30000 x 30000 x 4 is 3.6
    // billion, beyond a 32-bit int.
    img.pixels.resize(static_cast<std::size_t>(m_width) * m_height * 4);
    glFinish();
    // Rows must follow each other without padding, as the swap below steps by exactly `row` bytes.
    // An alignment of 8 would stretch a 3-pixel row from 12 to 16 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    // GL's rows run bottom to top; the canvas's run top to bottom.
    const std::size_t row = static_cast<std::size_t>(m_width) * 4;
    std::vector<std::uint8_t> tmp(row);
    // Rows are swapped in pairs from the outside in: with height 5, 0 with 4 and 1 with 3, while
    // row 2 stays put.
    for (int y = 0; y < m_height / 2; ++y) {
        std::uint8_t* a = img.pixels.data() + row * y;
        std::uint8_t* b = img.pixels.data() + row * (m_height - 1 - y);
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return img;
}

std::optional<RgbaImage> OffscreenGl::Render(CQuorvView& view, SideViewState& sides, int width,
                                             int height, GlApi& gl, bool depth) {
    if (!Bind(width, height, depth))
        return std::nullopt;
    OnSize(gl, view, width, height);
    OnDraw(gl, SceneInput{view, sides});
    // Reading comes before Release, since glReadPixels needs the context current.
    RgbaImage img = Read();
    Release();
    return img;
}

std::optional<RgbaImage> OffscreenGl::Render(CQuorvView& view, int width, int height, GlApi& gl,
                                             bool depth) {
    // A fresh state has the preview and the comb off; it lasts for this one call.
    SideViewState off;
    return Render(view, off, width, height, gl, depth);
}

std::string OffscreenGl::RendererName() {
    if (!eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context))
        return {};
    // The string belongs to GL, so it is copied before the context is released; a null one gives
    // an empty name.
    const auto* s = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string name = s ? s : "";
    Release();
    return name;
}
