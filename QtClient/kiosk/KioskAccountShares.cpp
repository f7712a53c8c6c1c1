#include "QtClient/kiosk/KioskAccountShares.h"

#include "QtClient/kiosk/KioskSocket.h"

#include <QMetaObject>
#include <QObject>

KioskAccountShares::KioskAccountShares(QObject& context)
    : m_context(context)
{ }

void KioskAccountShares::countFrame(qint64 account)
{
    ++m_framesThisTurn[account];
    if (m_turnEndQueued)
        return;
    // A queued call runs at the start of the loop's next turn, not in the one that queued it.
    m_turnEndQueued = true;
    QMetaObject::invokeMethod(
        &m_context,
        [this, alive = std::weak_ptr<char>(m_alive)] {
            if (alive.expired())
                return;
            m_turnEndQueued = false;
            m_framesThisTurn.clear();
        },
        Qt::QueuedConnection);
}

bool KioskAccountShares::turnSpent(qint64 account) const
{
    return m_framesThisTurn.value(account) >= kFramesPerTurn;
}

void KioskAccountShares::setUnsent(KioskSocket* connection, qint64 account, qint64 bytes)
{
    // A connection's account is told once, when it is taken: it never changes.
    qint64& own = m_unsentOf[connection];
    qint64& all = m_unsent[account];
    all += bytes - own;
    own = bytes;
    if (own == 0)
        m_unsentOf.remove(connection);
    if (all <= 0)
        m_unsent.remove(account);
    if (m_unsent.value(account) <= kMaxUnsent / 2)
        wake(account);
}

void KioskAccountShares::waitForBacklog(KioskSocket* connection, qint64 account)
{
    QList<KioskSocket*>& waiting = m_waiting[account];
    if (!waiting.contains(connection))
        waiting.append(connection);
}

void KioskAccountShares::forget(KioskSocket* connection, qint64 account)
{
    if (m_unsentOf.contains(connection))
        setUnsent(connection, account, 0);
    const auto waiting = m_waiting.find(account);
    if (waiting != m_waiting.end()) {
        waiting->removeAll(connection);
        if (waiting->isEmpty())
            m_waiting.erase(waiting);
    }
}

void KioskAccountShares::wake(qint64 account)
{
    const QList<KioskSocket*> waiting = m_waiting.take(account);
    // Queued: not from within the write or the end of the connection that made room.
    for (KioskSocket* connection : waiting)
        QMetaObject::invokeMethod(connection, [connection] { connection->resumeReading(); }, Qt::QueuedConnection);
}
