#include "core/foundation/database/DatabaseSQLException.h"

#include "core/foundation/qstr.h"

#include <QSqlQuery>

namespace HX {

namespace {
QString executedText(const QSqlQuery& query)
{
    // A statement that failed in prepare was never executed: fall back to its text.
    const QString executed = query.executedQuery();
    return executed.isEmpty() ? query.lastQuery() : executed;
}
} // namespace

DatabaseSQLException::DatabaseSQLException(const QSqlQuery& query)
    : DatabaseSQLException(executedText(query), query.lastError())
{
}

DatabaseSQLException::DatabaseSQLException(const QString& statement, const QSqlError& error)
    : m_statement(statement)
    , m_error(error)
    // One pass over the markers: the server's texts and the statement may hold "%N" themselves.
    , m_message(QStringLiteral("SQL exception code: %1, msg: %2, Driver msg: %3, DB msg: %4, query: %5")
                    .arg(error.nativeErrorCode(), error.text(), error.driverText(), error.databaseText(), statement)
                    .toLocal8Bit())
{
}

DatabaseSQLException::~DatabaseSQLException() = default;

const char* DatabaseSQLException::what() const noexcept
{
    return m_message.constData();
}

void DatabaseSQLException::raise() const
{
    throw *this;
}

DatabaseSQLException* DatabaseSQLException::clone() const
{
    return new DatabaseSQLException(*this);
}

} // namespace HX
