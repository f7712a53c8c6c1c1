#include "core/foundation/database/DatabaseTextException.h"

namespace HX {

DatabaseTextException::DatabaseTextException(const QString& message)
    : m_message(message.toLocal8Bit())
{
}

DatabaseTextException::~DatabaseTextException() = default;

const char* DatabaseTextException::what() const noexcept
{
    return m_message.constData();
}

void DatabaseTextException::raise() const
{
    throw *this;
}

DatabaseTextException* DatabaseTextException::clone() const
{
    return new DatabaseTextException(*this);
}

} // namespace HX
