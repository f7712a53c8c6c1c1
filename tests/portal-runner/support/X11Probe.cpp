/*
 * Reads the window tree over a short-lived connection and picks out windows by the process id they
 * carry as a property; closing goes through a client message, as in the window manager protocol.
 * Requests are made one at a time, each reply awaited and freed before the result is used further
 * up. A failed reply counts as an empty value, so a window that vanishes during the walk does not
 * end it.
 */
#include "support/X11Probe.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace runnertest {
namespace {

xcb_atom_t intern(xcb_connection_t* c, const char* name)
{
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The limit of 1024 is in 4-byte units, so at most 4096 bytes come back and a longer value is cut.
// A property that is missing or has another type gives an empty array.
QByteArray property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t p, xcb_atom_t type)
{
    auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, w, p, type, 0, 1024), nullptr);
    QByteArray value;
    if (reply)
        // The value's length comes in bytes already, whatever the property's format.
        value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
}

void walk(xcb_connection_t* c, xcb_window_t parent, int depth, qint64 pid, QList<X11Window>& out)
{
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr);
    if (!tree)
        return;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const xcb_atom_t pidAtom = intern(c, "_NET_WM_PID");
    const xcb_atom_t nameAtom = intern(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = intern(c, "UTF8_STRING");
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        const QByteArray owner = property(c, children[i], pidAtom, XCB_ATOM_CARDINAL);
        // A 32-bit property arrives in the client's byte order, so its four bytes can be copied
        // straight into an integer.
        if (owner.size() >= 4) {
            quint32 value = 0;
            std::memcpy(&value, owner.constData(), 4);
            if (value == quint32(pid)) {
                X11Window window;
                window.id = children[i];
                window.title = QString::fromUtf8(property(c, children[i], nameAtom, utf8));
                auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
                // Viewable means that the window and all its ancestors are mapped; a mapped window
                // inside an unmapped parent gives false.
                window.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
                std::free(attributes);
                out.append(window);
            }
        } else if (depth < 2) {
            // Only windows without a process id are searched further, such as frames put around a
            // client window. Depth 0 covers the root's children, 1 theirs and 2 the third level,
            // where the search ends.
            walk(c, children[i], depth + 1, pid, out);
        }
    }
    std::free(tree);
}

} // namespace

QList<X11Window> x11WindowsOf(qint64 pid)
{
    QList<X11Window> windows;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return windows;
    }
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it))
        walk(c, it.data->root, 0, pid, windows);
    xcb_disconnect(c);
    return windows;
}

} // namespace runnertest

namespace runnertest {

bool closeX11Window(quint32 id)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return false;
    }
    // Sent with an empty event mask, the message goes to the client that created the window,
    // whatever events it selected.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = intern(c, "WM_PROTOCOLS");
    event.data.data32[0] = intern(c, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // Checked, and so answered: the server has handled the send once the check returns. A
    // connection that hangs up right after a flush may have its last requests thrown away (the
    // server sees the hang-up before it reads them), and the window never hears of the close.
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_send_event_checked(c, 0, id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event)));
    const bool ok = !error && !xcb_connection_has_error(c);
    std::free(error);
    xcb_disconnect(c);
    return ok;
}

} // namespace runnertest
