#include "admin/EmailNotificationPreferences.h"

#include "core/foundation/Constants.h"

QVariant nullIfEmptyString(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

EmailNotificationPreferences EmailNotificationPreferences::fromVariant(const QVariantMap& map)
{
    EmailNotificationPreferences preferences;
    preferences.providerFromString(map.value(NOTIFICATIONS_PROVIDER_KEY).toString());
    switch (preferences.provider) {
    case Smtp:
        preferences.readSMTPParams(map);
        break;
    case Google:
        preferences.readGoogleParams(map);
        break;
    case M365:
        preferences.readM365Params(map);
        break;
    case Unset:
        break;
    }
    return preferences;
}

QVariantMap EmailNotificationPreferences::toVariant() const
{
    QVariantMap map = m_entries;
    const QString name = providerString();
    if (!name.isEmpty())
        map.insert(NOTIFICATIONS_PROVIDER_KEY, name);
    const auto oauth = oauthValues();
    if (!oauth.first.isEmpty())
        map.insert(oauth.first, oauth.second);
    return map;
}

QString EmailNotificationPreferences::getHost() const
{
    return m_entries.value(NOTIFICATIONS_HOST_KEY).toString();
}

void EmailNotificationPreferences::setHost(const QString& host)
{
    m_entries.insert(NOTIFICATIONS_HOST_KEY, host);
}

int EmailNotificationPreferences::getPort() const
{
    return m_entries.value(NOTIFICATIONS_PORT_KEY, 25).toInt();
}

void EmailNotificationPreferences::setPort(int port)
{
    m_entries.insert(NOTIFICATIONS_PORT_KEY, port);
}

bool EmailNotificationPreferences::getUseTLS() const
{
    return m_entries.value(NOTIFICATIONS_TLS_KEY, false).toBool();
}

void EmailNotificationPreferences::setUseTLS(bool useTLS)
{
    m_entries.insert(NOTIFICATIONS_TLS_KEY, useTLS);
}

QString EmailNotificationPreferences::getUserName() const
{
    return m_entries.value(NOTIFICATIONS_NAME_KEY).toString();
}

void EmailNotificationPreferences::setUserName(const QString& name)
{
    m_entries.insert(NOTIFICATIONS_NAME_KEY, name);
}

QString EmailNotificationPreferences::getUserPassword() const
{
    return m_entries.value(NOTIFICATIONS_PASSWORD_KEY).toString();
}

void EmailNotificationPreferences::setUserPassword(const QString& password)
{
    m_entries.insert(NOTIFICATIONS_PASSWORD_KEY, nullIfEmptyString(password));
}

QString EmailNotificationPreferences::getSentFrom() const
{
    return m_entries.value(NOTIFICATIONS_FROM_KEY).toString();
}

void EmailNotificationPreferences::setSentFrom(const QString& from)
{
    m_entries.insert(NOTIFICATIONS_FROM_KEY, from);
}

QString EmailNotificationPreferences::providerString() const
{
    switch (provider) {
    case Smtp:
        return PROVIDER_SMTP;
    case Google:
        return PROVIDER_GOOGLE;
    case M365:
        return PROVIDER_M365;
    case Unset:
        break;
    }
    return QString();
}

void EmailNotificationPreferences::providerFromString(const QString& text)
{
    if (text == PROVIDER_GOOGLE)
        provider = Google;
    else if (text == PROVIDER_M365)
        provider = M365;
    else if (text == PROVIDER_SMTP)
        provider = Smtp;
    else
        provider = Unset;
}

QPair<QString, QVariant> EmailNotificationPreferences::oauthValues() const
{
    QString key;
    if (provider == Google)
        key = NOTIFICATIONS_GOOGLE_KEY;
    else if (provider == M365)
        key = NOTIFICATIONS_M365_KEY;
    if (key.isEmpty())
        return {QString(), QVariantMap()};
    QVariantMap nested;
    nested.insert(NOTIFICATIONS_OAUTH_CLIENT_ID_KEY, oauthClientId);
    nested.insert(NOTIFICATIONS_OAUTH_CLIENT_SECRET_KEY, nullIfEmptyString(oauthClientSecret));
    if (provider == M365)
        nested.insert(NOTIFICATIONS_OAUTH_TENANT_ID_KEY, oauthTenantId);
    return {key, nested};
}

void EmailNotificationPreferences::readSMTPParams(const QVariantMap& map)
{
    setHost(map.value(NOTIFICATIONS_HOST_KEY).toString());
    setPort(map.value(NOTIFICATIONS_PORT_KEY, 25).toInt());
    setUseTLS(map.value(NOTIFICATIONS_TLS_KEY, false).toBool());
    setUserName(map.value(NOTIFICATIONS_NAME_KEY).toString());
    setUserPassword(map.value(NOTIFICATIONS_PASSWORD_KEY).toString());
    setSentFrom(map.value(NOTIFICATIONS_FROM_KEY).toString());
}

void EmailNotificationPreferences::readGoogleParams(const QVariantMap& map)
{
    const QVariantMap nested = map.value(NOTIFICATIONS_GOOGLE_KEY).toMap();
    oauthClientId = nested.value(NOTIFICATIONS_OAUTH_CLIENT_ID_KEY).toString();
    oauthClientSecret = nested.value(NOTIFICATIONS_OAUTH_CLIENT_SECRET_KEY).toString();
    oauthHasToken = nested.value(NOTIFICATIONS_OAUTH_HAS_TOKEN_KEY, false).toBool();
}

void EmailNotificationPreferences::readM365Params(const QVariantMap& map)
{
    const QVariantMap nested = map.value(NOTIFICATIONS_M365_KEY).toMap();
    oauthClientId = nested.value(NOTIFICATIONS_OAUTH_CLIENT_ID_KEY).toString();
    oauthClientSecret = nested.value(NOTIFICATIONS_OAUTH_CLIENT_SECRET_KEY).toString();
    oauthTenantId = nested.value(NOTIFICATIONS_OAUTH_TENANT_ID_KEY).toString();
    oauthHasToken = nested.value(NOTIFICATIONS_OAUTH_HAS_TOKEN_KEY, false).toBool();
}

bool EmailNotificationPreferences::HasAnyContent() const
{
    // Answered from the record's own kind: the entry map holds the SMTP values only, so an
    // OAuth record read from the server has an empty one.
    switch (provider) {
    case Smtp:
        return !m_entries.isEmpty()
            && (!getHost().isEmpty() || !getUserName().isEmpty() || !getUserPassword().isEmpty()
                || !getSentFrom().isEmpty());
    case Google:
    case M365:
        return !oauthClientId.isEmpty() || !oauthClientSecret.isEmpty();
    case Unset:
        break;
    }
    return false;
}

bool EmailNotificationPreferences::isValid() const
{
    switch (provider) {
    case Smtp:
        return !getHost().isEmpty();
    case Google:
    case M365:
        return !oauthClientId.isEmpty();
    case Unset:
        break;
    }
    return false;
}
