#include "QtClient/status/PasswordTries.h"

#include <QHostAddress>
#include <QMutexLocker>

namespace HX {

const QLatin1String kUnknownPeer("an unknown peer");

namespace {
// The group peerAddressGroup gives root's loopback connections.
const QLatin1String kRootOnTheLoopback("account 0 on the loopback");
} // namespace

QString loopbackPeer(unsigned account, const QString& peer)
{
    return QStringLiteral("account %1 at %2").arg(account).arg(peer);
}

QString peerAddressGroup(const QString& peer)
{
    // The text after the last blank, without its ":port".
    QString address = peer.mid(peer.lastIndexOf(QLatin1Char(' ')) + 1);
    // The account the kernel named for a loopback connection (loopbackPeer).
    QString account;
    if (peer.startsWith(QLatin1String("account ")) && peer.indexOf(QLatin1String(" at ")) > 8) {
        account = peer.mid(8, peer.indexOf(QLatin1String(" at ")) - 8);
        bool number = false;
        account.toUInt(&number);
        if (!number)
            account.clear();
    }
    const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0)
        address.truncate(colon);
    // No address at all: a connection reset before it was taken, whose far end Qt could no
    // longer read, or a request of no known peer. Whoever it was is not known.
    if (address.isEmpty() || peer == QLatin1String("(unknown)"))
        return kUnknownPeer;
    QHostAddress host(address);
    if (host.isNull())
        return address;
    bool mapped = false;
    const quint32 v4 = host.toIPv4Address(&mapped);
    if (mapped)
        host = QHostAddress(v4);
    // Every account of this computer may use any loopback address: the account is the peer,
    // and all whose account is not known are one.
    if (host.isLoopback())
        return account.isEmpty() ? kUnknownPeer : QStringLiteral("account %1 on the loopback").arg(account);
    if (host.protocol() != QAbstractSocket::IPv6Protocol)
        return host.toString();
    Q_IPV6ADDR bytes = host.toIPv6Address();
    for (int i = 8; i < 16; ++i)
        bytes[i] = 0;
    return QHostAddress(bytes).toString() + QStringLiteral("/64");
}

PasswordTries& PasswordTries::instance()
{
    static PasswordTries* tries = new PasswordTries;
    return *tries;
}

qint64 PasswordTries::pauseLeft(const QString& address, qint64 nowMs, bool* overall)
{
    QMutexLocker lock(&m_lock);
    while (!m_wrongOverall.isEmpty() && m_wrongOverall.first() + kOverallWindowMs <= nowMs)
        m_wrongOverall.removeFirst();
    qint64 socketLeft =
        m_wrongOverall.size() >= kMaxWrongOverall ? m_wrongOverall.first() + kOverallWindowMs - nowMs : 0;
    // A peer that gave the right password before, and root on this computer (who can read the
    // password anyway), are held only by their own pause: the wrong tries of others do not keep
    // the owner out.
    if (m_known.contains(address) || address == kRootOnTheLoopback)
        socketLeft = 0;
    const auto it = m_addresses.constFind(address);
    const qint64 own = it == m_addresses.constEnd() || it->pausedUntil <= nowMs ? 0 : it->pausedUntil - nowMs;
    if (overall)
        *overall = socketLeft > own;
    return qMax(own, socketLeft);
}

qint64 PasswordTries::recordWrong(const QString& address, qint64 nowMs, int* wrongSoFar)
{
    QMutexLocker lock(&m_lock);
    if (!m_addresses.contains(address))
        makeRoom(nowMs);
    Address& entry = m_addresses[address];
    if (entry.last != 0 && nowMs - qMax(entry.last, entry.pausedUntil) > kForgetMs)
        entry = Address{};
    entry.last = nowMs;
    ++entry.wrong;
    m_wrongOverall.append(nowMs);
    while (m_wrongOverall.size() > kMaxWrongOverall)
        m_wrongOverall.removeFirst();
    if (wrongSoFar)
        *wrongSoFar = entry.wrong;
    // Every peer not known shares the unknown one: were its tries free, each connection made
    // unknown (reset before it is taken, or whose account the kernel cannot prove) would guess
    // for free on top of its own peer's tries.
    const int free = address == kUnknownPeer ? 0 : kFreeTries;
    if (entry.wrong <= free)
        return 0;
    const int doublings = qMin(entry.wrong - free - 1, 20);
    const qint64 pause = qMin(kFirstPauseMs << doublings, kLastPauseMs);
    entry.pausedUntil = nowMs + pause;
    return pause;
}

void PasswordTries::recordRight(const QString& address, qint64 nowMs)
{
    QMutexLocker lock(&m_lock);
    // Whoever gave it is not known: neither remembered nor a fresh start for the others there.
    if (address == kUnknownPeer)
        return;
    m_addresses.remove(address);
    if (!m_known.contains(address) && m_known.size() >= kMaxKnown) {
        auto oldest = m_known.begin();
        for (auto it = m_known.begin(); it != m_known.end(); ++it) {
            if (it.value() < oldest.value())
                oldest = it;
        }
        m_known.erase(oldest);
    }
    m_known.insert(address, nowMs);
}

bool PasswordTries::tellRefusal(qint64 nowMs, qint64& refusedSoFar)
{
    QMutexLocker lock(&m_lock);
    refusedSoFar = ++m_refused;
    if (m_refusalToldAt >= 0 && nowMs - m_refusalToldAt < kRefusalLineMs && nowMs >= m_refusalToldAt)
        return false;
    m_refusalToldAt = nowMs;
    return true;
}

void PasswordTries::makeRoom(qint64 nowMs)
{
    if (m_addresses.size() < kMaxAddresses)
        return;
    for (auto it = m_addresses.begin(); it != m_addresses.end();) {
        if (it->pausedUntil <= nowMs && nowMs - it->last > kForgetMs)
            it = m_addresses.erase(it);
        else
            ++it;
    }
    while (m_addresses.size() >= kMaxAddresses) {
        auto oldest = m_addresses.begin();
        for (auto it = m_addresses.begin(); it != m_addresses.end(); ++it) {
            if (it->last < oldest->last)
                oldest = it;
        }
        m_addresses.erase(oldest);
    }
}

void PasswordTries::clearForTests()
{
    QMutexLocker lock(&m_lock);
    m_addresses.clear();
    m_known.clear();
    m_wrongOverall.clear();
    m_refused = 0;
    m_refusalToldAt = -1;
}

} // namespace HX
