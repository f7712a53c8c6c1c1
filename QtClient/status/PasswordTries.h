#pragma once
// Wrong status passwords, so that the password cannot be guessed over the network nor the
// owner be kept out by whoever shares the owner's address.
//
// A peer is what one owner holds: on the loopback (127.0.0.0/8 and ::1, which every local
// account may use) the account that holds the connection, as the kernel tells it; an IPv6 /64;
// another IPv4 address. After a few free tries each further wrong one from a peer makes its
// next tries wait, twice as long each time but never longer than a minute; over the whole
// socket no more than so many wrong tries are checked in any minute, whatever the peers. A
// request that must wait is neither checked nor answered, so guessing goes no faster with more
// requests: a peer guesses about once a minute, and all peers together a few times a minute.
// The owner is not kept out by the guessing of others: a peer that gave the right password
// before, and root on the loopback, wait only for their own pause, not for the whole socket's
// share; others share what is left of it. An owner who shares a peer with someone guessing (a
// host of the same /64 or NAT) is kept out no longer than a minute after the last wrong try.
// A right password or an hour of quiet starts the peer afresh.
//
// Connections whose owner cannot be told (a loopback account the kernel could not prove, a
// connection reset before it was taken) are all the one unknown peer, which is never known: it
// has no free tries, no right password exempts it or starts it afresh, and it always shares
// the whole socket's bound.
//
// One process-wide object, used from the status-server thread (and tests); every call takes
// its own lock. Time is the daemon's clock, in milliseconds.

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

namespace HX {

// The peer text of a loopback connection whose account the kernel named:
// "account 65534 at 127.0.0.1:40000".
QString loopbackPeer(unsigned account, const QString& peer);

// The peer of every connection whose owner is not known.
extern const QLatin1String kUnknownPeer;

// The peer a peer text names ("1.2.3.4:5678", "update controller host:port", a loopbackPeer),
// grouped as its owner holds addresses: "account 65534 on the loopback" for a loopback
// connection of a known account, kUnknownPeer for one whose account is not known (IPv6 ::1
// too) and for one without an address (":0", empty), "2001:db8::/64" for an IPv6 address, the
// IPv4 address itself otherwise; a host name stays as it is.
QString peerAddressGroup(const QString& peer);

class PasswordTries {
public:
    static constexpr int kFreeTries = 3;
    static constexpr qint64 kFirstPauseMs = 5000;
    static constexpr qint64 kLastPauseMs = 60000;
    static constexpr qint64 kForgetMs = 3600000;
    // Wrong tries checked over the whole socket in any window.
    static constexpr int kMaxWrongOverall = 10;
    static constexpr qint64 kOverallWindowMs = 60000;
    // Peers remembered at once; the longest quiet ones go first.
    static constexpr int kMaxAddresses = 4096;
    // Peers remembered for a right password; the longest ago goes first.
    static constexpr int kMaxKnown = 64;
    // Refusals are told once, then summed at most this often.
    static constexpr qint64 kRefusalLineMs = 10000;

    static PasswordTries& instance();

    // Milliseconds before a password of the peer may be checked at now, 0 when it may be now;
    // overall tells whether the whole socket's bound is what holds it.
    qint64 pauseLeft(const QString& address, qint64 nowMs, bool* overall = nullptr);
    // Counts a wrong password from the peer; the pause that it starts, 0 for none.
    qint64 recordWrong(const QString& address, qint64 nowMs, int* wrongSoFar = nullptr);
    // A right password from the peer: it starts afresh, and is no longer held by the wrong
    // tries of others.
    void recordRight(const QString& address, qint64 nowMs);

    // One more refusal; true when it is to be told now, with the refusals counted so far.
    bool tellRefusal(qint64 nowMs, qint64& refusedSoFar);

    void clearForTests();

private:
    struct Address {
        int wrong = 0;
        qint64 pausedUntil = 0;
        qint64 last = 0;
    };
    void makeRoom(qint64 nowMs);

    QMutex m_lock;
    QHash<QString, Address> m_addresses;
    // Peers that gave the right password, and when.
    QHash<QString, qint64> m_known;
    // When the last wrong tries over the whole socket came, oldest first.
    QList<qint64> m_wrongOverall;
    qint64 m_refused = 0;
    qint64 m_refusalToldAt = -1;
};

} // namespace HX
