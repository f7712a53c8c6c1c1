#pragma once
// A window as the runner handles it: frame in screen coordinates, style mask, level, collection
// behaviour and movability (the values a locked window takes and gives back), and the ways of
// bringing it forward. QtNativeWindow is the one over a QWindow; tests stand in a fake.
// A QObject so that holders can keep it weakly (QPointer). Main thread only.

#include <QObject>
#include <QRectF>

namespace Kiosk {

class NativeWindow : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QRectF frame() const = 0;
    virtual void setFrame(const QRectF& frame, bool display) = 0;
    virtual unsigned styleMask() const = 0;
    virtual void setStyleMask(unsigned mask) = 0;
    virtual int level() const = 0;
    virtual void setLevel(int level) = 0;
    virtual unsigned collectionBehavior() const = 0;
    virtual void setCollectionBehavior(unsigned behavior) = 0;
    virtual bool isMovable() const = 0;
    virtual void setMovable(bool movable) = 0;

    virtual bool isVisible() const = 0;
    virtual void setVisible(bool visible) = 0;
    // Shows it, puts it in front of the application's windows and gives it the keyboard.
    virtual void makeKeyAndOrderFront() = 0;
    // Puts it in front even while another application is active.
    virtual void orderFrontRegardless() = 0;
    // Centred on its screen.
    virtual void center() = 0;
};

} // namespace Kiosk
