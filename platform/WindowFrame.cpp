// SPDX-License-Identifier: MIT
// _NET_FRAME_EXTENTS and _NET_REQUEST_FRAME_EXTENTS through xcb, on the
// toolkit's own connection to the X server.
#include "platform/WindowFrame.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <xcb/xcb.h>

namespace {

// Null off X11 and also before the application object exists, so each public function tests it
// first. The connection belongs to the toolkit and must not be closed here.
xcb_connection_t* Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Waits for the server's answer. The 0 argument makes the server create a name it does not know
// yet, so XCB_ATOM_NONE comes back only when the request itself fails.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// Up to `count` 32-bit values of a property, or nothing when it is not set.
std::optional<std::vector<uint32_t>> Property(xcb_connection_t* c, xcb_window_t window,
                                              xcb_atom_t property, xcb_atom_t type,
                                              uint32_t count) {
    // The 0 after the connection keeps the property in place after the read. Offset and `count`
    // are in 32-bit units, so a longer property is cut off at `count` values.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, window, property, type, 0, count);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (!reply)
        return std::nullopt;
    std::optional<std::vector<uint32_t>> values;
    // An unset property still gets a reply, but with format 0 and no type, so it fails here and
    // the result stays empty. A property that is set but holds no data gives an empty vector
    // instead, which is why callers also check the size.
    if (reply->format == 32 && reply->type == type) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes: 16 bytes are 4 values. They are copied out because `data` points
        // into the reply freed below.
        const int n = xcb_get_property_value_length(reply) / 4;
        values.emplace(data, data + n);
    }
    std::free(reply);
    return values;
}

xcb_window_t RootOf(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// Whether an EWMH window manager runs and says it answers frame requests.
bool ManagerAnswersFrameRequests(xcb_connection_t* c) {
    const xcb_window_t root = RootOf(c);
    const auto check = Property(c, root, Atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 1);
    if (!check || check->empty())
        return false;
    // Reads at most 4096 atoms; a request atom listed beyond that would count as unsupported.
    const auto supported = Property(c, root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096);
    if (!supported)
        return false;
    const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    for (uint32_t atom : *supported)
        if (atom == request)
            return true;
    return false;
}

} // namespace

std::optional<QMargins> FrameExtents(const QWindow& window) {
    xcb_connection_t* c = Connection();
    // The handle test has to precede winId(), which would otherwise create the native window as a
    // side effect. The other functions here keep the same order.
    if (!c || !window.handle())
        return std::nullopt;
    const auto values = Property(c, static_cast<xcb_window_t>(window.winId()),
                                 Atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 4);
    if (!values || values->size() < 4)
        return std::nullopt;
    // Left, right, top, bottom.
    const auto& v = *values;
    // QMargins takes left, top, right, bottom, so the middle two change places: a property of 1,
    // 2, 30, 4 becomes QMargins(1, 30, 2, 4).
    return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                    static_cast<int>(v[3]));
}

std::optional<QRect> NativeGeometry(const QWindow& window) {
    xcb_connection_t* c = Connection();
    if (!c || !window.handle())
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    // The geometry reply gives a position relative to the parent, which is the frame once a window
    // manager has reparented the window. Translating the window's own origin to the root gives the
    // position on the screen; only the size is taken from the first reply.
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, id, RootOf(c), 0, 0), nullptr);
    std::optional<QRect> rect;
    if (size && at)
        rect = QRect(at->dst_x, at->dst_y, size->width, size->height);
    // Either reply may be null here, which free() accepts.
    std::free(size);
    std::free(at);
    return rect;
}

std::optional<unsigned> SetNativeGeometry(const QWindow& window, const QRect& rect) {
    xcb_connection_t* c = Connection();
    // X windows cannot have a zero width or height, so such a rectangle is refused before anything
    // is sent.
    if (!c || !window.handle() || rect.width() < 1 || rect.height() < 1)
        return std::nullopt;
    // The values must stand in the order of the mask bits: x, y, width, height. A negative
    // coordinate keeps its two's complement bits through the cast, and the server reads it as
    // signed again.
    const uint32_t values[] = {static_cast<uint32_t>(rect.x()), static_cast<uint32_t>(rect.y()),
                               static_cast<uint32_t>(rect.width()),
                               static_cast<uint32_t>(rect.height())};
    const xcb_void_cookie_t request =
        xcb_configure_window(c, static_cast<xcb_window_t>(window.winId()),
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             values);
    // No reply is awaited, so without the flush the request could stay in xcb's output buffer.
    xcb_flush(c);
    return request.sequence;
}

