#pragma once
// A borderless window that covers one screen while the desktop is locked: dark, above other
// windows on every desktop, kept when the application deactivates, and taking the clicks
// that land on it.

#include <QColor>
#include <QRectF>

namespace Kiosk {

class OverlayWindow {
public:
    virtual ~OverlayWindow() = default;
    virtual QRectF frame() const = 0;
    virtual void setFrame(const QRectF& frame, bool display) = 0;
    virtual void orderFrontRegardless() = 0;
    virtual void orderOut() = 0;
};

// How an overlay is made: borderless, not opaque, no shadow, left out of the Windows menu, not
// released when closed.
struct OverlayStyle {
    int level = 0;
    unsigned collectionBehavior = 0;
    QColor background;
};

} // namespace Kiosk
