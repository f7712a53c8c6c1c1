#pragma once
// One open database shared by its statements and transactions, with the stack of
// transactions open on it. Used from one thread, as Qt requires of a QSqlDatabase.

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>

#include <memory>

namespace HX {

class DatabaseTransaction;
class DatabaseConnection;

// Every statement and transaction holds one, so a connection lives until its last user is gone.
using DatabaseConnectionPtr = std::shared_ptr<DatabaseConnection>;

class DatabaseConnection : public QObject {
    Q_OBJECT
public:
    // The creator has registered `database` under a connection name of its own and set its
    // driver, options and database name; the connection takes a copy and owns that name.
    DatabaseConnection(QSqlDatabase database, bool flag);
    // Closes the database and removes its name from Qt's registry.
    ~DatabaseConnection() override;

    bool open();
    bool isOpen() const;
    QSqlError lastError() const;

    QSqlDatabase& database() { return m_database; }
    const QSqlDatabase& database() const { return m_database; }
    bool flag() const { return m_flag; }

    // Open transactions, outermost first (not owned).
    const QList<DatabaseTransaction*>& transactionStack() const { return m_transactions; }
    bool hasTransaction() const { return !m_transactions.isEmpty(); }

    // Removes `transaction` when it is the innermost one; any other is a caller bug, logged
    // and left in place.
    void popDatabaseTransaction(DatabaseTransaction* transaction);

private:
    friend class DatabaseTransaction;
    void pushDatabaseTransaction(DatabaseTransaction* transaction);

    QSqlDatabase m_database;
    QList<DatabaseTransaction*> m_transactions;
    bool m_flag;
};

} // namespace HX
