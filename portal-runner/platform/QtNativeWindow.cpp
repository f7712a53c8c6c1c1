#include "portal-runner/platform/QtNativeWindow.h"

#include <QScreen>

namespace Kiosk {

QtNativeWindow* QtNativeWindow::of(QWindow* window)
{
    if (!window)
        return nullptr;
    if (auto* existing = window->findChild<QtNativeWindow*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new QtNativeWindow(window);
}

QtNativeWindow::QtNativeWindow(QWindow* window) : NativeWindow(window), m_window(window)
{
    m_baseFlags = window->flags() & ~(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    if (window->flags() & Qt::FramelessWindowHint)
        m_styleMask = 0;
}

QRectF QtNativeWindow::frame() const
{
    if (!m_window)
        return QRectF();
    return m_styleMask == 0 ? QRectF(m_window->geometry()) : QRectF(m_window->frameGeometry());
}

void QtNativeWindow::setFrame(const QRectF& frame, bool display)
{
    if (!m_window)
        return;
    const QRect rect = frame.toAlignedRect();
    if (m_styleMask == 0) {
        m_window->setGeometry(rect);
    } else {
        // The frame holds the decoration; the window's own geometry lies inside it.
        const QMargins margins = m_window->frameMargins();
        m_window->setGeometry(rect.marginsRemoved(margins));
    }
    if (display)
        m_window->requestUpdate();
}

void QtNativeWindow::setStyleMask(unsigned mask)
{
    m_styleMask = mask;
    applyFlags();
}

void QtNativeWindow::setLevel(int level)
{
    m_level = level;
    applyFlags();
}

void QtNativeWindow::applyFlags()
{
    if (!m_window)
        return;
    Qt::WindowFlags flags = m_baseFlags;
    if (m_styleMask == 0)
        flags |= Qt::FramelessWindowHint;
    if (m_level > 0)
        flags |= Qt::WindowStaysOnTopHint;
    if (flags == m_window->flags())
        return;
    const bool visible = m_window->isVisible();
    m_window->setFlags(flags);
    // Some window managers read the hints only when the window is mapped.
    if (visible && !m_window->isVisible())
        m_window->setVisible(true);
}

bool QtNativeWindow::isVisible() const
{
    return m_window && m_window->isVisible();
}

void QtNativeWindow::setVisible(bool visible)
{
    if (m_window)
        m_window->setVisible(visible);
}

void QtNativeWindow::makeKeyAndOrderFront()
{
    if (!m_window)
        return;
    m_window->setVisible(true);
    m_window->raise();
    m_window->requestActivate();
}

void QtNativeWindow::orderFrontRegardless()
{
    if (!m_window)
        return;
    m_window->setVisible(true);
    m_window->raise();
}

void QtNativeWindow::center()
{
    if (!m_window || !m_window->screen())
        return;
    QRect rect = m_window->geometry();
    rect.moveCenter(m_window->screen()->availableGeometry().center());
    m_window->setGeometry(rect);
}

} // namespace Kiosk
