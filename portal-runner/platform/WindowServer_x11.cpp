// The X server's windows as window-server descriptions. Every window below the root is walked
// (a window manager puts client windows into frames of its own, so they sit one level down);
// the owner is the process the client names in _NET_WM_PID. The layer follows what macOS gives
// windows of the same kind: ordinary and dialog windows 0, utility and toolbar windows the
// floating level, docks and panels the dock level, menus and tooltips above, the desktop far
// below; override-redirect windows (pop-ups the window manager never sees) the pop-up level.
#include "portal-runner/platform/WindowServer.h"

#include <QByteArray>
#include <QHash>
#include <QVariantList>
#include <QVariantMap>

#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

namespace Kiosk {
namespace {

constexpr int kNormalLayer = 0;
constexpr int kFloatingLayer = 3;
constexpr int kDockLayer = 20;
constexpr int kMainMenuLayer = 24;
constexpr int kStatusLayer = 25;
constexpr int kPopUpMenuLayer = 101;
constexpr int kDesktopLayer = -2147483623;

class X11WindowServer : public WindowServer {
public:
    QVariant windowDescriptions() override
    {
        int screenNumber = 0;
        xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
        if (!connection || xcb_connection_has_error(connection)) {
            if (connection)
                xcb_disconnect(connection);
            return QVariant();
        }
        QVariantList list;
        const xcb_setup_t* setup = xcb_get_setup(connection);
        for (auto it = xcb_setup_roots_iterator(setup); it.rem; xcb_screen_next(&it))
            describeChildren(connection, it.data->root, 0, list);
        xcb_disconnect(connection);
        return list;
    }

private:
    xcb_atom_t atom(xcb_connection_t* connection, const char* name)
    {
        if (const auto found = m_atoms.constFind(name); found != m_atoms.constEnd())
            return found.value();
        auto* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        m_atoms.insert(name, value);
        return value;
    }

    std::vector<uint32_t> cardinals(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                    xcb_atom_t type)
    {
        std::vector<uint32_t> values;
        auto* reply = xcb_get_property_reply(connection,
                                             xcb_get_property(connection, 0, window, property, type, 0, 64), nullptr);
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    int layerOf(xcb_connection_t* connection, xcb_window_t window, bool overrideRedirect)
    {
        if (overrideRedirect)
            return kPopUpMenuLayer;
        const auto types = cardinals(connection, window, atom(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM);
        const auto is = [&](const char* name) { return !types.empty() && types.front() == atom(connection, name); };
        int layer = kNormalLayer;
        if (is("_NET_WM_WINDOW_TYPE_DESKTOP"))
            layer = kDesktopLayer;
        else if (is("_NET_WM_WINDOW_TYPE_DOCK"))
            layer = kDockLayer;
        else if (is("_NET_WM_WINDOW_TYPE_TOOLBAR") || is("_NET_WM_WINDOW_TYPE_UTILITY"))
            layer = kFloatingLayer;
        else if (is("_NET_WM_WINDOW_TYPE_MENU"))
            layer = kMainMenuLayer;
        else if (is("_NET_WM_WINDOW_TYPE_NOTIFICATION") || is("_NET_WM_WINDOW_TYPE_TOOLTIP"))
            layer = kStatusLayer;
        else if (is("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU") || is("_NET_WM_WINDOW_TYPE_POPUP_MENU")
                 || is("_NET_WM_WINDOW_TYPE_COMBO"))
            layer = kPopUpMenuLayer;
        if (layer == kNormalLayer) {
            const xcb_atom_t above = atom(connection, "_NET_WM_STATE_ABOVE");
            for (uint32_t state : cardinals(connection, window, atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM)) {
                if (state == above)
                    layer = kFloatingLayer;
            }
        }
        return layer;
    }

    void describeChildren(xcb_connection_t* connection, xcb_window_t parent, int depth, QVariantList& list)
    {
        // Frames hold clients one or two levels down; deeper windows are the clients' own.
        if (depth > 2)
            return;
        auto* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr);
        if (!tree)
            return;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        for (int i = 0; i < count; ++i) {
            const xcb_window_t window = children[i];
            auto* attributes = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, window), nullptr);
            if (!attributes)
                continue;
            const bool inputOutput = attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
            const bool overrideRedirect = attributes->override_redirect;
            std::free(attributes);
            const auto pid = cardinals(connection, window, atom(connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL);
            if (inputOutput && !pid.empty()) {
                QVariantMap description;
                description.insert(QStringLiteral("layer"), layerOf(connection, window, overrideRedirect));
                description.insert(QStringLiteral("ownerPid"), qint64(pid.front()));
                list.append(description);
            } else {
                describeChildren(connection, window, depth + 1, list);
            }
        }
        std::free(tree);
    }

    QHash<QByteArray, xcb_atom_t> m_atoms;
};

} // namespace

std::unique_ptr<WindowServer> WindowServer::createDefault()
{
    return std::make_unique<X11WindowServer>();
}

} // namespace Kiosk
