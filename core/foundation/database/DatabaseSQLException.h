#pragma once
// A statement that the driver rejected: the statement text and the driver's error.

#include <QByteArray>
#include <QException>
#include <QSqlError>
#include <QString>

class QSqlQuery;

namespace HX {

class DatabaseSQLException : public QException {
public:
    // From a query whose last statement failed: its executed text and last error.
    explicit DatabaseSQLException(const QSqlQuery& query);
    // For statements run by the driver itself (a driver-level commit has no query object).
    DatabaseSQLException(const QString& statement, const QSqlError& error);
    ~DatabaseSQLException() override;

    // "SQL exception code: …, msg: …, Driver msg: …, DB msg: …, query: …" in the local 8-bit encoding.
    const char* what() const noexcept override;
    void raise() const override;
    DatabaseSQLException* clone() const override;

    QString statement() const { return m_statement; }
    QSqlError error() const { return m_error; }
    QString nativeErrorCode() const { return m_error.nativeErrorCode(); }

private:
    QString m_statement;
    QSqlError m_error;
    QByteArray m_message;
};

} // namespace HX
