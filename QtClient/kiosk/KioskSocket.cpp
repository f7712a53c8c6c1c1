/*
 * Serves one portal connection: it finds out which account is at the other end, reads frames in
 * bounded batches, checks each request against that account and writes answers and state.
 * readMessages() hands frames to onMessage(), where mayActFor() decides before a handler emits a
 * signal for KioskServerThread or answers with write(). Room for large frames comes from the
 * shared KioskFrameBudget, while KioskAccountShares limits an account's frames per turn and its
 * unread answers. A connection ends through finish(), which tells the listener, or through
 * closeNow(), which leaves the bookkeeping to the caller.
 */
#include "QtClient/kiosk/KioskSocket.h"

#include "QtClient/kiosk/KioskAccountShares.h"
#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/kiosk/KioskSocketUtil.h"
#include "core/foundation/RepeatedLines.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/status/StatusServer.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/JsonHelpers.h"
#include "core/foundation/Logger.h"
#include "core/http/HXDidadRestClient.h"
#include "core/platform/AccountDatabase.h"
#include "core/platform/ProcessResources.h"
#include "core/platform/SocketPeers.h"

#include <QDateTime>
#include <QGeoCoordinate>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QThread>

#include <algorithm>
#include <cmath>

#include <unistd.h>

namespace {

QString text(const std::string& bytes)
{
    return QString::fromStdString(bytes);
}

} // namespace

// A frame is its body plus the 4 bytes of its length, and fitReadBuffer() asks the budget for both
// together.
static_assert(KioskFrameBudget::kLargestFrame == qint64(HX::KioskSocketUtil::kMaxFrameLength) + 4);

// Grants all of the bytes or none. Kept bytes count against the account but not against the
// overall limit, so they are still granted when others have used that up.
bool KioskFrameBudget::take(qint64 account, qint64 bytes, bool kept)
{
    // The lookup creates an entry of 0 for a new account; a refusal removes it again, so accounts
    // that hold nothing leave no trace in the map.
    qint64& own = m_held[account];
    if (own + bytes > kPerAccount || (!kept && m_total + bytes > kOverall)) {
        if (own == 0)
            m_held.remove(account);
        return false;
    }
    own += bytes;
    if (!kept)
        m_total += bytes;
    return true;
}

// Takes the same kept flag as the matching take(), or m_total would drift away from what is really
// held.
void KioskFrameBudget::give(qint64 account, qint64 bytes, bool kept)
{
    const auto own = m_held.find(account);
    if (own == m_held.end())
        return;
    // Never gives back more than the account holds, so a count cannot fall below zero.
    bytes = std::min(bytes, *own);
    *own -= bytes;
    if (!kept)
        m_total = std::max<qint64>(0, m_total - bytes);
    if (*own == 0)
        m_held.erase(own);
    // Each waiting connection tries again, and those that still find no room stay on the list. The
    // calls are queued because fitReadBuffer() itself calls take(), give() and forget(), which
    // would change the list during this walk.
    for (KioskSocket* waiting : std::as_const(m_waiting))
        QMetaObject::invokeMethod(waiting, [waiting] { waiting->fitReadBuffer(); }, Qt::QueuedConnection);
}

// Holds plain pointers without owning them: a connection must be forgotten before it is deleted,
// which giveBackGrant() sees to.
void KioskFrameBudget::wait(KioskSocket* connection)
{
    if (!m_waiting.contains(connection))
        m_waiting.append(connection);
}

void KioskFrameBudget::forget(KioskSocket* connection)
{
    m_waiting.removeOne(connection);
}

// Identity, trust and the first buffer limit are settled here, before the listener decides on
// admission. The server is the parent, so connections still open are deleted with it.
KioskSocket::KioskSocket(QTcpServer* server, RepeatedLines& lines, KioskFrameBudget& budget,
                         KioskAccountShares& shares)
    : QObject(server)
    , m_lines(lines)
    , m_budget(budget)
    , m_shares(shares)
    , m_connection(server->nextPendingConnection())
{
    // Without a pending connection the object stays inert; the methods that use the socket test
    // the pointer first.
    if (!m_connection)
        return;
    // Qt makes the server the parent of an accepted socket; from here on it belongs to this
    // object.
    m_connection->setParent(this);
    connect(m_connection, &QAbstractSocket::errorOccurred, this, &KioskSocket::handleSocketError);
    connect(m_connection, &QIODevice::readyRead, this, &KioskSocket::readMessages);
    connect(m_connection, &QIODevice::bytesWritten, this, &KioskSocket::onBytesWritten);
    // The account comes from the system and not from what the portal says, so later requests can
    // be checked against it.
    m_peerUid = HX::socketPeers().peerUid(*m_connection);
    if (m_peerUid) {
        // A user id without an account record leaves the name empty. Such a peer counts as not
        // signed in and may act only if it is privileged.
        if (const std::optional<HX::UserAccount> account = HX::accountDatabase().userById(*m_peerUid))
            m_peerAccount = account->name;
        LOG_DEBUG("[%1] Portal connected from port %2, user id %3 (%4)", "KioskSocket", m_connection->peerPort(),
                  *m_peerUid, m_peerAccount);
    } else {
        m_lines.say(
            LogLevel::WARN, QStringLiteral("unknown account"),
            qstr("[%1] Could not tell which account the portal on port %2 runs as; it may not speak for any user",
                 "KioskSocket", m_connection->peerPort()));
    }
    // A first verdict; mayActFor() moves it either way when the account signs in or out later.
    m_trusted = peerIsPrivileged() || peerIsSignedIn();
    // Qt reads no more from the kernel than a small frame takes; a longer one gets room from
    // the budget.
    m_connection->setReadBufferSize(kBaseReadBuffer);
    // Only connections that may not act have this timer, so a null pointer means there is no idle
    // limit.
    if (!m_trusted) {
        m_idleTimer = new QTimer(this);
        m_idleTimer->setSingleShot(true);
        m_idleTimer->setInterval(kUntrustedIdleMs);
        connect(m_idleTimer, &QTimer::timeout, this, &KioskSocket::onIdle);
        m_idleTimer->start();
    }
}