// The unsigned difference is read as signed, which holds across the wrap while the numbers are
// less than 2^31 apart. Request 4294967295 and event 1 differ by 2, so it is reached; request 7
// and event 5 give -2, so it is not. Equal numbers count as reached.
bool SequenceReached(unsigned event, unsigned request) {
    // Sequence numbers wrap; the two are close together.
    return static_cast<int>(event - request) >= 0;
}

bool ClearResizeIncrement(const QWindow& window) {
    xcb_connection_t* c = Connection();
    if (!c || !window.handle())
        return false;
    const auto id = static_cast<xcb_window_t>(window.winId());
    // WM_SIZE_HINTS: flags, then 17 fields; PResizeInc is bit 8, the
    // increments are fields 9 and 10.
    std::optional<std::vector<uint32_t>> hints =
        Property(c, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 18);
    constexpr uint32_t kResizeIncrement = 1u << 8;
    // Eleven values are needed because index 10 is written below. Returning false when the flag is
    // already clear also ends the cycle with FrameExtentsWatcher, whose filter is triggered again
    // by the property change made here.
    if (!hints || hints->size() < 11 || !((*hints)[0] & kResizeIncrement))
        return false;
    (*hints)[0] &= ~kResizeIncrement;
    (*hints)[9] = (*hints)[10] = 1;
    // Writes back as many values as were read, so the other size hints keep their contents.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, static_cast<uint32_t>(hints->size()),
                        hints->data());
    xcb_flush(c);
    return true;
}

std::optional<QMargins> RequestFrameExtents(const QWindow& window, int timeoutMs) {
    xcb_connection_t* c = Connection();
    // Asking for support first saves waiting out the whole timeout under a manager that would
    // never answer.
    if (!c || !window.handle() || !ManagerAnswersFrameRequests(c))
        return std::nullopt;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window.winId());
    event.type = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    // The message goes to the root window with the substructure masks, since that is where a
    // window manager listens for client requests.
    xcb_send_event(c, 0, RootOf(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
    // The manager answers by setting the property; a short wait, once, at
    // start-up, spares the window a visible jump.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The property is looked up at least once, even with a timeout of 0. Each look is its own
    // round trip to the server, so the answer is found without running the event loop, and the
    // calling thread blocks meanwhile.
    do {
        if (std::optional<QMargins> extents = FrameExtents(window))
            return extents;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

// `window` and `context` are kept as references and must outlive the watcher. `changed` is called
// without a test for emptiness, unlike the two optional callbacks. Without an X11 connection no
// filter is installed and no callback ever runs.
FrameExtentsWatcher::FrameExtentsWatcher(const QWindow& window, QObject& context,
                                         std::function<void()> changed,
                                         std::function<void()> incrementCleared,
                                         std::function<void(QSize, unsigned)> configured)
    : m_window(window), m_context(context), m_changed(std::move(changed)),
      m_incrementCleared(std::move(incrementCleared)), m_configured(std::move(configured)) {
    if (xcb_connection_t* c = Connection()) {
        m_extentsAtom = Atom(c, "_NET_FRAME_EXTENTS");
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

FrameExtentsWatcher::~FrameExtentsWatcher() {
    // The application object may already be gone when the watcher is destroyed.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool FrameExtentsWatcher::nativeEventFilter(const QByteArray& eventType, void* message,
                                            qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t" || !m_window.handle())
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const auto ours = static_cast<xcb_window_t>(m_window.winId());
    bool changed = false;
    // The top bit marks events sent by another client with SendEvent. Masking it off treats both
    // kinds alike: 150 & 0x7f is 22, the code of a ConfigureNotify.
    switch (event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        changed = e->window == ours && e->atom == m_extentsAtom;
        // ClearResizeIncrement comes last because it changes the property, so it runs only for
        // this window's size hints and only when a callback was given.
        if (m_incrementCleared && e->window == ours && e->atom == XCB_ATOM_WM_NORMAL_HINTS &&
            ClearResizeIncrement(m_window))
            QTimer::singleShot(0, &m_context, m_incrementCleared);
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        // Real, or sent by a window manager that left the window as it was:
        // either way the size is the window's own. xcb widens the event's
        // 16-bit sequence number.
        const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        if (m_configured && e->window == ours)
            QTimer::singleShot(0, &m_context,
                               [configured = m_configured, size = QSize(e->width, e->height),
                                sequence = event->full_sequence] { configured(size, sequence); });
        break;
    }
    case XCB_REPARENT_NOTIFY:
        changed = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window == ours;
        break;
    default:
        break;
    }
    // Queued: the toolkit handles the event itself after this filter.
    if (changed)
        QTimer::singleShot(0, &m_context, m_changed);
    // False leaves the event to the toolkit; the watcher only observes and consumes none.
    return false;
}
