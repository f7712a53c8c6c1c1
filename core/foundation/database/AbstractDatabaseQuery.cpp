#include "core/foundation/database/AbstractDatabaseQuery.h"

#include "core/foundation/database/DatabaseSQLException.h"

namespace HX {

namespace {
QSqlDatabase databaseOf(const DatabaseConnectionPtr& connection)
{
    return connection ? connection->database() : QSqlDatabase();
}
} // namespace

AbstractDatabaseQuery::AbstractDatabaseQuery(const DatabaseConnectionPtr& connection, const QString& sql)
    : m_connection(connection)
    , m_query(databaseOf(connection))
    , m_sql(sql)
{
}

AbstractDatabaseQuery::~AbstractDatabaseQuery() = default;

QVariant AbstractDatabaseQuery::value(int index) const
{
    // Off a row every getter gives its zero value; asking Qt would only add a warning.
    return m_query.isValid() ? m_query.value(index) : QVariant();
}

bool AbstractDatabaseQuery::exec(const QString& sql)
{
    ++UT_SQL_exec_global_counter;
    if (m_query.exec(sql))
        return true;
    if (m_query.lastError().isValid())
        throw DatabaseSQLException(m_query);
    return false;
}

int AbstractDatabaseQuery::getint(int index) const { return value(index).toInt(); }
qint64 AbstractDatabaseQuery::getint64(int index) const { return value(index).toLongLong(); }
quint32 AbstractDatabaseQuery::getuint(int index) const { return value(index).toUInt(); }
quint64 AbstractDatabaseQuery::getuint64(int index) const { return value(index).toULongLong(); }
QString AbstractDatabaseQuery::getstring(int index) const { return value(index).toString(); }

std::string AbstractDatabaseQuery::getstdstring(int index) const
{
    return value(index).toString().toStdString();
}

double AbstractDatabaseQuery::getdouble(int index) const { return value(index).toDouble(); }
QByteArray AbstractDatabaseQuery::getbytearray(int index) const { return value(index).toByteArray(); }
QDateTime AbstractDatabaseQuery::getdatetime(int index) const { return value(index).toDateTime(); }
bool AbstractDatabaseQuery::getbool(int index) const { return value(index).toBool(); }
QVariant AbstractDatabaseQuery::get(int index) const { return value(index); }
bool AbstractDatabaseQuery::isnull(int index) const { return m_query.isNull(index); }

bool AbstractDatabaseQuery::isValid() const { return m_query.isValid(); }
bool AbstractDatabaseQuery::isActive() const { return m_query.isActive(); }
int AbstractDatabaseQuery::size() const { return m_query.size(); }
int AbstractDatabaseQuery::numRowsAffected() const { return m_query.numRowsAffected(); }
QSqlError AbstractDatabaseQuery::lastError() const { return m_query.lastError(); }

} // namespace HX
