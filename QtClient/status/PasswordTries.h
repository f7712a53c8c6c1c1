#pragma once
// Wrong status passwords, so that the password cannot be guessed over the network nor the
// owner be kept out by whoever shares the owner's address.
//
// A peer is what one owner holds: the whole loopback (127.0.0.0/8 and ::1, which every local
// account may use), an IPv6 /64, another IPv4 address. After a few free tries each further
// wrong one from a peer makes its next tries wait, twice as long each time but never longer
// than a minute; over the whole socket no more than so many wrong tries are checked in any
// minute, whatever the peers. A request that must wait is neither checked nor answered, so
// guessing goes no faster with more requests: a peer guesses about once a minute, and all
// peers together a few times a minute. The owner, who may share a peer with someone guessing
// (any local account, a host of the same /64 or NAT), is kept out no longer than a minute
// after the last wrong try: no pause grows past that, and the whole socket's window of a
// minute empties as fast. A right password or an hour of quiet starts the peer afresh.
//
// One process-wide object, used from the status-server thread (and tests); every call takes
// its own lock. Time is the daemon's clock, in milliseconds.

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

namespace HX {

// The peer a peer text names ("1.2.3.4:5678", "update controller host:port"), grouped as its
// owner holds addresses: "127.0.0.0/8" for the loopback (IPv6 ::1 too), "2001:db8::/64" for an
// IPv6 address, the IPv4 address itself otherwise; a host name stays as it is.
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
    // Refusals are told once, then summed at most this often.
    static constexpr qint64 kRefusalLineMs = 10000;

    static PasswordTries& instance();

    // Milliseconds before a password of the peer may be checked at now, 0 when it may be now;
    // overall tells whether the whole socket's bound is what holds it.
    qint64 pauseLeft(const QString& address, qint64 nowMs, bool* overall = nullptr);
    // Counts a wrong password from the peer; the pause that it starts, 0 for none.
    qint64 recordWrong(const QString& address, qint64 nowMs, int* wrongSoFar = nullptr);
    void recordRight(const QString& address);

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
    // When the last wrong tries over the whole socket came, oldest first.
    QList<qint64> m_wrongOverall;
    qint64 m_refused = 0;
    qint64 m_refusalToldAt = -1;
};

} // namespace HX