// All outgoing messages pass through here, so the limit on unread bytes and the report to the
// shares apply to each of them. False means the message was not sent.
template <typename T>
bool KioskSocket::write(const T& body)
{
    if (!m_connection || m_finished || m_connection->state() != QAbstractSocket::ConnectedState)
        return false;
    // Looks at what is queued before this message, so the queue may pass the limit by one message
    // before the connection is closed.
    if (m_connection->bytesToWrite() > kMaxUnsentBytesHard) {
        m_lines.say(LogLevel::WARN, QStringLiteral("unread|") + peerText(),
                    qstr("[%1] The portal running as %2 leaves %3 bytes it was sent unread: closing its connection",
                         "KioskSocket", peerText(), m_connection->bytesToWrite()));
        // Set first, so that a read already queued does nothing. The socket's signals are cut
        // before abort(), which would otherwise call back into this object.
        m_closing = true;
        m_connection->disconnect(this);
        m_connection->abort();
        // Not from within the listener's walk over its connections, which this may be called in.
        QTimer::singleShot(0, this, &KioskSocket::finish);
        return false;
    }
    const bool sent = HX::KioskSocketUtil::sendMessage(*m_connection, body);
    // The shares must learn of the new bytes now, as answersBacklogged() is asked again before the
    // next frame.
    noteUnsent();
    return sent;
}

void KioskSocket::noteUnsent()
{
    // A connection that is closing or finished reports 0, so its unread rest does not hold back
    // the account's other portals.
    m_shares.setUnsent(this, budgetAccount(),
                       m_connection && !m_finished && !m_closing ? m_connection->bytesToWrite() : 0);
}

quint32 KioskSocket::maxFrameLength() const
{
    // Follows m_trusted, so the limit rises or falls for the next frame as soon as trust changes.
    return m_trusted ? HX::KioskSocketUtil::kMaxFrameLength : kMaxUntrustedFrameLength;
}

void KioskSocket::onIdle()
{
    m_lines.say(LogLevel::INFO, QStringLiteral("idle|") + peerText(),
                qstr("[%1] Portal running as %2, which may not act, sent nothing for %3 ms: closing it", "KioskSocket",
                     peerText(), kUntrustedIdleMs));
    // With its signals cut, abort() cannot reach finish() by way of the error handler; it is
    // called once, below.
    m_connection->disconnect(this);
    m_connection->abort();
    finish();
}

// Several paths can end a connection: an error, a disconnect, the close timer. The flag lets the
// first one through, so the listener hears finished() once.
void KioskSocket::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_idleTimer)
        m_idleTimer->stop();
    // Room and shares are returned here and not left to the destructor, because the deletion is
    // deferred and other connections may be waiting.
    giveBackGrant();
    m_shares.forget(this, budgetAccount());
    // The listener answers with deleteLater(), so the object is still alive when this returns.
    Q_EMIT finished(this);
}

// Ends the connection without emitting finished(), now or later, as finish() returns at once when
// m_finished is set. The caller takes it off its list and deletes it.
void KioskSocket::closeNow()
{
    m_finished = true;
    // A read or a wake still queued for it finds it closed, and no list of the listener's
    // takes it back after the forget below.
    m_closing = true;
    if (m_idleTimer)
        m_idleTimer->stop();
    giveBackGrant();
    m_shares.forget(this, budgetAccount());
    if (m_connection) {
        m_connection->disconnect(this);
        m_connection->abort();
    }
}

// Stops reading but lets queued answers go out first, unlike closeNow(). Further calls do nothing.
void KioskSocket::closeAfterAnswer()
{
    if (m_closing || !m_connection)
        return;
    m_closing = true;
    if (m_idleTimer)
        m_idleTimer->stop();
    // The buffer limit below is 1 and not 0, because 0 means "no limit" to Qt.
    disconnect(m_connection, &QIODevice::readyRead, this, &KioskSocket::readMessages);
    // What it sends from now on is not read; the kernel's buffer fills and it waits.
    m_connection->setReadBufferSize(1);
    connect(m_connection, &QAbstractSocket::disconnected, this, &KioskSocket::finish);
    // A portal that does not read its answers would keep the socket closing for ever; this puts a
    // bound on it. The timer is tied to this object and does not fire after its deletion.
    QTimer::singleShot(kCloseBoundMs, this, [this] {
        if (m_connection)
            m_connection->abort();
        finish();
    });
    m_connection->disconnectFromHost();
    // With nothing left to write the socket may be unconnected already. Should the disconnected
    // signal have called finish() too, the second call has no effect.
    if (m_connection->state() == QAbstractSocket::UnconnectedState)
        finish();
}

// Logs a refusal and counts it towards closing the connection. Portals that may act are logged but
// not counted.
void KioskSocket::refused(const QString& kind, const QString& text, LogLevel level)
{
    m_lines.say(level, QStringLiteral("refused|%1|%2").arg(peerText(), kind), text);
    if (peerMayAct())
        return;
    // A portal waiting for the sign-in asks now and then; one that floods holds the thread.
    if (!m_refusedWindow.isValid() || m_refusedWindow.hasExpired(kRefusedWindowMs)) {
        m_refusedWindow.start();
        m_refusedInWindow = 0;
    }
    // The count is raised first, so exactly kMaxRefusedFrames refusals are borne in a window and
    // the next one closes the connection.
    if (++m_refusedInWindow <= kMaxRefusedFrames)
        return;
    m_lines.say(LogLevel::WARN, QStringLiteral("refused flood|") + peerText(),
                qstr("[%1] Portal running as %2, which may not act, sent more than %3 refused frames within %4 s: "
                     "closing its connection",
                     "KioskSocket", peerText(), kMaxRefusedFrames, kRefusedWindowMs / 1000));
    // After the frame, so that the answer to a refused install still goes out first.
    m_closeAfterFrame = true;
}

