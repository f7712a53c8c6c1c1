#include "portal/src/services/DesktopWindowManager.h"

#include <QEvent>

DesktopWindowManager::DesktopWindowManager(QQuickWindow* window, QObject* parent) : QObject(parent), m_window(window)
{
    if (m_window) {
        m_watched = window;
        m_window->installEventFilter(this);
        // The window may go before this manager (the application's teardown): stop watching it.
        connect(window, &QObject::destroyed, this, [this] { m_watched = nullptr; });
    }
}

DesktopWindowManager::~DesktopWindowManager()
{
    if (m_watched)
        m_watched->removeEventFilter(this);
}

void DesktopWindowManager::show()
{
    if (m_window)
        m_window->show();
}

void DesktopWindowManager::focus()
{
    if (!m_window)
        return;
    m_window->raise();
    m_window->requestActivate();
}

void DesktopWindowManager::close()
{
    if (m_window)
        m_window->close();
}

void DesktopWindowManager::hide()
{
    if (m_window)
        m_window->hide();
}

void DesktopWindowManager::setTitle(const QString& title)
{
    if (m_window)
        m_window->setTitle(title);
}

void DesktopWindowManager::setPreventClose()
{
    m_preventClose = true;
}

bool DesktopWindowManager::isVisible() const
{
    return m_window && m_window->isVisible();
}

void DesktopWindowManager::restore()
{
    if (m_window)
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
}

bool DesktopWindowManager::isMinimized() const
{
    return m_window && (m_window->windowStates() & Qt::WindowMinimized);
}

int DesktopWindowManager::addListener(Listener listener)
{
    const int id = m_nextId++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void DesktopWindowManager::removeListener(int id)
{
    m_listeners.erase(id);
}

void DesktopWindowManager::notify(Event event)
{
    const auto listeners = m_listeners;
    for (const auto& [id, listener] : listeners)
        listener(event);
}

bool DesktopWindowManager::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_watched || watched != m_watched)
        return false;
    switch (event->type()) {
    case QEvent::Close:
        if (m_preventClose) {
            event->ignore();
            notify(Event::close);
            return true;
        }
        return false;
    case QEvent::FocusIn:
        notify(Event::focus);
        break;
    case QEvent::FocusOut:
        notify(Event::blur);
        break;
    case QEvent::Resize:
        notify(Event::resize);
        break;
    case QEvent::Move:
        notify(Event::move);
        break;
    default:
        break;
    }
    return false;
}
