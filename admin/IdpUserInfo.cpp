#include "admin/IdpUserInfo.h"

#include <QObject>

const QString IdpUserInfo::NAME_ATTRIBUTE = QStringLiteral("name");
const QString IdpUserInfo::USERNAME_ATTRIBUTE = QStringLiteral("short_name");
const QString IdpUserInfo::EMAIL_ATTRIBUTE = QStringLiteral("email");
const QString IdpUserInfo::FIRST_NAME_ATTRIBUTE = QStringLiteral("first_name");
const QString IdpUserInfo::LAST_NAME_ATTRIBUTE = QStringLiteral("last_name");
const QString IdpUserInfo::DISPLAY_NAME_ATTRIBUTE = QStringLiteral("full_name");
const QString IdpUserInfo::ACCOUNT_IDS_ATTRIBUTE = QStringLiteral("accounts");

IdpUserInfo IdpUserInfo::fromVariant(const QVariant& value)
{
    IdpUserInfo user;
    user.m_data = value.toMap();
    return user;
}

const QList<HeaderLabel>& IdpUserInfo::jsonModelHeaderLabels()
{
    // The keys are read from the constants at the first call, after static initialisation.
    static const QList<HeaderLabel> labels{
        {QObject::tr("Name"), NAME_ATTRIBUTE, QString()},
        {QObject::tr("UserName"), USERNAME_ATTRIBUTE, QString()},
        {QObject::tr("EMail"), EMAIL_ATTRIBUTE, QString()},
        {QObject::tr("First Name"), FIRST_NAME_ATTRIBUTE, QString()},
        {QObject::tr("Last Name"), LAST_NAME_ATTRIBUTE, QString()},
        {QObject::tr("Full Name"), DISPLAY_NAME_ATTRIBUTE, QString()},
        {QString(), ACCOUNT_IDS_ATTRIBUTE, QString()},
    };
    return labels;
}

int IdpUserInfo::indexOfColumn(const QString& key)
{
    const QList<HeaderLabel>& labels = jsonModelHeaderLabels();
    for (int i = 0; i < labels.size(); ++i) {
        if (labels[i].key == key)
            return i;
    }
    return -1;
}

QVariant IdpUserInfo::toJsonModelItem() const
{
    QVariantList row;
    for (const HeaderLabel& label : jsonModelHeaderLabels()) {
        if (label.key == ACCOUNT_IDS_ATTRIBUTE)
            row.append(m_data.value(label.key, QVariantList()));
        else
            row.append(m_data.value(label.key));
    }
    return row;
}

QVariantList toJsonModel(const JsonObjectList<IdpUserInfo>& users)
{
    QVariantList rows;
    rows.reserve(qsizetype(users.size()));
    for (const IdpUserInfo& user : users)
        rows.append(user.toJsonModelItem());
    return rows;
}
