#pragma once
// Base of every statement: runs SQL on its connection, turns driver failures into
// HX::DatabaseSQLException and reads the current row's columns by type.

#include "core/foundation/database/DatabaseConnection.h"

#include <QByteArray>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <atomic>
#include <string>

namespace HX {

class AbstractDatabaseQuery {
public:
    // Counts every statement the query classes execute, for tests.
    static inline std::atomic<int> UT_SQL_exec_global_counter{0};

    AbstractDatabaseQuery(const DatabaseConnectionPtr& connection, const QString& sql);
    virtual ~AbstractDatabaseQuery();
    AbstractDatabaseQuery(const AbstractDatabaseQuery&) = delete;
    AbstractDatabaseQuery& operator=(const AbstractDatabaseQuery&) = delete;

    // Runs `sql` as it is. Throws HX::DatabaseSQLException when the driver reports an error;
    // false for a failure without one.
    bool exec(const QString& sql);

    // Columns of the current row. A value that does not convert gives the type's zero value.
    int getint(int index) const;
    qint64 getint64(int index) const;
    quint32 getuint(int index) const;
    quint64 getuint64(int index) const;
    QString getstring(int index) const;
    std::string getstdstring(int index) const; // UTF-8
    double getdouble(int index) const;
    QByteArray getbytearray(int index) const;
    QDateTime getdatetime(int index) const;
    bool getbool(int index) const;
    QVariant get(int index) const;
    bool isnull(int index) const; // SQL NULL

    bool isValid() const;
    bool isActive() const;
    int size() const;
    int numRowsAffected() const;
    QSqlError lastError() const;

    QString sql() const { return m_sql; }
    const DatabaseConnectionPtr& connection() const { return m_connection; }

protected:
    QVariant value(int index) const;

    DatabaseConnectionPtr m_connection;
    QSqlQuery m_query;
    QString m_sql;
};

} // namespace HX
