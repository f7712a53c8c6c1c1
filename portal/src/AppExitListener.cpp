#include "portal/src/AppExitListener.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

AppExitListener::AppExitListener(std::function<void(std::function<void()>)> onExitRequested, int timeoutMs,
                                 std::function<void()> quit, QObject* target)
    : m_onExitRequested(std::move(onExitRequested)),
      m_timeoutMs(timeoutMs),
      m_quit(std::move(quit)),
      m_target(target ? target : QCoreApplication::instance())
{
    // Ends the loop itself: a second quit would close the windows first, and the main window
    // refuses to close while the home screen keeps it (it only hides).
    if (!m_quit)
        m_quit = [] { QCoreApplication::exit(0); };
    if (m_target)
        m_target->installEventFilter(this);
}

AppExitListener::~AppExitListener()
{
    if (m_target)
        m_target->removeEventFilter(this);
}

bool AppExitListener::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_target || event->type() != QEvent::Quit || m_allowed)
        return QObject::eventFilter(watched, event);
    // Refused for now; the quit is asked for again once the exit work is done.
    event->ignore();
    if (m_pending)
        return true;
    m_pending = true;
    QPointer<AppExitListener> self(this);
    QTimer::singleShot(m_timeoutMs, this, [this] { allowExit(); });
    m_onExitRequested([self] {
        if (self)
            QTimer::singleShot(0, self.data(), [self] { self->allowExit(); });
    });
    return true;
}

void AppExitListener::allowExit()
{
    if (m_allowed)
        return;
    m_allowed = true;
    m_quit();
}