// Called from mayActFor() when a connection that could not act is found signed in. It lifts the
// idle limit and the smaller frame limit.
void KioskSocket::becomeTrusted()
{
    m_trusted = true;
    // The pointer is cleared as well, because readMessages(), finish() and others test it before
    // use.
    delete m_idleTimer;
    m_idleTimer = nullptr;
    // m_refusedLogin is set only to the peer's own account name, so reporting it now claims no
    // other user.
    LOG_INFO("[%1] The account %2 is signed in now: its portal's requests are taken", "KioskSocket", peerText());
    // The portal named its user when it connected; a portal of the last version does not again.
    if (!m_refusedLogin.isEmpty() && m_refusedLogin != m_loggedInUserName) {
        m_loggedInUserName = m_refusedLogin;
        Q_EMIT loggedInUserChanged(m_loggedInUserName);
    }
    // Cleared even when it was not needed, so that an old name cannot be reported at a later time.
    m_refusedLogin.clear();
}

// Two things hold reading back: unread answers of the whole account, and web-service requests of
// this connection that have no reply yet.
bool KioskSocket::answersBacklogged() const
{
    return m_shares.backlogged(budgetAccount()) || m_httpGetsInFlight >= kMaxHttpGetsInFlight;
}

// A fixed grace plus the time the frame takes at the slowest speed allowed. If that were 1000
// bytes a second, a frame of 5000 bytes would get 5000 ms on top of the grace.
int KioskSocket::largeFrameDeadlineMs(qint64 frameBytes)
{
    return kLargeFrameGraceMs + int(frameBytes * 1000 / kLargeFrameMinBytesPerSecond);
}

// Matches the read buffer, and the budget that pays for it, to the frame at the head of the
// stream. It runs after each batch of frames and again when the budget wakes a waiting connection.
void KioskSocket::fitReadBuffer()
{
    if (!m_connection || m_closing || m_finished)
        return;
    // Looks at the length the next frame announces. A length over the limit asks for no room,
    // since reading that frame ends the connection.
    const std::optional<quint32> length = HX::KioskSocketUtil::announcedLength(*m_connection);
    const qint64 frame = length && *length <= maxFrameLength() ? qint64(*length) + 4 : 0;
    // What is read already stays held; what the next frame needs comes on top.
    qint64 wanted = std::max(frame, m_connection->bytesAvailable());
    // A frame that fits the base buffer needs no grant. An announced length of 1000000 makes a
    // frame of 1000004 bytes, which does if it is above that size.
    if (wanted <= kBaseReadBuffer)
        wanted = 0;
    if (wanted > m_granted) {
        // Where a grant's room comes from is told when it starts and kept until it is all back.
        const bool kept = m_granted > 0 ? m_grantKept : keepsPlaces();
        // Only the difference is asked for. With 600000 bytes granted and 1000004 wanted, 400004
        // are taken; on refusal the old grant and buffer size stay as they are.
        if (!m_budget.take(budgetAccount(), wanted - m_granted, kept)) {
            // Queued and logged once per wait, though this method may run many times before there
            // is room.
            if (!m_waitingForRoom) {
                m_waitingForRoom = true;
                m_budget.wait(this);
                m_lines.say(LogLevel::INFO, QStringLiteral("no room|") + peerText(),
                            qstr("[%1] The portal running as %2 sends a frame of %3 bytes while the portal link holds "
                                 "%4 bytes of large frames: it is read once there is room",
                                 "KioskSocket", peerText(), frame, m_budget.held()));
            }
            return;
        }
        m_grantKept = kept;
    }
    if (m_waitingForRoom) {
        m_waitingForRoom = false;
        m_budget.forget(this);
    }
    // Noted before m_granted changes, as the release of memory at the end depends on it.
    const bool shrinks = wanted < m_granted;
    if (shrinks)
        m_budget.give(budgetAccount(), m_granted - wanted, m_grantKept);
    m_granted = wanted;
    // Never below the base size, so that a small frame still fits when no grant is held.
    m_connection->setReadBufferSize(std::max(kBaseReadBuffer, m_granted));
    // The room is the frame's for a bounded time: a portal that stops halfway gives it back.
    if (m_granted > 0) {
        if (!m_largeFrameDeadline) {
            m_largeFrameDeadline = new QTimer(this);
            m_largeFrameDeadline->setSingleShot(true);
            connect(m_largeFrameDeadline, &QTimer::timeout, this, &KioskSocket::onLargeFrameStalled);
        }
        // A running deadline is not restarted, or a portal sending a few bytes at a time could
        // hold its room for ever.
        if (!m_largeFrameDeadline->isActive())
            m_largeFrameDeadline->start(largeFrameDeadlineMs(m_granted));
    } else if (m_largeFrameDeadline) {
        m_largeFrameDeadline->stop();
    }
    // The buffer of a large frame goes back to the system, not only to the heap.
    if (shrinks && m_granted == 0)
        HX::releaseFreeMemory();
}

