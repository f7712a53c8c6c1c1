#pragma once
// One edit operation running on the server, as a JSON object: "resource" (the locked object's
// restriction resource text), "owner" (the user holding the lock) and "watchers".

#include "admin/ObjectKey.h"
#include "admin/RestrictionUser.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

class RestrictionOperation : public QJsonObject {
public:
    RestrictionOperation() = default;
    RestrictionOperation(const QJsonObject& object) : QJsonObject(object) {}

    ObjectKey resourceKey() const { return ObjectKey::fromRestrictionResource(get_resource()); }
    QString get_resource() const { return value(QStringLiteral("resource")).toString(); }
    QJsonArray get_watchers() const { return value(QStringLiteral("watchers")).toArray(); }
    bool has_owner() const { return contains(QStringLiteral("owner")); }
    RestrictionUser get_owner() const { return RestrictionUser(value(QStringLiteral("owner")).toObject()); }
    // An owner whose user id is not 0.
    bool isLocked() const { return has_owner() && get_owner().get_user_id() != 0; }
};

Q_DECLARE_METATYPE(RestrictionOperation)
