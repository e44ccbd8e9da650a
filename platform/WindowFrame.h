// SPDX-License-Identifier: MIT
// The window manager's frame around a top-level window, read from the X
// server: the margins it adds (_NET_FRAME_EXTENTS), a request for them before
// the window is mapped, and a watch for later changes. Without a window
// manager, or off X11, there is no frame to read.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>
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

// The rectangle of `window`'s own X window (without the frame) on the
// screen, in device pixels, as the X server has it. Nothing off X11.
std::optional<QRect> NativeGeometry(const QWindow& window);

// Moves and resizes `window`'s own X window to `rect`, in device pixels,
// exactly (the toolkit's logical rectangles cannot name every device pixel
// on a screen scaled by a fraction). The request's sequence number on the
// toolkit's connection, which tells the window manager's answer from
// reports that were on their way before it (see FrameExtentsWatcher's
// `configured`); nothing off X11.
std::optional<unsigned> SetNativeGeometry(const QWindow& window, const QRect& rect);

// Whether an event with sequence number `event` was generated after the X
// server had handled the request numbered `request`.
bool SequenceReached(unsigned event, unsigned request);

// Takes the resize increment out of the size hints of `window`. On a scaled
// screen the toolkit asks for steps of the scale (2 x 2 at twice the size),
// and a window manager that keeps to them cannot give the frame a size that
// is not a multiple of them. True when there was one to take out.
bool ClearResizeIncrement(const QWindow& window);

// Calls `changed` (from the event loop, after the toolkit has seen the
// event, and only while `context` lives) whenever the window manager sets or changes the frame
// margins of `window`, or reparents it into a frame.
class FrameExtentsWatcher : public QAbstractNativeEventFilter {
  public:
    // `incrementCleared`, when given, is called (the same way) after the
    // toolkit set its size hints again with a resize increment, which the
    // watcher has taken out (see ClearResizeIncrement). `configured`, when
    // given, is called (the same way, in the order of the events) with the
    // size, in device pixels, and the sequence number of each ConfigureNotify
    // of `window`: what the X server reported, as opposed to what it has by
    // now, whose notices may still be on their way.
    FrameExtentsWatcher(const QWindow& window, QObject& context, std::function<void()> changed,
                        std::function<void()> incrementCleared = {},
                        std::function<void(QSize, unsigned)> configured = {});
    ~FrameExtentsWatcher() override;
    FrameExtentsWatcher(const FrameExtentsWatcher&) = delete;
    FrameExtentsWatcher& operator=(const FrameExtentsWatcher&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    const QWindow& m_window;
    QObject& m_context;
    std::function<void()> m_changed;
    std::function<void()> m_incrementCleared;
    std::function<void(QSize, unsigned)> m_configured;
    unsigned m_extentsAtom = 0;
};