void KioskSocket::onLargeFrameStalled()
{
    // The timer can fire when the connection is already ending or its grant has gone back; there
    // is nothing to reclaim then.
    if (!m_connection || m_closing || m_finished || m_granted == 0)
        return;
    const std::optional<quint32> length = HX::KioskSocketUtil::announcedLength(*m_connection);
    const qint64 frame = length ? qint64(*length) + 4 : 0;
    // All of it came: the daemon has not read it yet (the portal's answers wait), which is no stall.
    if (frame > 0 && m_connection->bytesAvailable() >= frame)
        return;
    m_lines.say(LogLevel::WARN, QStringLiteral("stalled|") + peerText(),
                qstr("[%1] The portal running as %2 sent %3 of the %4 bytes of its frame within %5 ms: closing its "
                     "connection and taking back the frame's room",
                     "KioskSocket", peerText(), m_connection->bytesAvailable(), frame,
                     largeFrameDeadlineMs(m_granted)));
    m_connection->disconnect(this);
    m_connection->abort();
    finish();
}

// May be called more than once, as finish(), closeNow() and the destructor all do: the flag and
// m_granted are cleared, so nothing is returned twice.
void KioskSocket::giveBackGrant()
{
    if (m_waitingForRoom) {
        m_waitingForRoom = false;
        m_budget.forget(this);
    }
    if (m_largeFrameDeadline)
        m_largeFrameDeadline->stop();
    if (m_granted > 0) {
        m_budget.give(budgetAccount(), m_granted, m_grantKept);
        m_granted = 0;
    }
}

// Leaves the connection unread until resumeReading(). When web-service requests are the reason,
// their replies wake it, so it joins the shares' waiting list only for a backlog.
void KioskSocket::pauseReading()
{
    m_readPaused = true;
    // An ended connection was forgotten by the shares: it must not wait there again.
    if (m_finished)
        return;
    // Its own answers going out wake it (bytesWritten); so do those of the account's others.
    if (m_shares.backlogged(budgetAccount()))
        m_shares.waitForBacklog(this, budgetAccount());
}

void KioskSocket::resumeReading()
{
    // Both reasons for the pause must be gone. A web-service reply does not restart reading while
    // the account still has too much unread.
    if (m_readPaused && !answersBacklogged()) {
        m_readPaused = false;
        scheduleRead();
    }
}

void KioskSocket::scheduleRead()
{
    // Several wakes in one turn become one queued read. readMessages() clears the flag when it
    // starts.
    if (m_readScheduled)
        return;
    m_readScheduled = true;
    QMetaObject::invokeMethod(this, &KioskSocket::readMessages, Qt::QueuedConnection);
}

// The order matters: the shares need the new, smaller number before resumeReading() asks them
// about the backlog.
void KioskSocket::onBytesWritten()
{
    // Wakes this account's connections that wait for the backlog once it is down to half.
    noteUnsent();
    resumeReading();
}

void KioskSocket::onUnreadable(int status)
{
    // A portal that may act keeps its connection after a frame that could not be parsed; another
    // loses it.
    const bool closing = !peerMayAct();
    m_lines.say(LogLevel::FATAL, QStringLiteral("unreadable|") + peerText(),
                qstr("Error while reading request from kiosk, status = %1 (a portal running as %2%3)", status,
                     peerText(), closing ? QStringLiteral(", which may not act: closing its connection") : QString()));
    if (closing)
        closeAfterAnswer();
}

// Reached after finish(), after closeNow() or with the server. Returning the grant and forgetting
// the shares is repeated for the last case, where neither has run.
KioskSocket::~KioskSocket()
{
    giveBackGrant();
    m_shares.forget(this, budgetAccount());
    if (m_connection) {
        // Deleting an open socket closes it and emits signals; cutting them first keeps the slots
        // of this half-destroyed object from running.
        m_connection->disconnect();
        delete m_connection;
        m_connection = nullptr;
        // The buffer of a large frame, sent in full or in half, goes back to the system, not
        // only to the heap.
        if (m_trusted)
            HX::releaseFreeMemory();
    }
    // The user's session ends with this object, not when the socket closes. The signal still
    // reaches the listener, as connections last until the QObject base is destroyed.
    if (!m_loggedInUserName.isEmpty())
        Q_EMIT finishedUserSession(m_loggedInUserName);
}

// An unknown user id is never privileged.
bool KioskSocket::peerIsPrivileged() const
{
    // Root and the daemon's own account can do whatever the daemon does anyway.
    return m_peerUid && (*m_peerUid == 0 || *m_peerUid == unsigned(::geteuid()));
}

// Stricter than peerIsSignedIn(): the account's login record must also be on the line "console",
// so being signed in elsewhere is not enough.
bool KioskSocket::peerIsAtConsole() const
{
    if (m_peerAccount.isEmpty())
        return false;
    const QByteArray account = m_peerAccount.toLocal8Bit();
    for (const HX::LoginRecord& login : HX::accountDatabase().logins())
        if (login.user == account && login.line == "console")
            return true;
    return false;
}

// Goes through the login records at each call and keeps no result, so a sign-in or sign-out counts
// from the next request on.
bool KioskSocket::peerIsSignedIn() const
{
    if (m_peerAccount.isEmpty())
        return false;
    const QByteArray account = m_peerAccount.toLocal8Bit();
    for (const HX::LoginRecord& login : HX::accountDatabase().logins())
        if (login.user == account)
            return true;
    return false;
}

// Names the peer by account, else by user id. It is also part of the keys for repeated log lines,
// so these are grouped per account and not per connection.
QString KioskSocket::peerText() const
{
    return m_peerUid ? (m_peerAccount.isEmpty() ? QString::number(*m_peerUid) : m_peerAccount)
                     : QStringLiteral("an unknown account");
}

