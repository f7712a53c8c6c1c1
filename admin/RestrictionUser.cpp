#include "admin/RestrictionUser.h"

#include <QJsonValue>

std::uint64_t RestrictionUser::get_user_id() const
{
    // Exact integers only: a double conversion would round ids above 2^53 and make a negative
    // or fractional value (undefined when converted) into some user.
    const QJsonValue id = value(QStringLiteral("user_id"));
    qint64 parsed = 0;
    if (id.isDouble()) {
        parsed = id.toInteger(0);
    } else {
        bool ok = false;
        parsed = id.toString().toLongLong(&ok, 10);
        if (!ok)
            return 0;
    }
    return parsed > 0 ? std::uint64_t(parsed) : 0;
}

QString RestrictionUser::get_session_key_hash() const
{
    return value(QStringLiteral("session_key_hash")).toString();
}
