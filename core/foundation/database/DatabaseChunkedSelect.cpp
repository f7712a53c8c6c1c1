#include "core/foundation/database/DatabaseChunkedSelect.h"

#include "core/foundation/database/DatabaseTextException.h"
#include "core/foundation/qstr.h"

namespace HX {

DatabaseChunkedSelect::DatabaseChunkedSelect(const DatabaseConnectionPtr& connection, const QString& select,
                                             int chunkSize)
    : AbstractDatabaseQuery(connection, select)
    , m_chunkSize(chunkSize)
{
    // "fetch forward 0" returns the current row again and would never end the result.
    if (m_chunkSize < 1)
        throw DatabaseTextException(qstr("Chunk size %1 of cursor %2 is below 1", m_chunkSize, cursorName()));
    if (m_connection && !m_connection->hasTransaction())
        m_ownTransaction = std::make_unique<DatabaseTransaction>(m_connection, true);
    exec(qstr("DECLARE %1 NO SCROLL CURSOR WITHOUT HOLD for %2", cursorName(), select));
}

DatabaseChunkedSelect::~DatabaseChunkedSelect()
{
    m_query.exec(qstr("CLOSE %1", cursorName()));
    m_ownTransaction.reset();
}

QString DatabaseChunkedSelect::cursorName() const
{
    return qstr("cursor_%1", reinterpret_cast<quintptr>(this));
}

void DatabaseChunkedSelect::fetchNext()
{
    exec(qstr("fetch forward %1 from %2", m_chunkSize, cursorName()));
}

bool DatabaseChunkedSelect::next_or_throw()
{
    if (!m_query.isActive())
        fetchNext();
    if (m_query.next())
        return true;
    fetchNext();
    return m_query.next();
}

} // namespace HX
