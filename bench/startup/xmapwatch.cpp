/*
 * Connects to an X display through xcb and reports when a top-level window with a given title is
 * mapped. The constructor selects substructure events on the first screen's root and interns the
 * two atoms that titleOf reads. drain discards queued events, so a following waitForTitle sees
 * only maps that happen after it. waitForTitle reads events without blocking, sleeps in poll on
 * the connection's descriptor when the queue is empty, and fetches the title of each mapped
 * window. The object owns the connection and closes it in its destructor.
 */
#include "bench/startup/xmapwatch.h"

#include "bench/common/benchserver.h"

#include <QElapsedTimer>

#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// only_if_exists is 0, so the server creates the atom when absent; a failed request yields
// XCB_ATOM_NONE. xcb allocates replies with malloc, hence std::free.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

} // namespace

XMapWatch::XMapWatch(const QByteArray& display) {
    connection_ = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(connection_))
        BenchFail(QStringLiteral("não consegui abrir o display ") + QString::fromLatin1(display));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    // Top-level windows are the root's children: their maps are the root's substructure.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, screen->root, XCB_CW_EVENT_MASK, &mask);
    netWmName_ = atom(connection_, "_NET_WM_NAME");
    utf8String_ = atom(connection_, "UTF8_STRING");
    // Sends the event selection now, so maps start queuing before the first program is launched.
    xcb_flush(connection_);
}

XMapWatch::~XMapWatch() {
    xcb_disconnect(connection_);
}

void XMapWatch::drain() {
    // Flushes pending requests first, then empties the queue without blocking and frees each
    // event.
    xcb_flush(connection_);
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
        std::free(event);
}

QByteArray XMapWatch::titleOf(unsigned window) {
    // Tries _NET_WM_NAME as UTF8_STRING first, then WM_NAME of any type; the first non-empty value
    // wins. Up to 1024 32-bit units (4096 bytes) are read. A window with neither yields an empty
    // array, which never equals a non-empty title.
    for (const auto& [name, type] :
         {std::pair{netWmName_, utf8String_},
          std::pair{unsigned(XCB_ATOM_WM_NAME), unsigned(XCB_ATOM_ANY)}}) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, name, type, 0, 1024), nullptr);
        QByteArray title;
        if (reply)
            title = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        std::free(reply);
        if (!title.isEmpty())
            return title;
    }
    return {};
}

bool XMapWatch::waitForTitle(const QByteArray& title, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
    while (timer.elapsed() < timeoutMs) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection_);
        if (!event) {
            if (xcb_connection_has_error(connection_))
                return false;
            // Sleeps for at most the time left; waking on data or timeout, the loop checks the
            // clock again.
            poll(&descriptor, 1, int(timeoutMs - timer.elapsed()));
            continue;
        }
        // Masking bit 0x80 also accepts map events delivered through SendEvent.
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
        // Read for every event but used only when it is a map.
        const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
        std::free(event);
        // titleOf makes round trips; events arriving meanwhile stay queued for the next
        // iterations. The match is exact, byte for byte.
        if (mapped && titleOf(window) == title)
            return true;
    }
    return false;
}
