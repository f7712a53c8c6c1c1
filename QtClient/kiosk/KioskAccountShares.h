#pragma once
// What the portal connections of one account get of the listener's thread, all together: the
// frames taken in one turn of its event loop, and the answers that wait unsent. An account that
// asks on every connection it may open, without reading the answers, so neither holds the thread
// from the other accounts' portals (root's and the console's among them) nor grows the daemon's
// memory past its share; what waits meanwhile stays in the kernel.
//
// One per listener, in its thread, outliving every connection; no lock.

#include <QHash>
#include <QList>
#include <QtGlobal>

#include <memory>

class KioskSocket;
class QObject;

class KioskAccountShares {
public:
    // Frames of one account's connections taken in one turn of the thread's event loop.
    static constexpr int kFramesPerTurn = 16;
    // Answers of one account's connections waiting unsent: past it they are read no further
    // until half of it has gone.
    static constexpr qint64 kMaxUnsent = 1024 * 1024;

    // context: an object of the listener's thread, which the end of each turn is queued to.
    explicit KioskAccountShares(QObject& context);

    // One frame of the account was taken in this turn.
    void countFrame(qint64 account);
    // The account's frames of this turn are all taken: its connections read on in the next.
    bool turnSpent(qint64 account) const;

    // What waits unsent on the connection now.
    void setUnsent(KioskSocket* connection, qint64 account, qint64 bytes);
    bool backlogged(qint64 account) const { return m_unsent.value(account) > kMaxUnsent; }
    // The connection reads on (queued resumeReading) once the account's backlog is down to half.
    void waitForBacklog(KioskSocket* connection, qint64 account);
    // The connection ends: what it had unsent no longer counts, and it waits for nothing.
    void forget(KioskSocket* connection, qint64 account);

private:
    void wake(qint64 account);

    QObject& m_context;
    // Gone with the shares: a turn end still queued on the context then touches nothing.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
    QHash<qint64, int> m_framesThisTurn;
    bool m_turnEndQueued = false;
    QHash<KioskSocket*, qint64> m_unsentOf;
    QHash<qint64, qint64> m_unsent;
    QHash<qint64, QList<KioskSocket*>> m_waiting;
};
