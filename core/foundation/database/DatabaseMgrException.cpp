#include "core/foundation/database/DatabaseMgrException.h"

namespace HX {

DatabaseMgrException::DatabaseMgrException(int code)
    : m_code(code)
{
}

DatabaseMgrException::~DatabaseMgrException() = default;

const char* DatabaseMgrException::what() const noexcept
{
    switch (m_code) {
    case NotInitialised:
        return "The database could not be initialised";
    case NotOpened:
        return "The database could not be opened";
    case TypeConversion:
        return "There was a problem with type conversion";
    case NoResult:
        return "The code expected to retrieve a value/result from it's SQL and got none";
    default:
        return "Unknown exception code type";
    }
}

void DatabaseMgrException::raise() const
{
    throw *this;
}

DatabaseMgrException* DatabaseMgrException::clone() const
{
    return new DatabaseMgrException(*this);
}

} // namespace HX