// The gate for requests: privileged peers pass, others must name their own account and be signed
// in. It also updates the trust of the connection, so calling it has effects beyond the answer.
// why is set only on refusal.
bool KioskSocket::mayActFor(const QString& name, const char* what, NameRule rule, QString* why)
{
    if (peerIsPrivileged())
        return true;
    // With NoneOrOwn an empty name skips the comparison and leaves the sign-in check. With Exact
    // an empty name is refused. A portal of account "ana" naming "ben" is refused under both
    // rules.
    const bool named = rule == NameRule::Exact || !name.isEmpty();
    if (named && (m_peerAccount.isEmpty() || m_peerAccount != name)) {
        refused(QStringLiteral("name|") + QLatin1String(what),
                qstr("[%1] Portal running as %2 may not act for user \"%3\", ignoring the %4", "KioskSocket",
                     peerText(), name, what));
        if (why)
            *why = QStringLiteral("This portal may not act for the user it named");
        return false;
    }
    // A portal acts for the user at the computer: an account nobody is signed in as (a
    // service account, "nobody") steers nothing.
    if (!peerIsSignedIn()) {
        // Signed out is the expected state of a portal waiting for its account: not a warning.
        refused(QStringLiteral("signed out|") + QLatin1String(what),
                qstr("[%1] Portal running as %2, which is not signed in on this computer, ignoring the %3",
                     "KioskSocket", peerText(), what),
                LogLevel::INFO);
        if (why)
            *why = QStringLiteral("Your account is not signed in on this computer");
        // Only a connection that was trusted until now has trust to lose; one that never had it
        // stays open to wait for the sign-in.
        if (m_trusted)
            loseTrust();
        return false;
    }
    if (!m_trusted)
        becomeTrusted();
    return true;
}

// The new state also lowers the frame limit at once. No idle timer is needed, as the connection
// closes once the current frame is handled.
void KioskSocket::loseTrust()
{
    m_trusted = false;
    m_lines.say(LogLevel::INFO, QStringLiteral("signed out|") + peerText(),
                qstr("[%1] The account %2 is no longer signed in: closing its portal's connection after this answer",
                     "KioskSocket", peerText()));
    m_closeAfterFrame = true;
}

// Reads one batch of frames. It then ends in one of four ways: paused until answers drain,
// scheduled for another turn, waiting for more data, or closed.
void KioskSocket::readMessages()
{
    // Cleared before the early returns; otherwise scheduleRead() would take a read for pending and
    // never queue one again.
    m_readScheduled = false;
    if (!m_connection || m_closing || m_finished)
        return;
    if (answersBacklogged()) {
        // Read on once the portal has taken its answers (bytesWritten); until then what it
        // sends waits in the kernel's buffers, not in ours.
        pauseReading();
        return;
    }
    // The handlers capture this counter by reference, so they must not outlive this call.
    int frames = 0;
    HX::KioskSocketUtil::ReadHandlers handlers;
    handlers.message = [this, &frames](const gpb_kiosk::MsgWrapper& message) {
        ++frames;
        m_shares.countFrame(budgetAccount());
        // A complete frame, even one that is refused, restarts the idle time.
        if (m_idleTimer)
            m_idleTimer->start();
        onMessage(message);
        // Checked after the handler, which may have set it through refused() or loseTrust() and
        // still written its answer.
        if (m_closeAfterFrame)
            closeAfterAnswer();
    };
    // Unreadable frames use up the batch and the account's share like others, but do not restart
    // the idle timer.
    handlers.unreadable = [this, &frames](int status) {
        ++frames;
        m_shares.countFrame(budgetAccount());
        onUnreadable(status);
    };
    // Only logs. readMessages() then reports failure, and the connection is dropped at the end of
    // this method.
    handlers.tooLong = [this](quint32 length) {
        m_lines.say(LogLevel::FATAL, QStringLiteral("too long|") + peerText(),
                    qstr("KioskSocketUtil: the portal announced a frame of %1 bytes (at most %2 are taken), dropping "
                         "the connection (a portal running as %3)",
                         length, maxFrameLength(), peerText()));
    };
    // A closing connection is read no further; the others a batch at a time, their account's
    // share of the turn at most, and not while their answers wait.
    handlers.stop = [this, &frames] {
        // Asked between frames, so each condition takes effect after the frame that caused it.
        return m_closing || m_finished || frames >= kFramesPerTurn || m_shares.turnSpent(budgetAccount())
            || answersBacklogged();
    };
    // True means that the stream can still be read, not that a frame was complete.
    if (HX::KioskSocketUtil::readMessages(*m_connection, handlers, maxFrameLength())) {
        // A handler may have closed the connection during the batch; asking for room or another
        // read would then bring it back.
        if (m_closing || m_finished || !m_connection)
            return;
        // A large frame taken in time: the next one has a deadline of its own.
        if (frames > 0 && m_largeFrameDeadline)
            m_largeFrameDeadline->stop();
        // Done after the batch, when the head of the buffer is the next, still incomplete frame.
        fitReadBuffer();
        // The backlog is tested first: a paused connection must not be scheduled as well, or it
        // would run again only to pause.
        if (answersBacklogged())
            pauseReading();
        else if (frames >= kFramesPerTurn || m_shares.turnSpent(budgetAccount()))
            scheduleRead(); // in the next turn, after every other account's
        return;
    }
    // The stream cannot be read past that frame: the connection ends as if it had failed.
    m_connection->disconnect();
    m_connection->abort();
    finish();
}

void KioskSocket::handleSocketError(QAbstractSocket::SocketError error)
{
    // The portal closing its end is the normal way out and logged for debugging only; either way
    // the connection is finished.
    if (error == QAbstractSocket::RemoteHostClosedError)
        LOG_DEBUG("KioskServerThread Socket Closed by Kiosk");
    else
        LOG_INFO("KioskServerThread Socket Error: %1", m_connection ? m_connection->errorString() : QString());
    finish();
}

bool KioskSocket::isForLoggedInUser(const QString& name) const
{
    // A portal that has reported no user never matches, not even an empty name.
    return !m_loggedInUserName.isEmpty() && m_loggedInUserName == name;
}

