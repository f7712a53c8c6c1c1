#pragma once
// A large PostgreSQL result read through a server-side cursor, a chunk of rows per fetch.
// The select text is run as given: it must not be built from outside input.

#include "core/foundation/database/AbstractDatabaseQuery.h"
#include "core/foundation/database/DatabaseTransaction.h"

#include <memory>

namespace HX {

class DatabaseChunkedSelect : public AbstractDatabaseQuery {
public:
    // Declares the cursor, inside a transaction of its own when the connection has none
    // (a cursor without hold lives only inside a transaction). Throws
    // HX::DatabaseSQLException when the cursor cannot be declared and
    // HX::DatabaseTextException for a chunk size below 1.
    DatabaseChunkedSelect(const DatabaseConnectionPtr& connection, const QString& select, int chunkSize);
    // Closes the cursor, then commits the own transaction.
    ~DatabaseChunkedSelect() override;

    QString cursorName() const;
    void fetchNext();
    // Steps to the next row, fetching the next chunk when the current one is used up;
    // false once a fetch delivers no row.
    bool next_or_throw();

    int chunkSize() const { return m_chunkSize; }
    bool hasOwnTransaction() const { return m_ownTransaction != nullptr; }

private:
    int m_chunkSize;
    std::unique_ptr<DatabaseTransaction> m_ownTransaction;
};

} // namespace HX
