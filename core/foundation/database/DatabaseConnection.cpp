#include "core/foundation/database/DatabaseConnection.h"

#include "core/foundation/Logger.h"

namespace HX {

DatabaseConnection::DatabaseConnection(QSqlDatabase database, bool flag)
    : m_database(database)
    , m_flag(flag)
{
}

DatabaseConnection::~DatabaseConnection()
{
    m_database.close();
    const QString name = m_database.connectionName();
    // Qt removes a name only once no handle refers to it any more.
    m_database = QSqlDatabase();
    if (!name.isEmpty())
        QSqlDatabase::removeDatabase(name);
}

bool DatabaseConnection::open()
{
    return m_database.open();
}

bool DatabaseConnection::isOpen() const
{
    return m_database.isOpen();
}

QSqlError DatabaseConnection::lastError() const
{
    return m_database.lastError();
}

void DatabaseConnection::pushDatabaseTransaction(DatabaseTransaction* transaction)
{
    m_transactions.append(transaction);
}

void DatabaseConnection::popDatabaseTransaction(DatabaseTransaction* transaction)
{
    if (!m_transactions.isEmpty() && m_transactions.last() == transaction) {
        m_transactions.removeLast();
        return;
    }
    LOG_FATAL("Trying to stop a transaction in the wrong order.");
}

} // namespace HX