// Sorts a frame to its handler, with the permission check before any effect. Requests that carry a
// user name are checked against it, the others against no name or the user last reported.
void KioskSocket::onMessage(const gpb_kiosk::MsgWrapper& message)
{
    QString why;
    switch (message.msgtype()) {
    case gpb_kiosk::filesetReq: {
        const QString name = text(message.filesetreq().logged_in_user_name());
        // A refused request still leaves a trace if it names the peer's own account and is no
        // sign-out: becomeTrusted() reports that user later.
        if (mayActFor(name, "fileset request", NameRule::Exact))
            onRequest(message.filesetreq());
        else if (!name.isEmpty() && name == m_peerAccount && !message.filesetreq().has_logged_out())
            m_refusedLogin = name; // taken once the account is signed in
        break;
    }
    case gpb_kiosk::geoLocationResp:
        // The message names nobody, so an empty name is passed and the sign-in alone decides.
        if (mayActFor(QString(), "location answer", NameRule::NoneOrOwn))
            onGeoLocationResp(message.geolocationresp());
        break;
    // These speak for the user the portal last reported.
    case gpb_kiosk::uninstallReq:
        // On refusal the portal gets the reason through refuseAppRequest(), and neither signal is
        // emitted.
        if (!mayActFor(m_loggedInUserName, "uninstall request", NameRule::NoneOrOwn, &why)) {
            refuseAppRequest(message.uninstallreq().filesets(), why);
            break;
        }
        // Emits requestReceived first, so receivers in one thread see the changed filesets before
        // the signal that an uninstall was asked for.
        onAppRequest(message.uninstallreq().filesets(), gpb_kiosk::KioskFileset::NOT_INSTALLED);
        Q_EMIT appUninstallRequested();
        break;
    case gpb_kiosk::installReq:
        if (!mayActFor(m_loggedInUserName, "install request", NameRule::NoneOrOwn, &why)) {
            refuseAppRequest(message.installreq().filesets(), why);
            break;
        }
        onAppRequest(message.installreq().filesets(), gpb_kiosk::KioskFileset::INSTALLED);
        Q_EMIT appInstallRequested();
        break;
    case gpb_kiosk::reinstallReq:
        if (!mayActFor(m_loggedInUserName, "reinstall request", NameRule::NoneOrOwn, &why)) {
            refuseAppRequest(message.reinstallreq().filesets(), why);
            break;
        }
        onAppRequest(message.reinstallreq().filesets(), gpb_kiosk::KioskFileset::REINSTALL);
        Q_EMIT appReinstallRequested();
        break;
    case gpb_kiosk::getUserNotificationsReq:
        // Checked inside the handler, which has to take the user name out of the message first.
        onGetUserNotificationsRequest(message.getusernotificationsreq());
        break;
    case gpb_kiosk::ackUserNotificationReq:
        onAckUserNotificationRequest(message.ackusernotificationreq());
        break;
    case gpb_kiosk::clientStatusReq:
        if (mayActFor(QString(), "status request", NameRule::NoneOrOwn))
            onClientStatusRequest(message.clientstatusreq());
        break;
    case gpb_kiosk::verifyReq:
        if (mayActFor(QString(), "verification request", NameRule::NoneOrOwn))
            onVerifyRequest(message.verifyreq());
        break;
    case gpb_kiosk::httpGetReq:
        if (mayActFor(QString(), "web-service request", NameRule::NoneOrOwn))
            onHttpGetRequest(message.httpgetreq());
        break;
    // These go from the daemon to the portal. One coming in counts as a refused frame, so a peer
    // that may not act is closed if it keeps sending them.
    case gpb_kiosk::controllerState:
    case gpb_kiosk::geoLocationReq:
    case gpb_kiosk::startTvSessionRequest:
    case gpb_kiosk::getUserNotificationsResp:
    case gpb_kiosk::newUserNotifications:
    case gpb_kiosk::clientStatusResp:
    case gpb_kiosk::verifyResp:
    case gpb_kiosk::httpGetResp:
        refused(QStringLiteral("unexpected|%1").arg(int(message.msgtype())),
                qstr("KioskServer received unexpected message type: %1", int(message.msgtype())));
        break;
    default:
        break;
    }
}

// Turns an app request into the form of a fileset request. The user is the one already reported on
// this connection, so onRequest() sees no change of user.
void KioskSocket::onAppRequest(const google::protobuf::RepeatedPtrField<gpb_kiosk::KioskFileset>& filesets,
                               gpb_kiosk::KioskFileset::Status status)
{
    gpb_kiosk::Request request;
    request.set_logged_in_user_name(m_loggedInUserName.toStdString());
    for (const gpb_kiosk::KioskFileset& fileset : filesets) {
        gpb_kiosk::KioskFileset* copy = request.add_filesets_to_modify();
        *copy = fileset;
        // Overwrites whatever status the portal sent: the kind of message decides what is to
        // happen to the fileset.
        copy->set_status(status);
    }
    onRequest(request);
}

void KioskSocket::onRequest(const gpb_kiosk::Request& request)
{
    const QString name = text(request.logged_in_user_name());
    // The change of user is announced before the request, so that receivers know the user when the
    // request arrives.
    if (name != m_loggedInUserName) {
        m_loggedInUserName = name;
        Q_EMIT loggedInUserChanged(name);
    }
    // The time of receipt goes along because the signal may be queued to another thread and
    // handled later.
    Q_EMIT requestReceived(request, QDeadlineTimer::current(Qt::CoarseTimer));
}

