#pragma once
// The window server's descriptions of all its windows, on-screen or not. Each description is
// a map that may hold "layer" (integer: 0 for ordinary application windows) and "ownerPid"
// (integer). The answer is kept untyped, as the window server hands it out: callers check
// every value. Linux: the X server's top-level windows (WindowServer_x11.cpp).

#include <QVariant>

#include <memory>

namespace Kiosk {

class WindowServer {
public:
    virtual ~WindowServer() = default;
    // An invalid value when the list cannot be read.
    virtual QVariant windowDescriptions() = 0;

    // The X server of the DISPLAY this process uses.
    static std::unique_ptr<WindowServer> createDefault();
};

} // namespace Kiosk
