#include "admin/RestrictionUser.h"

#include <QJsonValue>

std::uint64_t RestrictionUser::get_user_id() const
{
    const QJsonValue id = value(QStringLiteral("user_id"));
    if (id.isDouble())
        return std::uint64_t(id.toDouble());
    bool ok = false;
    const qint64 parsed = id.toString().toLongLong(&ok, 10);
    return ok ? std::uint64_t(parsed) : 0;
}

QString RestrictionUser::get_session_key_hash() const
{
    return value(QStringLiteral("session_key_hash")).toString();
}
