#pragma once
// One user of the identity provider the server is connected to, as the server's JSON object,
// with the fixed column model the administration side's user tables use: seven columns, the
// key of each and the conversion of users into rows in column order. Plain value type, no
// lock; the column list is built once, thread-safe, and shared read-only.

#include "model/HeaderLabel.h"
#include "model/JsonObjectList.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class IdpUserInfo {
public:
    static const QString NAME_ATTRIBUTE;
    static const QString USERNAME_ATTRIBUTE;
    static const QString EMAIL_ATTRIBUTE;
    static const QString FIRST_NAME_ATTRIBUTE;
    static const QString LAST_NAME_ATTRIBUTE;
    static const QString DISPLAY_NAME_ATTRIBUTE;
    static const QString ACCOUNT_IDS_ATTRIBUTE;

    IdpUserInfo() = default;
    // The variant as a map; an empty map when it is not one.
    static IdpUserInfo fromVariant(const QVariant& value);
    QVariantMap toVariant() const { return m_data; }

    // The seven columns; header texts translated at the first call.
    static const QList<HeaderLabel>& jsonModelHeaderLabels();
    // The first column whose key equals the text exactly; -1 when none.
    static int indexOfColumn(const QString& key);

    // One value per column in column order: an absent key gives an invalid variant, except
    // "accounts", which gives an empty list.
    QVariant toJsonModelItem() const;

    // The user's JSON object; public like a record's, so that record lists can hold users.
    QVariantMap m_data;
};

// One row per user, in list order.
QVariantList toJsonModel(const JsonObjectList<IdpUserInfo>& users);
