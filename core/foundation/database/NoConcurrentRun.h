#pragma once
// PostgreSQL advisory locks that keep one job from running in two processes at once.
// The locks are transaction-level: they last until the enclosing transaction ends.

#include "core/foundation/database/DatabaseConnection.h"

#include <QFlags>
#include <QtGlobal>

namespace HX {

class NoConcurrentRun {
public:
    enum ConcurrentFlag {
        NonBlocking = 1, // try the lock and return at once
        Shared = 2,      // shared instead of exclusive
    };
    Q_DECLARE_FLAGS(ConcurrentFlags, ConcurrentFlag)

    // Keys whose upper 32 bits are zero are tagged with "HXLK" there, so that the product's
    // locks keep apart from other users of small keys.
    static constexpr quint32 kKeyTag = 0x48584C4B;
    static qint64 taggedKey(qint64 key);

    // True when the lock is held; the blocking form waits until it is granted.
    // Throws HX::DatabaseSQLException on a driver error.
    static bool transactionLevelLock(const DatabaseConnectionPtr& connection, qint64 key,
                                     QFlags<ConcurrentFlag> flags = {});
    // Whether any session of this database holds the lock (only exclusive holders when asked).
    static bool advisoryLockExists(const DatabaseConnectionPtr& connection, qint64 key, bool exclusiveOnly);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(NoConcurrentRun::ConcurrentFlags)

} // namespace HX