void KioskSocket::onGeoLocationResp(const gpb_kiosk::GeoLocationResp& response)
{
    const bool noError = response.error() == gpb_kiosk::geoLocationNoError;
    LOG_DEBUG("[%1] Geo location update message received (error=%2).",
              "void KioskSocket::onGeoLocationResp(const gpb_kiosk::GeoLocationResp &)",
              noError ? "no" : "yes");
    // A position is passed on only when it is complete. An answer without an error but lacking the
    // altitude becomes geoLocationError with UnknownSourceError.
    if (!noError || !response.has_latitude() || !response.has_longitude() || !response.has_altitude()) {
        QGeoPositionInfoSource::Error error = QGeoPositionInfoSource::UnknownSourceError;
        if (response.error() == gpb_kiosk::geoLocationAccessError)
            error = QGeoPositionInfoSource::AccessError;
        else if (response.error() == gpb_kiosk::geoLocationClosedError)
            error = QGeoPositionInfoSource::ClosedError;
        Q_EMIT geoLocationError(error);
        return;
    }
    // Without a timestamp the position gets an invalid QDateTime and not the current time, so
    // receivers can tell that it is missing.
    QGeoPositionInfo position(QGeoCoordinate(response.latitude(), response.longitude(), response.altitude()),
                              response.has_timestamp()
                                  ? QDateTime::fromMSecsSinceEpoch(response.timestamp(), Qt::UTC)
                                  : QDateTime());
    // A missing or NaN accuracy leaves the attribute unset, so receivers do not calculate with
    // NaN.
    if (response.has_horizontalaccuracy() && !std::isnan(response.horizontalaccuracy()))
        position.setAttribute(QGeoPositionInfo::HorizontalAccuracy, response.horizontalaccuracy());
    if (response.has_verticalaccuracy() && !std::isnan(response.verticalaccuracy()))
        position.setAttribute(QGeoPositionInfo::VerticalAccuracy, response.verticalaccuracy());
    Q_EMIT geoLocationUpdated(position);
}

void KioskSocket::onGetUserNotificationsRequest(const gpb_kiosk::GetUserNotificationsReq& request)
{
    // Tells a missing name from an empty one. From a portal that may not act it also counts
    // towards the limit on refused frames.
    if (!request.has_username()) {
        if (!peerMayAct())
            refused(QStringLiteral("no username"),
                    qstr("[%1] Missing username, ignoring request (a portal running as %2)",
                         "onGetUserNotificationsRequest", peerText()));
        else
            m_lines.say(LogLevel::FATAL, QStringLiteral("no username|") + peerText(),
                        qstr("[%1] Missing username, ignoring request", "onGetUserNotificationsRequest"));
        return;
    }
    const QString username = text(request.username());
    if (!mayActFor(username, "notifications request", NameRule::Exact))
        return;
    // this serves as a handle only: the answer comes back to the listener, which looks it up among
    // the open connections before using it.
    Q_EMIT userNotificationsRequested(this, request.requestid(), username);
}

void KioskSocket::onAckUserNotificationRequest(const gpb_kiosk::AckUserNotificationReq& request)
{
    const QString username = text(request.username());
    // A missing name reads as empty here, which the Exact rule refuses for a peer that is not
    // privileged.
    if (!mayActFor(username, "notification acknowledgement", NameRule::Exact))
        return;
    Q_EMIT userNotificationAcknowledged(request.messageid(), username);
}

void KioskSocket::onClientStatusRequest(const gpb_kiosk::ClientStatusReq& request)
{
    gpb_kiosk::ClientStatusResp response;
    // The id is copied from the request so that the portal can match the answer to it.
    response.set_requestid(request.requestid());
    response.set_clientstatusjson(jsonSerialize(HX::StatusServer::instance()->toVariantMap()).toStdString());
    write(response);
}

void KioskSocket::onVerifyRequest(const gpb_kiosk::VerifyReq& request)
{
    // Only sets the flag. The answer confirms that the request was taken and says nothing about a
    // result.
    HX::HXSingleton<HX::PrefManager>::instance()->verifyRequested = true;
    gpb_kiosk::VerifyResp response;
    response.set_requestid(request.requestid());
    write(response);
}

void KioskSocket::onHttpGetRequest(const gpb_kiosk::HttpGetReq& request)
{
    const QString kind = text(request.kind());
    HXDidadRestClient* client = HXDidadRestClient::instance();
    // The kinds that lead to a web request. The list decides both who gets the error below and
    // what is counted as in flight, so a new kind needs an entry here and a branch further down.
    static const QStringList kinds{QStringLiteral("get_general_information"), QStringLiteral("get_users_to_invite"),
                                   QStringLiteral("get_organization_information")};
    if (kinds.contains(kind) && client->host().isEmpty()) {
        // Until the server names its portal web service every request would go to no host: the
        // portal is told what is wrong, at once, and the log says it once.
        m_lines.say(LogLevel::WARN, QStringLiteral("no web service"),
                    qstr("[KioskServer] The server names no portal web service: the portal's \"%1\" request and "
                         "those after it are answered with an error",
                         kind));
        gpb_kiosk::HttpGetResp response;
        response.set_requestid(request.requestid());
        response.set_error(kNoWebService);
        write(response);
        return;
    }
    auto callback = forwardResponseToKiosk(this, request.requestid());
    // Counted only where a request is really sent, as the callback is what lowers the count.
    // Counting an unknown kind would leave the number too high and could pause reading for good.
    if (kinds.contains(kind))
        ++m_httpGetsInFlight;
    if (kind == QLatin1String("get_general_information")) {
        client->getKioskInformation(HX::HXSingleton<HX::ClientFingerprint>::instance()->getMachineFingerprint(), this,
                                    callback);
    } else if (kind == QLatin1String("get_users_to_invite")) {
        client->getKioskUsersToInvite(HX::HXSingleton<HX::ClientFingerprint>::instance()->getMachineFingerprint(),
                                      this, callback);
    } else if (kind == QLatin1String("get_organization_information")) {
        client->getOrganizationInformation(this, callback);
    } else {
        m_lines.say(LogLevel::FATAL, QStringLiteral("unknown kind|") + peerText(),
                    qstr("Unknown request received from Kiosk: %1", kind));
    }
}

