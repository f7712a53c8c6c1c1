#include "core/foundation/database/DatabaseQuery.h"

#include "core/foundation/database/DatabaseMgrException.h"
#include "core/foundation/database/DatabaseSQLException.h"

namespace HX {

DatabaseQuery::DatabaseQuery(const DatabaseConnectionPtr& connection, const QString& sql)
    : AbstractDatabaseQuery(connection, sql)
{
}

void DatabaseQuery::setSql(const QString& sql)
{
    if (sql == m_sql)
        return;
    m_sql = sql;
    m_prepared = false;
}

void DatabaseQuery::prepare_or_throw(const QString& sql)
{
    setSql(sql);
    checkPrepared();
}

void DatabaseQuery::checkPrepared()
{
    if (m_prepared)
        return;
    if (!m_query.prepare(m_sql) && m_query.lastError().isValid())
        throw DatabaseSQLException(m_query);
    m_prepared = true;
}

void DatabaseQuery::bindValue(int position, const QVariant& value)
{
    checkPrepared();
    m_query.bindValue(position, value);
}

void DatabaseQuery::bindValue(const QString& name, const QVariant& value)
{
    checkPrepared();
    m_query.bindValue(name, value);
}

void DatabaseQuery::addBindValue(const QVariant& value)
{
    checkPrepared();
    m_query.addBindValue(value);
}

bool DatabaseQuery::exec_or_throw()
{
    if (!m_prepared)
        return exec(m_sql);
    ++UT_SQL_exec_global_counter;
    if (m_query.exec())
        return true;
    if (m_query.lastError().isValid())
        throw DatabaseSQLException(m_query);
    return false;
}

bool DatabaseQuery::exec_without_prepare_or_throw(const QString& sql)
{
    const bool ok = exec(sql);
    setSql(sql);
    return ok;
}

bool DatabaseQuery::next_or_throw()
{
    if (!m_query.isActive())
        exec_or_throw();
    return m_query.next();
}

void DatabaseQuery::execAndStepOrThrow()
{
    if (!exec_or_throw() || !next_or_throw())
        throw DatabaseMgrException(DatabaseMgrException::NoResult);
}

// The text runs once: running it again through exec_or_throw would repeat its side effects.
void DatabaseQuery::runAndStepOrThrow(const QString& sql)
{
    const bool ok = exec(sql);
    setSql(sql);
    if (!ok || !next_or_throw())
        throw DatabaseMgrException(DatabaseMgrException::NoResult);
}

int DatabaseQuery::exec_int_or_throw()
{
    execAndStepOrThrow();
    return getint(0);
}

int DatabaseQuery::exec_int_or_throw(const QString& sql)
{
    runAndStepOrThrow(sql);
    return getint(0);
}

qint64 DatabaseQuery::exec_int64_or_throw()
{
    execAndStepOrThrow();
    return getint64(0);
}

quint32 DatabaseQuery::exec_uint_or_throw()
{
    execAndStepOrThrow();
    return getuint(0);
}

quint64 DatabaseQuery::exec_uint64_or_throw()
{
    execAndStepOrThrow();
    return getuint64(0);
}

bool DatabaseQuery::exec_bool_or_throw()
{
    execAndStepOrThrow();
    return getbool(0);
}

QString DatabaseQuery::exec_string_or_throw()
{
    execAndStepOrThrow();
    return getstring(0);
}

QString DatabaseQuery::exec_string_or_throw(const QString& sql)
{
    runAndStepOrThrow(sql);
    return getstring(0);
}

quint32 DatabaseQuery::lastInsertId()
{
    next_or_throw();
    return getuint(0);
}

quint64 DatabaseQuery::lastInsertUcgId()
{
    next_or_throw();
    return getuint64(0);
}

} // namespace HX
