/*
 * Names a reply's kind for the log: code "E1" with message "bad" gives "error E1: bad", while a
 * value's content and an error's details are left out.
 */
#include "portal/src/channels/MethodReply.h"

QString MethodReply::describe() const
{
    switch (m_kind) {
    case Kind::Value:
        return QStringLiteral("value");
    case Kind::Error:
        return QStringLiteral("error ") + m_code + QStringLiteral(": ") + m_message;
    case Kind::NotImplemented:
        break;
    }
    return QStringLiteral("not implemented");
}