// Builds the callback for a web reply, which may come long after the request. It sends one answer
// with either the error or the body.
std::function<void(const NetworkReply&)> KioskSocket::forwardResponseToKiosk(KioskSocket* connection, int requestId)
{
    // Becomes null when the connection is deleted while the request is on its way; the reply is
    // then dropped.
    QPointer<KioskSocket> guarded(connection);
    QThread* thread = QThread::currentThread();
    return [guarded, thread, requestId](const NetworkReply& reply) {
        if (guarded.isNull())
            return;
        // The socket and the counter are used without a lock, which is sound only in the thread
        // that made the request.
        if (QThread::currentThread() != thread) {
            LOG_FATAL("[KioskServer] This continuation must be called from the same thread as the initial call");
            return;
        }
        --guarded->m_httpGetsInFlight;
        // Only queues a read, so the answer below is written first and counted when the read
        // checks the backlog again.
        guarded->resumeReading();
        gpb_kiosk::HttpGetResp response;
        response.set_requestid(requestId);
        // The reply's error string alone decides between error and body; the status only sets the
        // level of the log line.
        if (!reply.errorString.isEmpty()) {
            // The service refusing the device's credentials is for the administrator to mend;
            // a service that cannot be reached for a while is not.
            const bool refusedCredentials = reply.status == 401 || reply.status == 403;
            guarded->m_lines.say(refusedCredentials ? LogLevel::FATAL : LogLevel::WARN,
                                 QStringLiteral("web|") + reply.errorMessage(),
                                 qstr("[KioskServer] Request failed: %1\n%2", reply.errorMessage(),
                                      QString::fromUtf8(jsonSerialize(reply.json))));
            response.set_error(reply.errorMessage().toStdString());
        } else {
            response.set_body(reply.body.toStdString());
        }
        if (guarded->m_connection)
            guarded->write(response);
    };
}

// Works on a copy of the last state, so the error text goes out once and is not part of later
// states.
void KioskSocket::refuseAppRequest(const google::protobuf::RepeatedPtrField<gpb_kiosk::KioskFileset>& filesets,
                                   const QString& why)
{
    // The portal waits for the outcome of its request: it gets the state again, the refused
    // filesets as they are and carrying why.
    gpb_kiosk::ControllerState answer = m_lastState;
    bool named = false;
    for (gpb_kiosk::KioskFileset& shown : *answer.mutable_fileset()) {
        for (const gpb_kiosk::KioskFileset& asked : filesets) {
            // Matched by revision id. If the state shows 10 and 11 and the portal asked for 11,
            // both are sent again and only 11 carries the reason.
            if (shown.fileset_revision_id() != asked.fileset_revision_id())
                continue;
            shown.set_error_message(why.toStdString());
            named = true;
        }
    }
    // If none of the filesets asked for is in the state, there is nothing to attach the reason to
    // and no state is sent.
    if (named)
        sendState(answer);
}

bool KioskSocket::writeState(const gpb_kiosk::ControllerState& state)
{
    // Kept even if sending fails, and kept whole: sendState() decides anew at each send what this
    // peer may see.
    m_lastState = state;
    return sendState(state);
}

bool KioskSocket::sendState(const gpb_kiosk::ControllerState& state)
{
    if (!m_connection)
        return false;
    // Asks for the sign-in now and does not rely on m_trusted, which changes only when a frame
    // comes in and may be out of date by the time state is pushed.
    if (peerIsPrivileged() || peerIsSignedIn())
        return write(state);
    // The web services' keys are the signed-in user's portal's, not any local account's.
    if (!m_warnedAboutState) {
        // Told once per connection, though each state sent to it is stripped.
        m_warnedAboutState = true;
        m_lines.say(LogLevel::INFO, QStringLiteral("no secrets|") + peerText(),
                    qstr("[%1] Portal running as %2, which is not signed in on this computer, gets the portal state "
                         "without the web services' shared secrets",
                         "KioskSocket", peerText()));
    }
    // Stripped in a copy, because the caller's state also goes to portals that may see the
    // secrets.
    gpb_kiosk::ControllerState withoutSecrets = state;
    // The test is needed: calling mutable_inventory_settings() on a state without these settings
    // would create them, and the portal would receive an empty block.
    if (withoutSecrets.has_inventory_settings())
        withoutSecrets.mutable_inventory_settings()->clear_shared_secret();
    if (withoutSecrets.has_mdm_settings())
        withoutSecrets.mutable_mdm_settings()->clear_shared_secret();
    return write(withoutSecrets);
}

// write() is a template defined in this file, so each message type the listener sends gets a plain
// overload here.
bool KioskSocket::send(const gpb_kiosk::GeoLocationReq& request)
{
    return write(request);
}

bool KioskSocket::send(const gpb_kiosk::StartTvSessionRequest& request)
{
    return write(request);
}

void KioskSocket::sendUserNotifications(int requestId, const std::vector<notifications::Message>& messages)
{
    // An empty list of messages is still answered, so the portal's request does not stay open.
    gpb_kiosk::GetUserNotificationsResp response;
    response.set_requestid(requestId);
    for (const notifications::Message& message : messages) {
        gpb_kiosk::UserNotification* notification = response.add_notifications();
        notification->set_messageid(message.id);
        notification->set_jsonmessage(QJsonDocument(message.message).toJson(QJsonDocument::Indented).toStdString());
    }
    if (m_connection)
        write(response);
}

// A bare notice without content; the messages themselves go out through sendUserNotifications().
void KioskSocket::sendNewUserNotifications()
{
    if (m_connection)
        write(gpb_kiosk::NewUserNotifications());
}
