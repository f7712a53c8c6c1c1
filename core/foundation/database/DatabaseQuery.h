#pragma once
// A statement with bound values: prepared on the first bind, executed with typed
// single-value shortcuts. Values always travel as bound parameters, never in the SQL text.

#include "core/foundation/database/AbstractDatabaseQuery.h"

namespace HX {

class DatabaseQuery : public AbstractDatabaseQuery {
public:
    DatabaseQuery(const DatabaseConnectionPtr& connection, const QString& sql = QString());

    // A different text replaces the statement and needs a new prepare; the same text keeps it.
    void setSql(const QString& sql);
    void prepare_or_throw(const QString& sql);
    void checkPrepared();
    bool isPrepared() const { return m_prepared; }

    void bindValue(int position, const QVariant& value);
    void bindValue(const QString& name, const QVariant& value);
    void addBindValue(const QVariant& value);

    // A prepared statement runs with its bound values; one never prepared runs its text as is.
    // Throws HX::DatabaseSQLException on a driver error.
    bool exec_or_throw();
    bool exec_without_prepare_or_throw(const QString& sql);
    // Executes first when the statement is not active, then steps to the next row.
    bool next_or_throw();

    // Execute and return column 0 of the first row; HX::DatabaseMgrException (code 3) without one.
    int exec_int_or_throw();
    int exec_int_or_throw(const QString& sql);
    qint64 exec_int64_or_throw();
    quint32 exec_uint_or_throw();
    quint64 exec_uint64_or_throw();
    bool exec_bool_or_throw();
    QString exec_string_or_throw();
    QString exec_string_or_throw(const QString& sql);

    // Column 0 of the next row of a statement that returns the new row's id; 0 without a row.
    quint32 lastInsertId();
    quint64 lastInsertUcgId();

private:
    void execAndStepOrThrow();
    void runAndStepOrThrow(const QString& sql);

    bool m_prepared = false;
};

} // namespace HX
