// SPDX-License-Identifier: MIT
// How the runner's `render` line draws the scene (real OpenGL offscreen in the
// runner, a recorder in tests).
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "editor/Outcome.h"

class EditorSession;

class SceneRenderer {
  public:
    virtual ~SceneRenderer() = default;
    // Draws the session's scene at width x height and writes it to `path` as a
    // PNG; not ok, with the reason, when it could not.
    virtual Outcome RenderPng(EditorSession& session, int width, int height,
                              const std::string& path) = 0;

    // A retained frame, kept as the canvas keeps its own: each repaint of
    // the view is drawn into it (partial after a mouse edit, whole after
    // anything else or at a new size), and WriteRetainedPng writes it as it
    // stands. The defaults have no frame to keep.
    virtual Outcome RepaintRetained(EditorSession& session, int width, int height);
    virtual Outcome WriteRetainedPng(EditorSession& session, int width, int height,
                                     const std::string& path);
    // The retained frames drawn so far, partial and full (none by default).
    virtual long long PartialFrames() const;
    virtual long long FullFrames() const;
    // The session is about to go: whatever the renderer keeps of it goes first.
    virtual void ForgetView(EditorSession& session);
};

// Thrown by a renderer whose GL driver cannot be started for want of
// memory: the run ends there, with status 1.
struct GlDriverShortOfMemory : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The renderer this build of the runner offers.
std::unique_ptr<SceneRenderer> MakeSceneRenderer();
