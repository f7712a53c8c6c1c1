#pragma once
// Wrong status passwords counted per peer address, so that the password cannot be guessed over
// the network: after a few free tries each further wrong one makes that address's next tries
// wait, twice as long each time up to an hour; in the pause nothing from it is checked at all.
// A right password or an hour of quiet starts the address afresh. One process-wide object,
// used from the status-server thread (and tests); every call takes its own lock.

#include <QHash>
#include <QMutex>
#include <QString>

namespace HX {

// The address a peer text names ("1.2.3.4:5678", "update controller host:port"), grouped as
// its owner holds them: an IPv4 address alone, an IPv6 address by its /64.
QString peerAddressGroup(const QString& peer);

class PasswordTries {
public:
    static constexpr int kFreeTries = 3;
    static constexpr qint64 kFirstPauseMs = 5000;
    static constexpr qint64 kLastPauseMs = 3600000;
    static constexpr qint64 kForgetMs = 3600000;
    // Addresses remembered at once; the longest quiet ones go first.
    static constexpr int kMaxAddresses = 4096;
    // Refusals are told once, then summed at most this often.
    static constexpr qint64 kRefusalLineMs = 10000;

    static PasswordTries& instance();

    // Milliseconds left of the address's pause at now; 0 when its password may be checked.
    qint64 pauseLeft(const QString& address, qint64 nowMs);
    // Counts a wrong password from the address; the pause that it starts, 0 for none.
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
    qint64 m_refused = 0;
    qint64 m_refusalToldAt = -1;
};

} // namespace HX
