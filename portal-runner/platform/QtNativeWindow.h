#pragma once
// NativeWindow over a QWindow. The style mask and level become window flags (a mask of 0 is a
// frameless window, a level above the normal one stays on top); the collection behaviour and
// movability have no X11 counterpart that a window can set on itself and are kept as values.
// Lives as a child of its QWindow, so it ends with it.

#include "portal-runner/platform/NativeWindow.h"

#include <QPointer>
#include <QWindow>

namespace Kiosk {

class QtNativeWindow : public NativeWindow {
    Q_OBJECT
public:
    // The style of a normal titled window: titled, closable, miniaturizable, resizable.
    static constexpr unsigned kTitledStyle = 1 | 2 | 4 | 8;

    // The wrapper of window, made on first use.
    static QtNativeWindow* of(QWindow* window);

    QWindow* window() const { return m_window; }

    QRectF frame() const override;
    void setFrame(const QRectF& frame, bool display) override;
    unsigned styleMask() const override { return m_styleMask; }
    void setStyleMask(unsigned mask) override;
    int level() const override { return m_level; }
    void setLevel(int level) override;
    unsigned collectionBehavior() const override { return m_collectionBehavior; }
    void setCollectionBehavior(unsigned behavior) override { m_collectionBehavior = behavior; }
    bool isMovable() const override { return m_movable; }
    void setMovable(bool movable) override { m_movable = movable; }
    bool isVisible() const override;
    void setVisible(bool visible) override;
    void makeKeyAndOrderFront() override;
    void orderFrontRegardless() override;
    void center() override;

private:
    explicit QtNativeWindow(QWindow* window);
    void applyFlags();

    QPointer<QWindow> m_window;
    Qt::WindowFlags m_baseFlags;
    unsigned m_styleMask = kTitledStyle;
    int m_level = 0;
    unsigned m_collectionBehavior = 0;
    bool m_movable = true;
};

} // namespace Kiosk
