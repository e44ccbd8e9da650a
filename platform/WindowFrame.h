// SPDX-License-Identifier: MIT
// The window manager's frame around a top-level window, read from the X
// server: the margins it adds (_NET_FRAME_EXTENTS), a request for them before
// the window is mapped, and a watch for later changes. Without a window
// manager, or off X11, there is no frame to read.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <functional>
#include <optional>

class QWindow;

// The frame margins the window manager has set on `window`, if it has.
std::optional<QMargins> FrameExtents(const QWindow& window);

// Asks a running window manager which margins it will put around `window`
// (which must have its native window but need not be mapped) and waits up to
// `timeoutMs` for the answer. Nothing without a window manager that answers
// such requests.
std::optional<QMargins> RequestFrameExtents(const QWindow& window, int timeoutMs);

// Calls `changed` (from the event loop, after the toolkit has seen the
// event, and only while `context` lives) whenever the window manager sets or changes the frame
// margins of `window`, or reparents it into a frame.
class FrameExtentsWatcher : public QAbstractNativeEventFilter {
  public:
    FrameExtentsWatcher(const QWindow& window, QObject& context, std::function<void()> changed);
    ~FrameExtentsWatcher() override;
    FrameExtentsWatcher(const FrameExtentsWatcher&) = delete;
    FrameExtentsWatcher& operator=(const FrameExtentsWatcher&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    const QWindow& m_window;
    QObject& m_context;
    std::function<void()> m_changed;
    unsigned m_extentsAtom = 0;
};
