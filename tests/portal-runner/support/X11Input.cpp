/*
 * Each public call opens its own connection to the server that DISPLAY names and closes it on
 * return, so nothing is kept between calls. The click is built as a raw XTEST request and sent
 * through xcb's general request function, which leaves libxcb itself as the only X library needed.
 */
#include "support/X11Input.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <cstdlib>

namespace runnertest {
namespace {

// The XTEST extension's FakeInput request as it goes on the wire (xtestproto.h).
struct FakeInput {
    uint8_t major = 0;
    uint8_t minor = 0;
    uint16_t length = 0;
    uint8_t type = 0;
    uint8_t detail = 0;
    uint16_t pad0 = 0;
    uint32_t time = XCB_CURRENT_TIME;
    uint32_t root = 0;
    uint32_t pad1 = 0;
    uint32_t pad2 = 0;
    int16_t rootX = 0;
    int16_t rootY = 0;
    uint32_t pad3 = 0;
    uint16_t pad4 = 0;
    uint8_t pad5 = 0;
    uint8_t deviceId = 0;
};
// Field order and sizes are the wire format, so the padding must stay; 36 bytes make nine of the
// 4-byte units in which X counts request lengths.
static_assert(sizeof(FakeInput) == 36, "the request's wire size");

xcb_extension_t xtest = {"XTEST", 0};
constexpr uint8_t kFakeInputOpcode = 2;
constexpr uint8_t kButtonPress = 4;
constexpr uint8_t kButtonRelease = 5;
constexpr uint8_t kMotionNotify = 6;

struct Connection {
    Connection() : c(xcb_connect(nullptr, nullptr)) {}
    ~Connection()
    {
        // xcb_connect() returns an object even when connecting failed, and that object has to be
        // released too.
        if (c)
            xcb_disconnect(c);
    }
    bool ok() const { return c && !xcb_connection_has_error(c); }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }
    xcb_connection_t* c;
};

bool fakeInput(Connection& x, uint8_t type, uint8_t detail, QPoint at)
{
    FakeInput request;
    request.type = type;
    request.detail = detail;
    request.root = x.root();
    request.rootX = int16_t(at.x());
    request.rootY = int16_t(at.y());
    // xcb writes the header of the request into the two parts before the one handed over.
    iovec parts[3];
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    xcb_protocol_request_t protocol{1, &xtest, kFakeInputOpcode, 1};
    const unsigned sequence = xcb_send_request(x.c, XCB_REQUEST_CHECKED, parts + 2, &protocol);
    // Checked, so the server has handled the event before the next one goes.
    xcb_generic_error_t* error = xcb_request_check(x.c, xcb_void_cookie_t{sequence});
    const bool ok = !error && x.ok();
    std::free(error);
    return ok;
}

} // namespace

QRect x11WindowArea(quint32 id)
{
    Connection x;
    if (!x.ok())
        return QRect();
    auto* geometry = xcb_get_geometry_reply(x.c, xcb_get_geometry(x.c, id), nullptr);
    // The geometry's position is relative to the parent, which may be a window manager's frame.
    // Translating the window's own (0, 0) gives its place on the root.
    auto* origin = xcb_translate_coordinates_reply(x.c, xcb_translate_coordinates(x.c, id, x.root(), 0, 0), nullptr);
    QRect area;
    if (geometry && origin)
        area = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    std::free(geometry);
    std::free(origin);
    return area;
}

bool x11Click(QPoint at)
{
    Connection x;
    if (!x.ok() || !xcb_get_extension_data(x.c, &xtest) || !xcb_get_extension_data(x.c, &xtest)->present)
        return false;
    // Detail 0 makes the motion absolute, and detail 1 is the left button. The chain stops at the
    // first request the server rejects.
    return fakeInput(x, kMotionNotify, 0, at) && fakeInput(x, kButtonPress, 1, at)
           && fakeInput(x, kButtonRelease, 1, at);
}

} // namespace runnertest
