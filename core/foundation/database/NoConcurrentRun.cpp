#include "core/foundation/database/NoConcurrentRun.h"

#include "core/foundation/Logger.h"
#include "core/foundation/database/DatabaseQuery.h"

namespace HX {

qint64 NoConcurrentRun::taggedKey(qint64 key)
{
    auto bits = static_cast<quint64>(key);
    if ((bits >> 32) == 0)
        bits |= static_cast<quint64>(kKeyTag) << 32;
    return static_cast<qint64>(bits);
}

bool NoConcurrentRun::transactionLevelLock(const DatabaseConnectionPtr& connection, qint64 key,
                                           QFlags<ConcurrentFlag> flags)
{
    if (!connection || !connection->hasTransaction())
        LOG_FATAL("Trying a transaction level lock outside of a transaction for key %1", key);
    const bool nonBlocking = flags.testFlag(NonBlocking);
    const bool shared = flags.testFlag(Shared);
    const char* function = nonBlocking ? (shared ? "pg_try_advisory_xact_lock_shared" : "pg_try_advisory_xact_lock")
                                       : (shared ? "pg_advisory_xact_lock_shared" : "pg_advisory_xact_lock");
    DatabaseQuery query(connection, qstr("select %1(?::bigint)", function));
    query.addBindValue(taggedKey(key));
    if (!nonBlocking)
        return query.exec_or_throw();
    return query.exec_int_or_throw() != 0;
}

bool NoConcurrentRun::advisoryLockExists(const DatabaseConnectionPtr& connection, qint64 key, bool exclusiveOnly)
{
    const auto bits = static_cast<quint64>(taggedKey(key));
    const auto classid = static_cast<quint32>(bits >> 32);
    const auto objid = static_cast<quint32>(bits & 0xFFFFFFFFu);
    DatabaseQuery query(connection,
                        qstr("SELECT EXISTS(SELECT 1 FROM pg_locks WHERE locktype='advisory' AND classid=?::bigint::oid "
                             "AND objid=?::bigint::oid AND objsubid=1 AND database=(SELECT oid FROM pg_database "
                             "WHERE datname=current_database())%1)",
                             exclusiveOnly ? " AND mode='ExclusiveLock'" : ""));
    query.addBindValue(static_cast<qint64>(classid));
    query.addBindValue(static_cast<qint64>(objid));
    return query.exec_bool_or_throw();
}

} // namespace HX
